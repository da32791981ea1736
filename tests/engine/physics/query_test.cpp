#include <cmath>
#include <optional>
#include <random>

#include "physics_fixture.h"

namespace physics_test {
namespace {

using Queries = PhysicsScene;

struct RayCase {
    const char* what;
    Vec3 origin, dir;
    float maxDistance;
    QueryTriggers triggers;
    const char* expect;  // nullptr = miss
    float distance;
    Vec3 normal;
};

TEST_F(Queries, RaysHitTheNearestColliderWithinReach) {
    floor();
    box("Wall", {0, 1, 10}, {4, 2, 1});       // front face at z = 9.5
    box("Zone", {0, 1, 5}, {4, 2, 1}, true);  // trigger, face at z = 4.5
    GameObject& hidden = box("Hidden", {5, 1, 0}, {1, 2, 1});
    hidden.getComponent<BoxCollider>()->setLayer(kIgnoreRaycastLayer);
    GameObject& ball = scene->createObject("Ball");
    ball.transform().setPosition({-5, 1, 0});
    ball.addComponent<SphereCollider>().setRadius(1.f);
    GameObject& pill = scene->createObject("Pill");
    pill.transform().setPosition({0, 1, -5});
    pill.addComponent<CapsuleCollider>();  // radius 0.5, height 2, upright

    const RayCase cases[] = {
        {"trigger counts by default",
         {0, 1, 0},
         {0, 0, 1},
         kInfinity,
         QueryTriggers::Collide,
         "Zone",
         4.5f,
         {0, 0, -1}},
        {"triggers ignored on request",
         {0, 1, 0},
         {0, 0, 1},
         kInfinity,
         QueryTriggers::Ignore,
         "Wall",
         9.5f,
         {0, 0, -1}},
        {"max length short of the wall", {0, 1, 0}, {0, 0, 1}, 9.4f, QueryTriggers::Ignore, nullptr, 0, {}},
        {"max length just reaching it",
         {0, 1, 0},
         {0, 0, 1},
         9.6f,
         QueryTriggers::Ignore,
         "Wall",
         9.5f,
         {0, 0, -1}},
        {"down onto the floor",
         {3, 4, 3},
         {0, -1, 0},
         kInfinity,
         QueryTriggers::Collide,
         "Floor",
         4.f,
         {0, 1, 0}},
        {"ignore-raycast layer is skipped",
         {0, 1, 0},
         {1, 0, 0},
         20.f,
         QueryTriggers::Collide,
         nullptr,
         0,
         {}},
        {"sphere", {0, 1, 0}, {-1, 0, 0}, kInfinity, QueryTriggers::Collide, "Ball", 4.f, {1, 0, 0}},
        {"capsule side", {0, 1, 0}, {0, 0, -1}, kInfinity, QueryTriggers::Collide, "Pill", 4.5f, {0, 0, 1}},
        {"capsule cap from above",
         {0, 5, -5},
         {0, -1, 0},
         kInfinity,
         QueryTriggers::Collide,
         "Pill",
         3.f,
         {0, 1, 0}},
        {"unnormalised direction",
         {0, 1, 0},
         {0, 0, 7},
         kInfinity,
         QueryTriggers::Ignore,
         "Wall",
         9.5f,
         {0, 0, -1}},
        {"origin inside a collider does not hit it",
         {0, 1, 10},
         {0, 0, 1},
         kInfinity,
         QueryTriggers::Ignore,
         nullptr,
         0,
         {}},
        {"into the open sky", {0, 1, 0}, {0, 1, 0}, kInfinity, QueryTriggers::Collide, nullptr, 0, {}},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto hit = physics().raycast(c.origin, c.dir, c.maxDistance, kDefaultRaycastLayers, c.triggers);
        if (!c.expect) {
            EXPECT_FALSE(hit) << "hit " << hit->gameObject->name();
            continue;
        }
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->gameObject->name(), c.expect);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3);
        EXPECT_NEAR(glm::length(hit->normal - c.normal), 0.f, 1e-3);
        EXPECT_NEAR(glm::length(hit->point - (c.origin + glm::normalize(c.dir) * c.distance)), 0.f, 1e-3);
    }
    // Every layer, the hidden box too.
    auto all = physics().raycast({0, 1, 0}, {1, 0, 0}, 20.f, kAllLayers);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->gameObject->name(), "Hidden");
}

