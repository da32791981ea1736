/*
 * Supplies the scene components that rendering reads: it picks the camera and its effects,
 * resolves meshes to models, gathers on-screen controls and runs particle systems. Components
 * register their fields by name through describe, and the enum fields convert to and from text
 * through the name tables near the end. A particle system is driven by play, which starts a cycle,
 * and by repeated simulate calls, which move, retire and emit particles; both add particles
 * through spawn, where the limit is enforced.
 */
#include "engine/render/components.h"

#include "render_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/mesh/model.h"

namespace engine::render {

Mat4 Camera::projection(float aspect) const {
    // The clamps keep the matrix finite whatever the fields hold: near stays above zero, far stays
    // beyond near, and a zero aspect can't cause a division by zero. With nearClip 1 and farClip
    // 0.5, far becomes 1.001.
    const float n = std::max(nearClip, 1e-4f);
    const float f = std::max(farClip, n * 1.001f);
    return glm::perspective(glm::radians(std::clamp(fieldOfView, 1.f, 179.f)), std::max(aspect, 1e-4f), n, f);
}

Mat4 Camera::view() const {
    const Transform& t = transform();
    // Only position and rotation go in, so a scale on the camera's object doesn't stretch the
    // picture.
    const Mat4 world = glm::translate(Mat4(1.f), t.position()) * glm::mat4_cast(t.rotation());
    // The engine looks along +Z; GL's view space looks along -Z.
    return glm::scale(Mat4(1.f), Vec3(1, 1, -1)) * glm::inverse(world);
}

void Camera::describe(Describe& d) {
    d.field("depth", &Camera::depth)
        .field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("backgroundColor", &Camera::backgroundColor);
}

// The enabled camera with the greatest depth wins. The comparison is strict, so among equal depths
// the first one met in scene order stays. Returns null when no camera qualifies.
Camera* activeCamera(const Scene& scene) {
    Camera* best = nullptr;
    for (auto& o : scene.objects()) {
        if (!o->activeInHierarchy() || o->destroyPending()) continue;
        for (Camera* c : o->getComponents<Camera>())
            if (c->enabled() && (!best || c->depth > best->depth)) best = c;
    }
    return best;
}

ViewState viewState(const Scene& scene) {
    ViewState v;
    v.camera = activeCamera(scene);
    // Without a camera the effect values keep their ViewState defaults. Otherwise they come only
    // from enabled effects on the camera's own object.
    if (!v.camera) return v;
    GameObject& o = v.camera->gameObject();
    if (auto* b = o.getComponent<MotionBlur>(); b && b->enabled()) v.blur = b->blurAmount;
    if (auto* g = o.getComponent<Vignette>(); g && g->enabled()) v.vignette = g->intensity;
    return v;
}

void Light::describe(Describe& d) {
    d.field("lightType", &Light::type)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("spotAngle", &Light::spotAngle);
}

void MeshRenderer::awake() {
    model();
}

// Resolves the mesh name on first use and again whenever it changes; between changes the cached
// model is returned. The result is null for an empty name or a failed load, so callers must check
// it.
const std::shared_ptr<const mesh::Model>& MeshRenderer::model() {
    if (mesh == loaded_) return model_;
    // Recorded before the load is tried, so a failing name is logged once and not retried on each
    // call until mesh changes.
    loaded_ = mesh;
    model_.reset();
    if (mesh.empty()) return model_;
    auto* store = engine().service<mesh::ModelStore>();
    std::string err = "no model store is set up";
    model_ = store ? store->get(mesh, &err) : nullptr;
    if (!model_) log::error("MeshRenderer on '" + gameObject().name() + "': " + err + "; it draws nothing");
    return model_;
}

void MeshRenderer::describe(Describe& d) {
    d.field("primitive", &MeshRenderer::primitive)
        .field("mesh", &MeshRenderer::mesh)
        .field("color", &MeshRenderer::color)
        .field("emissive", &MeshRenderer::emissive);
}

void OnScreenControls::describe(Describe& d) {
    d.field("controls", &OnScreenControls::controls);
}

void ActionLabel::describe(Describe& d) {
    d.field("label", &ActionLabel::label);
}

std::vector<std::string> shownControls(const Scene& scene) {
    std::vector<std::string> out;
    // The scene's own control list counts only while an object tagged Player is found. Enabled
    // components then append their names in order, skipping duplicates.
    if (scene.findWithTag("Player")) out = scene.settings().controls;
    for (const OnScreenControls* c : scene.findComponents<OnScreenControls>())
        if (c->enabled())
            for (const std::string& n : c->controls)
                if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
    return out;
}

void MotionBlur::describe(Describe& d) {
    d.field("blurAmount", &MotionBlur::blurAmount);
}
void Vignette::describe(Describe& d) {
    d.field("intensity", &Vignette::intensity);
}

// --- particles ---

void ParticleSystem::awake() {
    if (auto* sys = engine().service<detail::RenderSystem>()) sys->track(this);
    if (playOnAwake) play();
}

void ParticleSystem::trace(const char* ev) {
    Engine* e = Engine::current();
    if (e && e->trace().enabled()) e->trace().emit(ev, {{"object", gameObject().name()}});
}

// Does nothing while already playing, so a repeated call neither restarts the cycle nor repeats
// the burst. Particles left from an earlier run stay alive.
void ParticleSystem::play() {
    if (playing_) return;
    playing_ = true;
    cycleTime_ = 0;
    emitDebt_ = 0;
    trace("particles.play");
    for (int i = 0; i < burstCount; ++i) spawn();
}

void ParticleSystem::stop(bool clearParticles) {
    // Clearing comes before the playing check so that it also works on a stopped system. Without
    // it, live particles keep moving and ageing in simulate until they expire.
    if (clearParticles) particles_.clear();
    if (!playing_) return;
    playing_ = false;
    trace("particles.stop");
}

void ParticleSystem::emit(int count) {
    for (int i = 0; i < count; ++i) spawn();
}

void ParticleSystem::spawn() {
    // At the limit the new particle is dropped, not queued. A negative maxParticles counts as
    // zero.
    if (static_cast<int>(particles_.size()) >= std::max(maxParticles, 0)) return;
    // xorshift: cheap and the same on every run, so headless traces and screenshots repeat exactly.
    auto rnd = [this] {
        // A state of zero would stay zero through all three shifts, so rng_ must start nonzero.
        rng_ ^= rng_ << 13;
        rng_ ^= rng_ >> 17;
        rng_ ^= rng_ << 5;
        // The low 24 bits fit a float exactly, which keeps the result in [0, 1) and never rounds
        // it up to 1.
        return static_cast<float>(rng_ & 0xffffff) / float(0x1000000);
    };
    const Transform& t = transform();
    const float cone = glm::radians(std::clamp(coneAngle, 0.f, 180.f));
    const float phi = rnd() * 6.2831853f;
    // Picks the cosine evenly between cos(cone) and 1, which spreads directions evenly over the
    // cap instead of crowding them at its centre. With a 90 degree cone and a draw of 0.5, the
    // cosine is 0.5 and theta is 60 degrees.
    const float theta = std::acos(1.f - rnd() * (1.f - std::cos(cone)));
    // The cone opens around the object's local +Y axis.
    const Vec3 local(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
    Particle p;
    p.position = t.position();
    p.velocity = t.rotation() * local * startSpeed;
    p.lifetime = std::max(startLifetime, 1e-3f);
    p.size = startSize;
    p.color = startColor;
    particles_.push_back(p);
}

void ParticleSystem::simulate(float dt, const Vec3& gravity) {
    if (dt <= 0) return;
    const Vec3 g = gravity * gravityModifier;
    for (Particle& p : particles_) {
        // Velocity is updated before position, so gravity already affects the movement of this
        // same step.
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        p.age += dt;
    }
    // Expired particles go before emission, which frees room under maxParticles for new ones in
    // the same step.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!playing_) return;
    if (isEmitting()) {
        // The fraction carries over between steps, so the rate holds at any frame time: at 10 per
        // second and a step of 0.25, the debt is 2.5, two particles spawn and 0.5 remains.
        emitDebt_ += std::max(emissionRate, 0.f) * dt;
        while (emitDebt_ >= 1.f) {
            spawn();
            // Paid even when spawn hit the limit, so no backlog bursts out once room appears.
            emitDebt_ -= 1.f;
        }
    }
    cycleTime_ += dt;
    if (loop && duration > 0 && cycleTime_ >= duration) {
        // Keeps the overshoot so cycles don't drift: 2.1 with a duration of 2 restarts at 0.1. A
        // step spanning several cycles still gives one burst.
        cycleTime_ = std::fmod(cycleTime_, duration);
        for (int i = 0; i < burstCount; ++i) spawn();
    } else if (!loop && cycleTime_ >= duration && particles_.empty()) {
        // A system that doesn't loop counts as playing until its last particle is gone, not merely
        // until its duration ends.
        playing_ = false;
        trace("particles.stop");
    }
}

void ParticleSystem::describe(Describe& d) {
    d.field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("loop", &ParticleSystem::loop)
        .field("duration", &ParticleSystem::duration)
        .field("emissionRate", &ParticleSystem::emissionRate)
        .field("burstCount", &ParticleSystem::burstCount)
        .field("maxParticles", &ParticleSystem::maxParticles)
        .field("startLifetime", &ParticleSystem::startLifetime)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("startSize", &ParticleSystem::startSize)
        .field("startColor", &ParticleSystem::startColor)
        .field("gravityModifier", &ParticleSystem::gravityModifier)
        .field("coneAngle", &ParticleSystem::coneAngle)
        .field("additive", &ParticleSystem::additive)
        .op("Play", &ParticleSystem::play)
        .op("Stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::stop))
        .op("Emit", &ParticleSystem::emit);
}

// --- names ---

namespace {
// Both tables are indexed by enum value, so their order must follow the enumerators, and the loop
// bounds below must match their lengths.
constexpr std::string_view kLightNames[] = {"Directional", "Point", "Spot"};
constexpr std::string_view kPrimitiveNames[] = {"Box", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"};
}  // namespace

std::optional<LightType> lightTypeFromName(std::string_view n) {
    for (int i = 0; i < 3; ++i)
        if (kLightNames[i] == n) return static_cast<LightType>(i);
    return std::nullopt;
}
std::string_view lightTypeName(LightType t) {
    return kLightNames[static_cast<int>(t)];
}

std::optional<Primitive> primitiveFromName(std::string_view n) {
    // Cube is accepted as another name for Box, but primitiveName gives back Box, so the alias
    // doesn't survive a round trip.
    if (n == "Cube") return Primitive::Box;
    for (int i = 0; i < 6; ++i)
        if (kPrimitiveNames[i] == n) return static_cast<Primitive>(i);
    return std::nullopt;
}
std::string_view primitiveName(Primitive p) {
    return kPrimitiveNames[static_cast<int>(p)];
}

}  // namespace engine::render

namespace engine {

// On a value of another kind or an unknown name, dst keeps its old value. The message is written
// only when err is given.
bool FieldTraits<render::LightType>::set(render::LightType& dst, const Value& v, std::string* err) {
    if (v.kind == Value::Kind::String)
        if (auto t = render::lightTypeFromName(v.s)) {
            dst = *t;
            return true;
        }
    if (err) *err = "expected a light type: Directional, Point or Spot";
    return false;
}
Value FieldTraits<render::LightType>::get(const render::LightType& src) {
    return Value::string(std::string(render::lightTypeName(src)));
}

bool FieldTraits<render::Primitive>::set(render::Primitive& dst, const Value& v, std::string* err) {
    if (v.kind == Value::Kind::String)
        if (auto p = render::primitiveFromName(v.s)) {
            dst = *p;
            return true;
        }
    if (err) *err = "expected a primitive: Box, Sphere, Capsule, Cylinder, Plane or Quad";
    return false;
}
Value FieldTraits<render::Primitive>::get(const render::Primitive& src) {
    return Value::string(std::string(render::primitiveName(src)));
}

}  // namespace engine
