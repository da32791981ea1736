#pragma once
// The physics module: collider, rigid body and character capsule types, and the world service.

namespace engine {
class Registry;
class Runtime;
}  // namespace engine

namespace engine::physics {
void registerTypes(Registry& reg);
void install(Runtime& rt);
}  // namespace engine::physics
