#pragma once
// The navigation module: the NavMeshAgent type and the NavMesh service.

namespace engine {
class Registry;
class Runtime;
}  // namespace engine

namespace engine::nav {
void registerTypes(Registry& reg);
void install(Runtime& rt);
}  // namespace engine::nav
