#include "engine/physics/module.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "world.h"

namespace engine::physics {
namespace {

// Steps the world once per fixed step; takes the scene's gravity when a scene loads, and builds the
// scene's colliders into the world then, in the load, not in the first frame's first query.
class PhysicsSystem : public System {
public:
    explicit PhysicsSystem(Engine& e) : world(e) {}
    void sceneLoaded(Scene& s) override {
        world.setGravity(s.settings().gravity);
        world.impl().flush();
    }
    void fixedStep(float dt) override { world.step(dt); }
    PhysicsWorld world;
};

}  // namespace

void registerTypes(Registry& reg) {
    reg.add<BoxCollider>("BoxCollider");
    reg.add<SphereCollider>("SphereCollider");
    reg.add<CapsuleCollider>("CapsuleCollider");
    reg.add<MeshCollider>("MeshCollider");
    reg.add<CharacterController>("CharacterController");
    reg.add<Rigidbody>("Rigidbody");
}

std::unique_ptr<System> makeSystem(Engine& e, const ModuleSettings&) {
    auto sys = std::make_unique<PhysicsSystem>(e);
    e.setService<PhysicsWorld>(&sys->world);
    return sys;
}

}  // namespace engine::physics