TEST_F(Queries, RaysSeeRigidBodiesAndMeshesAndMovedColliders) {
    GameObject& tri = scene->createObject("Ramp");
    tri.addComponent<MeshCollider>().setMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}},
                                             {0, 2, 1, 0, 3, 2});
    GameObject& crate = scene->createObject("Crate");
    crate.transform().setPosition({0, 3, 0});
    crate.addComponent<BoxCollider>();
    crate.addComponent<Rigidbody>().setKinematic(true);
    auto hit = physics().raycast({0, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject->name(), "Crate");
    EXPECT_NEAR(hit->distance, 6.5f, 1e-3);
    EXPECT_EQ(hit->rigidbody(), crate.getComponent<Rigidbody>());
    crate.transform().setPosition({20, 3, 0});
    world.frames(1);  // the step follows the moved transform
    hit = physics().raycast({0, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject->name(), "Ramp");
    EXPECT_NEAR(hit->distance, 10.f, 1e-3);
    // From below the mesh the back face is not hit.
    EXPECT_FALSE(physics().raycast({1, -3, 1}, {0, 1, 0}, 5.f));
}

TEST_F(Queries, GroundProbeFromInsideTheCapsuleFindsTheFloor) {
    floor();
    GameObject& p = player({0, 0, 0});
    const Vec3 pos = p.transform().position();
    // A sphere of the capsule's radius, from the capsule's centre down over half its height.
    auto hit = physics().sphereCast(pos, 0.5f, {0, -1, 0}, 1.f, kAllLayers, QueryTriggers::Ignore);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject->name(), "Floor");
    EXPECT_NEAR(hit->distance, pos.y - 0.5f, 0.02f);
    EXPECT_NEAR(hit->normal.y, 1.f, 1e-3);
    EXPECT_FALSE(physics().sphereCast(pos + Vec3(0, 3, 0), 0.5f, {0, 1, 0}, 5.f));
}

// A cast never hits what it starts in (skipped before the sweep), yet still hits what lies ahead, also
// the other part of a body one of whose parts it starts in.
TEST_F(Queries, SphereCastsSkipWhatTheyStartInAndHitWhatLiesAhead) {
    floor();
    box("Shell", {-5, 1, 0}, {2, 2, 2});
    // A kinematic body of two boxes (colliders with their own centres on the body's object).
    auto body = [&](const char* name, Vec3 pos, Vec3 a, Vec3 b) {
        GameObject& o = scene->createObject(name);
        o.transform().setPosition(pos);
        o.addComponent<Rigidbody>().setKinematic(true);
        o.addComponent<BoxCollider>().setCenter(a);
        o.addComponent<BoxCollider>().setCenter(b);
    };
    body("Cart", {5, 3, 0}, {0, 0, 0}, {0, -1.5f, 0});  // the lower box's top face at y = 2
    body("Sled", {10, 3, 0}, {-0.2f, 0, 0}, {0.2f, 0, 0});
    world.frames(1);
    struct Case {
        const char* what;
        Vec3 from;
        const char* expect;
        float distance;
    } cases[] = {
        {"inside a static box: the floor below", {-5, 1, 0}, "Floor", 0.8f},
        {"inside one part of a body: its other part", {5, 3, 0}, "Cart", 0.8f},
        {"inside every part of a body: the floor below", {10, 3, 0}, "Floor", 2.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto hit = physics().sphereCast(c.from, 0.2f, {0, -1, 0}, 5.f, kAllLayers, QueryTriggers::Ignore);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->gameObject->name(), c.expect);
        EXPECT_NEAR(hit->distance, c.distance, 0.02f);
    }
}

