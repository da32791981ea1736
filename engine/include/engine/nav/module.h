#pragma once
// The navigation module: the NavMeshAgent type and the NavMesh service.

#include <memory>

namespace engine {
class Registry;
class Engine;
class System;
struct ModuleSettings;
}  // namespace engine

namespace engine::nav {
/// Registers NavMeshAgent.
void registerTypes(Registry& reg);
/// Makes the system that builds the nav mesh at each scene load and moves the agents once per frame;
/// sets the NavMesh service.
std::unique_ptr<System> makeSystem(Engine& e, const ModuleSettings& s);
}  // namespace engine::nav
