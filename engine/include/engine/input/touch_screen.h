#pragma once
// The on-screen touch controls as input scripts touch them (engine.service<TouchScreen>(), set by the
// render module, which lays the controls out): fingers go down, move and lift at screen points, exactly
// as a phone's touches reach the controls, so a scripted run can be played by touch alone.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace engine {

class TouchScreen {
public:
    /// Implemented by the render module; owned by it.
    virtual ~TouchScreen() = default;
    /// The centre of the control `name` the scene shows now ("stick", "action", "Jump"...), in pixels
    /// from the top-left corner; nullopt when it is not shown.
    virtual std::optional<Vec2> controlCentre(std::string_view name) = 0;
    /// What the control `name` shows now ("Go down" on the action button in a stairwell); "" when the
    /// scene does not show it.
    virtual std::string controlLabel(std::string_view name) = 0;
    /// The stick's radius in pixels (0 when the scene shows no stick).
    virtual float stickRadius() = 0;
    /// A point of the look pad that no control and no UI element covers; nullopt without a pad.
    virtual std::optional<Vec2> padPoint() = 0;
    /// The look-pad value one pixel of drag gives ("Touchpad" units per pixel).
    virtual float lookPerPixel() = 0;
    /// Finger `finger` (0 <= finger; scripts use ids from 100) goes down, moves, lifts at `p` (down
    /// again while down is a move). The controls' state reaches the input layer at once (seen from the
    /// next latch).
    virtual void fingerDown(int finger, Vec2 p) = 0;
    virtual void fingerMove(int finger, Vec2 p) = 0;
    virtual void fingerUp(int finger) = 0;
    /// Lays the controls out for the scene's current list and writes their state (once a frame while a
    /// script touches the screen).
    virtual void refresh() = 0;
};

}  // namespace engine
