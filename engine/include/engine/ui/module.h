#pragma once
// The UI module: retained UI components (Canvas, RectTransform, Image, Text, Button, Slider,
// VirtualButton) and the immediate-mode GUI. Services: ui::Ui and ui::Gui.

namespace engine {
class Registry;
class Runtime;
class Scene;
}  // namespace engine

namespace engine::ui {
void registerTypes(Registry& reg);
void install(Runtime& rt);
/// Logs every button or slider call in `s` whose target or operation does not exist (done at each load).
void checkBindings(Scene& s);
}  // namespace engine::ui