TEST_F(Queries, OverlapTestsListWhatTouchesTheVolume) {
    floor();
    box("A", {0, 1, 0}, {1, 1, 1});
    box("B", {3, 1, 0}, {1, 1, 1});
    box("T", {0, 1, 3}, {1, 1, 1}, true);
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (auto* c : cs) out.push_back(c->gameObject().name());
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(names(physics().overlapSphere({0, 1.5f, 1.5f}, 1.2f)), (std::vector<std::string>{"A", "T"}));
    EXPECT_EQ(names(physics().overlapSphere({0, 1.5f, 1.5f}, 1.2f, kAllLayers, QueryTriggers::Ignore)),
              (std::vector<std::string>{"A"}));
    EXPECT_EQ(names(physics().overlapBox({1.5f, 1, 0}, {1.2f, 0.2f, 0.2f})),
              (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(names(physics().overlapBox({1.5f, 1, 0}, {0.9f, 0.2f, 0.2f})), (std::vector<std::string>{}));
}

TEST_F(Queries, GravityComesFromTheSceneSettings) {
    EXPECT_NEAR(physics().gravity().y, -9.81f, 1e-4);
    physics().setGravity({0, -2, 0});
    GameObject& ball = scene->createObject("Ball");
    ball.transform().setPosition({0, 10, 0});
    ball.addComponent<SphereCollider>();
    ball.addComponent<Rigidbody>();
    world.seconds(1);
    EXPECT_NEAR(ball.getComponent<Rigidbody>()->velocity().y, -2.f, 0.05f);
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

TEST_F(Queries, BrokenMeshIsLoggedAndItsGoodTrianglesStillCollide) {
    GameObject& o = scene->createObject("Patch");
    // The second triangle names a vertex that does not exist; the last index is a stray.
    o.addComponent<MeshCollider>().setMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}},
                                           {0, 2, 1, 0, 9, 2, 3});
    auto hit = physics().raycast({2, 5, -2}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject, &o);
    EXPECT_FALSE(physics().raycast({-2, 5, 2}, {0, -1, 0}));  // under the skipped triangle
    EXPECT_TRUE(world.logged("MeshCollider on 'Patch'"));
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// Unrotated boxes take a slab test of their own in ray casts; a box turned a quarter about Y with its
// size swapped is the same solid but goes through the oriented-box test. Both must give the same hit,
// and the hit the geometry says, wherever the box sits: in the tree of static colliders, among the big
// ones every ray tests first, or on a body that moves.
TEST_F(Queries, UnrotatedBoxGivesTheSameHitsAsTheSameBoxTurned) {
    constexpr int kPlainLayer = 8, kTurnedLayer = 9, kFillerLayer = 10;
    // Both fill x 0..2, y 1.5..2.5, z 1..5.
    GameObject& plain = box("Plain", {1, 2, 3}, {2, 1, 4});
    plain.getComponent<BoxCollider>()->setLayer(kPlainLayer);
    GameObject& turned = box("Turned", {1, 2, 3}, {4, 1, 2});
    turned.transform().setRotation(glm::angleAxis(glm::radians(90.f), Vec3(0, 1, 0)));
    turned.getComponent<BoxCollider>()->setLayer(kTurnedLayer);
    world.frames(1);

    struct Case {
        const char* what;
        Vec3 origin, dir;
        float maxDistance;
        bool hits;
        float distance;  // when the geometry gives it simply (< 0: only compare the two boxes)
        Vec3 normal;
    };
    const float diag = 3.f * std::sqrt(2.f);
    const Case cases[] = {
        {"front face", {1, 2, -5}, {0, 0, 1}, kInfinity, true, 6, {0, 0, -1}},
        {"back face", {1, 2, 10}, {0, 0, -1}, kInfinity, true, 5, {0, 0, 1}},
        {"left face", {-5, 2, 3}, {1, 0, 0}, kInfinity, true, 5, {-1, 0, 0}},
        {"right face", {6, 2, 3}, {-1, 0, 0}, kInfinity, true, 4, {1, 0, 0}},
        {"top face", {1, 7, 3}, {0, -1, 0}, kInfinity, true, 4.5f, {0, 1, 0}},
        {"bottom face", {1, -3, 3}, {0, 1, 0}, kInfinity, true, 4.5f, {0, -1, 0}},
        {"slanting onto the top", {-2, 5.5f, 3}, {1, -1, 0}, kInfinity, true, diag, {0, 1, 0}},
        {"slanting on all three axes", {-4, 0, -2}, {0.5f, 0.22f, 0.5f}, kInfinity, true, -1, {}},
        {"from inside, out through a face", {1, 2, 3}, {0, 0, 1}, kInfinity, false, 0, {}},
        {"from inside, parallel to a face", {1, 2, 3}, {1, 0, 0}, kInfinity, false, 0, {}},
        {"from inside, slanting", {0.5f, 1.8f, 2}, {1, 1, 1}, 10, false, 0, {}},
        {"parallel to the top, within its slab", {-5, 2.2f, 3}, {1, 0, 0}, kInfinity, true, 5, {-1, 0, 0}},
        {"parallel to the top, above it", {-5, 2.6f, 3}, {1, 0, 0}, kInfinity, false, 0, {}},
        {"parallel to a side, beside it", {-5, 2, 5.5f}, {1, 0, 0}, kInfinity, false, 0, {}},
        {"in the plane of the top face", {-5, 2.5f, 3}, {1, 0, 0}, kInfinity, true, 5, {-1, 0, 0}},
        {"in the plane of the bottom face", {-5, 1.5f, 3}, {1, 0, 0}, kInfinity, true, 5, {-1, 0, 0}},
        {"in the plane of two faces (an edge)", {-5, 2.5f, 5}, {1, 0, 0}, kInfinity, true, 5, {-1, 0, 0}},
        {"parallel to two axes, down a side", {0.5f, 9, 1.2f}, {0, -1, 0}, kInfinity, true, 6.5f, {0, 1, 0}},
        {"max length short of the face", {-5, 2, 3}, {1, 0, 0}, 4.9f, false, 0, {}},
        {"max length just reaching it", {-5, 2, 3}, {1, 0, 0}, 5.1f, true, 5, {-1, 0, 0}},
        {"pointing away", {-5, 2, 3}, {-1, 0, 0}, kInfinity, false, 0, {}},
    };
    auto check = [&](const char* where) {
        SCOPED_TRACE(where);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            auto a = physics().raycast(c.origin, c.dir, c.maxDistance, LayerMask(1) << kPlainLayer);
            auto b = physics().raycast(c.origin, c.dir, c.maxDistance, LayerMask(1) << kTurnedLayer);
            ASSERT_EQ(a.has_value(), c.hits);
            ASSERT_EQ(b.has_value(), c.hits);
            if (!c.hits) continue;
            EXPECT_EQ(a->gameObject, &plain);
            EXPECT_EQ(b->gameObject, &turned);
            EXPECT_NEAR(a->distance, b->distance, 1e-4);
            EXPECT_NEAR(glm::length(a->point - b->point), 0.f, 1e-4);
            EXPECT_NEAR(glm::length(a->normal - b->normal), 0.f, 1e-4);
            EXPECT_NEAR(glm::length(a->point - (c.origin + glm::normalize(c.dir) * a->distance)), 0.f, 1e-4);
            if (c.distance < 0) continue;
            EXPECT_NEAR(a->distance, c.distance, 1e-4);
            EXPECT_NEAR(glm::length(a->normal - c.normal), 0.f, 1e-4);
        }
        // Both layers in one query: the two paths side by side still give the face's hit.
        const LayerMask both = (LayerMask(1) << kPlainLayer) | (LayerMask(1) << kTurnedLayer);
        auto first = physics().raycast({-5, 2, 3}, {1, 0, 0}, kInfinity, both);
        ASSERT_TRUE(first);
        EXPECT_NEAR(first->distance, 5.f, 1e-4);
    };
    check("in the tree");
    // Small colliders on a layer of their own, where the two boxes are: the boxes are now big for the
    // scene and tested before its tree.
    for (int i = 0; i < 8; ++i)
        box("Filler", {1, 2, 1.25f + 0.5f * i}, {0.2f, 0.2f, 0.2f})
            .getComponent<BoxCollider>()
            ->setLayer(kFillerLayer);
    world.frames(1);
    check("among the big ones");
    plain.addComponent<Rigidbody>().setKinematic(true);
    turned.addComponent<Rigidbody>().setKinematic(true);
    world.frames(1);
    check("moving");
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// Rays walk a tree of the static colliders, test the largest ones first and keep only the nearest hit so
// far. In a furnished room a ray must give the nearest of what it gives against each collider alone (all
// the others switched off): nothing pruned that was nearer, no hit taken from the wrong collider.
TEST_F(Queries, NearestOfManyIsTheNearestOfEachAlone) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-9.f, 9.f), h(0.f, 4.f), s(0.3f, 2.5f), turn(0.f, 6.283f);
    constexpr int kHiddenLayer = 5;  // left out of the rays' layers
    std::vector<Collider*> colliders;
    auto place = [&](GameObject& o) { colliders.push_back(o.getComponent<Collider>()); };
    // Floor and two walls: the big ones.
    place(box("Floor", {0, -0.5f, 0}, {20, 1, 20}));
    place(box("WallN", {0, 2.5f, 10}, {20, 5, 1}));
    place(box("WallE", {10, 2.5f, 0}, {1, 5, 20}));
    for (int i = 0; i < 90; ++i) {
        const Vec3 pos(u(rng), h(rng), u(rng));
        const std::string name = "C" + std::to_string(i);
        switch (i % 6) {
            case 0:  // unrotated box
            case 1:
                place(box(name, pos, {s(rng), s(rng), s(rng)}, i % 4 == 1));
                break;
            case 2: {  // turned box
                GameObject& o = box(name, pos, {s(rng), s(rng), s(rng)});
                o.transform().setRotation(glm::angleAxis(turn(rng), glm::normalize(Vec3(u(rng), 5, u(rng)))));
                place(o);
                break;
            }
            case 3: {  // sphere, every other one a trigger
                GameObject& o = scene->createObject(name);
                o.transform().setPosition(pos);
                auto& c = o.addComponent<SphereCollider>();
                c.setRadius(s(rng) * 0.5f);
                c.setTrigger(i % 4 == 3);
                place(o);
                break;
            }
            case 4: {  // capsule along a random axis
                GameObject& o = scene->createObject(name);
                o.transform().setPosition(pos);
                auto& c = o.addComponent<CapsuleCollider>();
                c.setRadius(s(rng) * 0.3f);
                c.setHeight(s(rng) * 2);
                c.setDirection(i % 3);
                place(o);
                break;
            }
            default:  // a trigger zone
                place(box(name, pos, {s(rng) * 2, s(rng), s(rng) * 2}, true));
        }
        if (i % 7 == 3) colliders.back()->setLayer(kHiddenLayer);
    }
    // Two that move: a kinematic crate and a falling ball.
    GameObject& crate = box("Crate", {3, 1, -3}, {1, 1, 1});
    crate.addComponent<Rigidbody>().setKinematic(true);
    place(crate);
    GameObject& ball = scene->createObject("Ball");
    ball.transform().setPosition({-3, 3, 3});
    ball.addComponent<SphereCollider>();
    ball.addComponent<Rigidbody>();
    place(ball);
    world.frames(1);
    const LayerMask layers = kAllLayers & ~(LayerMask(1) << kHiddenLayer);

    // Directions with components of exactly zero too: rays along axes and in the planes of faces.
    struct Ray {
        Vec3 origin, dir;
        float maxDistance;
        QueryTriggers triggers;
    };
    std::uniform_int_distribution<int> pick(0, 5);
    auto component = [&] { return pick(rng) == 0 ? 0.f : u(rng); };
    const float reach[] = {kInfinity, 3.f, 12.f};
    std::vector<Ray> rays(3000);
    for (std::size_t i = 0; i < rays.size(); ++i) {
        Ray& r = rays[i];
        r.origin = Vec3(u(rng), h(rng) * 1.2f, u(rng));
        r.dir = Vec3(component(), component() * 0.5f, component());
        if (glm::length(r.dir) < 1e-3f) r.dir = Vec3(0, -1, 0);
        r.maxDistance = reach[i % 3];
        r.triggers = i % 2 ? QueryTriggers::Collide : QueryTriggers::Ignore;
    }
    // The nearest and the second nearest distance of the colliders one by one.
    struct Nearest {
        std::optional<RaycastHit> hit;
        float second = kInfinity;
    };
    std::vector<Nearest> alone(rays.size());
    for (Collider* c : colliders) c->setEnabled(false);
    for (Collider* c : colliders) {
        c->setEnabled(true);
        for (std::size_t i = 0; i < rays.size(); ++i) {
            const Ray& r = rays[i];
            auto one = physics().raycast(r.origin, r.dir, r.maxDistance, layers, r.triggers);
            if (!one) continue;
            ASSERT_EQ(one->collider, c);
            ASSERT_NE(c->layer(), kHiddenLayer);
            if (r.triggers == QueryTriggers::Ignore) {
                ASSERT_FALSE(c->isTrigger());
            }
            Nearest& n = alone[i];
            if (!n.hit || one->distance < n.hit->distance) {
                n.second = n.hit ? n.hit->distance : kInfinity;
                n.hit = one;
            } else {
                n.second = std::min(n.second, one->distance);
            }
        }
        c->setEnabled(false);
    }
    for (Collider* c : colliders) c->setEnabled(true);

    int hits = 0;
    for (std::size_t i = 0; i < rays.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "ray " << i);
        const Ray& r = rays[i];
        const Nearest& n = alone[i];
        auto got = physics().raycast(r.origin, r.dir, r.maxDistance, layers, r.triggers);
        ASSERT_EQ(got.has_value(), n.hit.has_value());
        if (!got) continue;
        ++hits;
        EXPECT_NEAR(got->distance, n.hit->distance, 1e-5);
        if (n.second - n.hit->distance < 1e-4f) continue;  // a tie: either may be found first
        EXPECT_EQ(got->collider, n.hit->collider);
        EXPECT_NEAR(glm::length(got->point - n.hit->point), 0.f, 1e-5);
        EXPECT_NEAR(glm::length(got->normal - n.hit->normal), 0.f, 1e-5);
    }
    // Most rays hit something, a good share of them miss: both sides are exercised.
    EXPECT_GT(hits, 1000);
    EXPECT_LT(hits, 2800);
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

