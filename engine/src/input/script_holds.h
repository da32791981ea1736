#pragma once
// The input-script verbs that hold the script's later lines until they end: `walkto` (walks the player
// along the nav-mesh path by the movement axes and the touch-pad look), `lookat` (turns the view by the
// look alone) and `wait` (a trace event). Internal to the input layer.

#include <memory>
#include <string>
#include <vector>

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
std::unique_ptr<ScriptHold> startHold(Engine& e, const InputCommand& c);

}  // namespace detail
}  // namespace engine
