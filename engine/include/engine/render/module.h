#pragma once
// The render module: cameras, lights, greybox mesh renderers, particle systems and camera effects
// (components that work headless), and the window that draws them (display.h).

#include <memory>

namespace engine {
class Registry;
class Engine;
class System;
struct ModuleSettings;
}  // namespace engine

namespace engine::render {
/// Registers Camera, Light, MeshRenderer, ParticleSystem, MotionBlur, Vignette, OnScreenControls and
/// ActionLabel.
void registerTypes(Registry& reg);
/// Makes the render system: particles advance and view changes are traced, with or without a window
/// (which reads its images and fonts from `s.scenesDir` through the asset layer).
std::unique_ptr<System> makeSystem(Engine& e, const ModuleSettings& s);
}  // namespace engine::render
