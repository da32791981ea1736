#pragma once
// Small worlds built in code for the physics tests: a floor, boxes, a capsule walked by a behaviour, and a
// behaviour that records the trigger and controller callbacks it receives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "support/world.h"

namespace physics_test {

using namespace engine;

/// Records enter/leave and controller hits as "enter:OTHER" / "exit:OTHER" / "hit:OTHER", and how many
/// updates its object had seen when each came.
class Recorder : public Behaviour {
public:
    std::vector<std::string> events;
    std::vector<int> updatesAt;
    std::vector<std::string> otherTags;
    std::vector<ControllerHit> hits;
    std::vector<std::uint8_t> flagsAtHit;
    int updates = 0;
    void update() override { ++updates; }
    void onTriggerEnter(Collider& c) override { note("enter:", c); }
    void onTriggerExit(Collider& c) override { note("exit:", c); }
    void onControllerColliderHit(const ControllerHit& h) override {
        events.push_back("hit:" + h.gameObject().name());
        hits.push_back(h);
        flagsAtHit.push_back(h.controller->collisionFlags());
    }
    int count(const std::string& e) const {
        return static_cast<int>(std::count(events.begin(), events.end(), e));
    }

private:
    void note(const char* what, Collider& c) {
        events.push_back(what + c.gameObject().name());
        updatesAt.push_back(updates);
        otherTags.push_back(c.tag());
    }
};

/// Moves its capsule by `velocity` (plus gravity while airborne) on every physics step.
class Walker : public Behaviour {
public:
    Vec3 velocity{0.f};
    bool gravity = true;
    float fall = 0;
    std::uint8_t lastFlags = 0;
    void fixedUpdate() override {
        auto* cc = gameObject().getComponent<CharacterController>();
        const float dt = time().deltaTime;
        if (gravity) fall = cc->isGrounded() ? -1.f : fall - 9.81f * dt;
        lastFlags = cc->move((velocity + Vec3(0, gravity ? fall : 0.f, 0)) * dt);
    }
};

struct PhysicsScene : ::testing::Test {
    testing_support::World world;
    Scene* scene = nullptr;
    void SetUp() override { scene = &world.emptyScene(); }
    PhysicsWorld& physics() { return PhysicsWorld::of(world.engine()); }

    GameObject& box(const std::string& name, Vec3 pos, Vec3 size, bool trigger = false) {
        GameObject& o = scene->createObject(name);
        o.transform().setPosition(pos);
        auto& b = o.addComponent<BoxCollider>();
        b.setSize(size);
        b.setTrigger(trigger);
        return o;
    }
    GameObject& floor() { return box("Floor", {0, -0.5f, 0}, {100, 1, 100}); }
    /// A capsule standing on y = 0 at (x, z), tagged "Player", with a Walker and a Recorder.
    GameObject& player(Vec3 feet = {0, 0, 0}) {
        GameObject& o = scene->createObject("Player");
        o.setTag("Player");
        o.transform().setPosition(feet + Vec3(0, 1.f + 0.08f, 0));
        auto& cc = o.addComponent<CharacterController>();
        cc.setRadius(0.5f);
        cc.setHeight(2.f);
        o.addComponent<Walker>();
        o.addComponent<Recorder>();
        return o;
    }
    static Recorder& rec(GameObject& o) { return *o.getComponent<Recorder>(); }
    static Walker& walker(GameObject& o) { return *o.getComponent<Walker>(); }
    static CharacterController& cc(GameObject& o) { return *o.getComponent<CharacterController>(); }
};

}  // namespace physics_test
