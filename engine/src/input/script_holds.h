#pragma once
// The input-script verbs that hold the script's later lines until they end: `walkto` (walks the player
// along the nav-mesh path by the movement axes and the touch-pad look, or by touch: a finger on the
// on-screen stick and drags on the look pad), `lookat` (turns the view by the look alone), `tap` (a
// finger on an on-screen control for one frame) and `wait` (a trace event). Internal to the input layer.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Engine;
struct InputCommand;

namespace detail {

class ScriptHold {
public:
    virtual ~ScriptHold() = default;
    /// Called before each frame while the hold lasts (first in the frame it starts): sets this frame's
    /// input; true once the hold has ended (its inputs released).
    virtual bool step(Engine& e, double now) = 0;
};

/// True for the verbs that hold.
bool isHoldVerb(const std::string& verb);
/// What is wrong with a holding verb's arguments ("" when they are fine).
std::string checkHoldArgs(const std::string& verb, const std::vector<std::string>& args);
/// With `byTouch`, walks and looks go through the on-screen controls (engine/input/touch_screen.h).
std::unique_ptr<ScriptHold> startHold(Engine& e, const InputCommand& c, bool byTouch);

// Fingers of an input script on the touch screen.
inline constexpr int kStickFinger = 100, kPadFinger = 101, kFirstButtonFinger = 102;
/// Holds the stick's finger at `v` of its radius (x right, y forward), lifts it at (0, 0); false when
/// the scene shows no stick or there is no touch screen.
bool touchStick(Engine& e, Vec2 v);
/// Drags a finger across the look pad so that the "Touchpad" reads `pad` next frame; false without a pad.
bool touchLook(Engine& e, Vec2 pad);

}  // namespace detail
}  // namespace engine
