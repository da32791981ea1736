#pragma once
// The UI module: retained UI components (Canvas, RectTransform, Image, Text, Button, Slider,
// VirtualButton) and the immediate-mode GUI. Services: ui::Ui and ui::Gui.

#include <memory>

namespace engine {
class Registry;
class Engine;
class System;
struct ModuleSettings;
class Scene;
}  // namespace engine

namespace engine::ui {
/// Registers Canvas, RectTransform, Image, Text, Button, Slider and VirtualButton.
void registerTypes(Registry& reg);
/// Makes the system that delivers pointers and clicks to the retained UI and runs the GUI passes; sets
/// the Ui and Gui services.
std::unique_ptr<System> makeSystem(Engine& e, const ModuleSettings& s);
/// Logs every button or slider call in `s` whose target or operation does not exist (done at each load).
void checkBindings(Scene& s);
}  // namespace engine::ui
