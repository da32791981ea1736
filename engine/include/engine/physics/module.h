#pragma once
// The physics module: collider, rigid body and character capsule types, and the world service.

#include <memory>

namespace engine {
class Registry;
class Engine;
class System;
struct ModuleSettings;
}  // namespace engine

namespace engine::physics {
/// Registers the Box, Sphere, Capsule and Mesh colliders, CharacterController and Rigidbody.
void registerTypes(Registry& reg);
/// Makes the system that steps the physics world once per fixed step; sets the PhysicsWorld service.
std::unique_ptr<System> makeSystem(Engine& e, const ModuleSettings& s);
}  // namespace engine::physics