int linesWith(const testing_support::World& w, const std::string& part);

// An object whose pose is not finite (a scale of infinity, a NaN position) is left out of the world and
// logged once; the ray tree over the others builds and answers, and a mended pose brings it back.
TEST_F(Queries, ANonFinitePoseIsLeftOutAndLoggedOncePerObject) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    floor();
    for (int i = 0; i < 40; ++i)  // enough statics for the tree to split them by bins
        box("Crate" + std::to_string(i), {float(i % 8) * 2 - 8, 0.5f, float(i / 8) * 2 + 4}, {1, 1, 1});
    GameObject& huge = box("Huge", {0, 1, -6}, {1, 1, 1});
    huge.transform().setLocalScale(Vec3(inf));
    GameObject& lost = box("Lost", {0, 1, -6}, {1, 1, 1}, true);
    lost.transform().setPosition({nan, 1, -6});
    GameObject& ball = scene->createObject("Ball");  // a rigid body with a NaN position
    ball.transform().setPosition({3, nan, 3});
    ball.addComponent<SphereCollider>();
    ball.addComponent<Rigidbody>();
    world.frames(3);
    auto hit = physics().raycast({-8, 0.5f, -20}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject->name(), "Crate0");
    EXPECT_FALSE(physics().raycast({0, 1, -10}, {1, 0, 0}, 20.f)) << "nothing of Huge or Lost is hit";
    EXPECT_TRUE(physics().overlapSphere({0, 1, -6}, 0.5f).empty());
    for (const char* name : {"'Huge'", "'Lost'", "'Ball'"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(linesWith(world, std::string("Physics: object ") + name), 1) << "once, not once a frame";
    }
    // Moved back to a finite place, the collider is in the world again.
    lost.transform().setPosition({0, 1, -6});
    huge.transform().setLocalScale(Vec3(1));
    world.frames(1);
    hit = physics().raycast({0, 1, -10}, {0, 0, 1}, 20.f, kAllLayers, QueryTriggers::Ignore);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject->name(), "Huge");
    EXPECT_EQ(physics().overlapSphere({0, 1, -6}, 0.2f).size(), 2u);
    // A walking capsule that is sent to NaN moves without the world and comes back when mended.
    GameObject& p = player({0, 0, -12});
    world.frames(2);
    p.transform().setPosition({nan, 0, -12});
    world.frames(2);
    p.transform().setPosition({0, 1, -12});
    world.frames(30);
    EXPECT_TRUE(p.getComponent<CharacterController>()->isGrounded());
    EXPECT_EQ(linesWith(world, "Physics: object '" + p.name() + "'"), 1);
}

int linesWith(const testing_support::World& w, const std::string& part) {
    int n = 0;
    for (auto& [lv, s] : w.logs()) n += s.find(part) != std::string::npos;
    return n;
}

}  // namespace
}  // namespace physics_test
