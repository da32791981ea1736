#pragma once
// The game's named inputs and the two kinds of press. An InputTrigger says which input a script reads and
// whether it acts on the frame the input went down (pressed) or on every frame it is down (held):
//
//   if (acts(inputs::E.held())) ...          // virtual button "E", every frame while held
//   if (acts(inputs::KeySpace.pressed())) ... // keyboard Space, once per press
//
// Family rows store InputTriggers, so a member's input reads like its table entry.

#include <cstdint>
#include <string_view>

#include "engine/input/input.h"

namespace game {

/// One input of a script and the kind of press it reacts to.
struct InputTrigger {
    enum class Source : std::uint8_t { Button, Key, KeyName, Mouse };
    enum class Mode : std::uint8_t { Pressed, Held };
    Source source = Source::Button;
    Mode mode = Mode::Pressed;
    /// Virtual button name (Source::Button) or key name such as "escape" (Source::KeyName).
    std::string_view name;
    engine::Key key = engine::Key::Unknown;
    /// Mouse button 0 left, 1 right, 2 middle (Source::Mouse).
    int mouseButton = -1;

    /// Whether the input fired in this frame (as latched by the input layer).
    bool fired(const engine::Input& in) const {
        const bool held = mode == Mode::Held;
        switch (source) {
            case Source::Button:
                return held ? in.getButton(name) : in.getButtonDown(name);
            case Source::Key:
                return held ? in.getKey(key) : in.getKeyDown(key);
            case Source::KeyName:
                return held ? in.getKey(name) : in.getKeyDown(name);
            case Source::Mouse:
                return held ? in.getMouseButton(mouseButton) : in.getMouseButtonDown(mouseButton);
        }
        return false;
    }
};

/// A virtual button of the on-screen controls, read by name.
struct VirtualButton {
    std::string_view name;
    constexpr InputTrigger pressed() const {
        return {InputTrigger::Source::Button, InputTrigger::Mode::Pressed, name, {}};
    }
    constexpr InputTrigger held() const {
        return {InputTrigger::Source::Button, InputTrigger::Mode::Held, name, {}};
    }
};
/// A hardware key, read by key code.
struct HardKey {
    engine::Key key;
    constexpr InputTrigger pressed() const {
        return {InputTrigger::Source::Key, InputTrigger::Mode::Pressed, {}, key};
    }
    constexpr InputTrigger held() const {
        return {InputTrigger::Source::Key, InputTrigger::Mode::Held, {}, key};
    }
};
/// A hardware key, read by its engine name ("escape").
struct NamedKey {
    std::string_view name;
    constexpr InputTrigger pressed() const {
        return {InputTrigger::Source::KeyName, InputTrigger::Mode::Pressed, name, {}};
    }
    constexpr InputTrigger held() const {
        return {InputTrigger::Source::KeyName, InputTrigger::Mode::Held, name, {}};
    }
};
/// A mouse button, read by number.
struct MouseButton {
    int button;
    constexpr InputTrigger pressed() const {
        return {InputTrigger::Source::Mouse, InputTrigger::Mode::Pressed, {}, {}, button};
    }
    constexpr InputTrigger held() const {
        return {InputTrigger::Source::Mouse, InputTrigger::Mode::Held, {}, {}, button};
    }
};

namespace inputs {
// Virtual buttons the scenes' on-screen controls provide.
inline constexpr VirtualButton E{"E"};
inline constexpr VirtualButton EE{"EE"};
inline constexpr VirtualButton watch{"watch"};
inline constexpr VirtualButton exit{"exit"};
inline constexpr VirtualButton Jump{"Jump"};
inline constexpr VirtualButton R{"R"};
inline constexpr VirtualButton item{"item"};
inline constexpr VirtualButton right{"right"};
inline constexpr VirtualButton left{"left"};
inline constexpr VirtualButton X{"X"};
inline constexpr VirtualButton Menu{"Menu"};
inline constexpr VirtualButton PlayPause{"PlayPause"};
// Virtual axes and the touch pad.
inline constexpr std::string_view Horizontal = "Horizontal";
inline constexpr std::string_view Vertical = "Vertical";
inline constexpr std::string_view Touchpad = "Touchpad";
// Hardware keys.
inline constexpr HardKey KeyE{engine::Key::E};
inline constexpr HardKey KeyF{engine::Key::F};
inline constexpr HardKey KeySpace{engine::Key::Space};
inline constexpr HardKey KeyEscape{engine::Key::Escape};
inline constexpr NamedKey escapeByName{"escape"};
// Mouse buttons.
inline constexpr MouseButton MouseLeft{0};
inline constexpr MouseButton MouseRight{1};
}  // namespace inputs

}  // namespace game
