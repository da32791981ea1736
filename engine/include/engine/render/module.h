#pragma once
// The render module: cameras, lights, greybox mesh renderers, particle systems and camera effects
// (components that work headless), and the window that draws them (display.h).

namespace engine {
class Registry;
class Runtime;
}  // namespace engine

namespace engine::render {
void registerTypes(Registry& reg);
/// Adds the render system: particles advance and view changes are traced, with or without a window.
void install(Runtime& rt);
}  // namespace engine::render
