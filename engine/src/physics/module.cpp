#include "engine/physics/module.h"

#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/runtime.h"

namespace engine::physics {
namespace {

// Steps the world once per fixed step; takes the scene's gravity when a scene loads.
class PhysicsSystem : public System {
public:
    explicit PhysicsSystem(Engine& e) : world(e) {}
    void sceneLoaded(Scene& s) override { world.setGravity(s.settings().gravity); }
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

void install(Runtime& rt) {
    auto sys = std::make_unique<PhysicsSystem>(rt.engine());
    rt.engine().setService<PhysicsWorld>(&sys->world);
    rt.adopt(std::move(sys));
}

}  // namespace engine::physics
