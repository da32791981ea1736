/*
 * Ties collider components to the physics world. Enabling hands a collider to the world, and
 * disabling, destroying or destructing takes it out. A non-null body marks it as registered, and
 * each path checks that first, so the calls may come in any order or repeat. Shape setters store
 * their value, then refresh() reports the change if there is a body.
 */
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "world.h"

namespace engine {

using physics::detail::Body;

// Query results read the collider pointer from the body, so a collider must not be destroyed while
// its body still refers to it.
Collider::~Collider() {
    if (body) body->world->remove(*this);
}

void Collider::onEnable() {
    if (body) return;
    // Without a physics service the collider stays without a body, and its setters only store
    // values.
    if (auto* w = engine().service<PhysicsWorld>()) w->impl().add(*this);
}

void Collider::onDisable() {
    if (body) body->world->remove(*this);
}

void Collider::onDestroy() {
    onDisable();
}

void Collider::refresh() {
    if (body) body->world->changed(*this);
}

void Collider::setTrigger(bool on) {
    if (on == isTrigger_) return;
    isTrigger_ = on;
    refresh();
}

void Collider::setCenter(const Vec3& c) {
    center_ = c;
    refresh();
}

void Collider::setLayer(int l) {
    // Keeps the low five bits, so the layer is 0 to 31: 33 becomes 1 and -1 becomes 31.
    layer_ = l & 31;
}

Rigidbody* Collider::attachedRigidbody() const {
    // Starts at the collider's own object; a disabled Rigidbody is passed over and the search goes
    // on upwards.
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* rb = t->gameObject().getComponent<Rigidbody>(); rb && rb->enabled()) return rb;
    return nullptr;
}

Bounds Collider::bounds() const {
    // Until the body is built, the result is a zero-size box at the transform's position, without
    // center_.
    if (!body || !body->built) return {transform().position(), transform().position()};
    return {physics::detail::vec(body->aabbMin), physics::detail::vec(body->aabbMax)};
}

void Collider::describeCollider(Describe& d) {
    d.field("isTrigger", &Collider::isTrigger_)
        .field("trigger", &Collider::isTrigger_)
        .field("center", &Collider::center_)
        .field("layer", &Collider::layer_);
}

void BoxCollider::setSize(const Vec3& s) {
    size_ = s;
    refresh();
}
void BoxCollider::describe(Describe& d) {
    describeCollider(d);
    d.field("size", &BoxCollider::size_);
}

void SphereCollider::setRadius(float r) {
    radius_ = r;
    refresh();
}
void SphereCollider::describe(Describe& d) {
    describeCollider(d);
    d.field("radius", &SphereCollider::radius_);
}

void CapsuleCollider::setRadius(float r) {
    radius_ = r;
    refresh();
}
void CapsuleCollider::setHeight(float h) {
    height_ = h;
    refresh();
}
void CapsuleCollider::setDirection(int axis) {
    direction_ = axis;
    refresh();
}
void CapsuleCollider::describe(Describe& d) {
    describeCollider(d);
    d.field("radius", &CapsuleCollider::radius_)
        .field("height", &CapsuleCollider::height_)
        .field("direction", &CapsuleCollider::direction_);
}

void MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<int> triangles) {
    // Leaves mesh_ alone: if it differs from loaded_ at the next enable, loading the file replaces
    // these arrays.
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    refresh();
}
void MeshCollider::describe(Describe& d) {
    describeCollider(d);
    d.field("vertices", &MeshCollider::vertices_)
        .field("triangles", &MeshCollider::triangles_)
        .field("mesh", &MeshCollider::mesh_);
}

}  // namespace engine
