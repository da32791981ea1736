#pragma once
// The UI module: retained UI components (Canvas, RectTransform, Image, Text, Button, Slider,
// VirtualButton) and the immediate-mode GUI. Services: ui::Ui and ui::Gui.

namespace engine {
class Registry;
class Runtime;
}  // namespace engine

namespace engine::ui {
void registerTypes(Registry& reg);
void install(Runtime& rt);
}  // namespace engine::ui
