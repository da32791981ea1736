#pragma once
// Input scripts for headless runs: one command per line, `TIME VERB ARGS`, TIME in unscaled seconds
// since the start of the run, or `+S`: S seconds after the line before it ran (after a holding verb,
// after it ended). '#' starts a comment. Lines run in time order; `walkto`, `lookat` and `wait` hold
// every line after them in the file until they end (a held line whose time has passed runs at once).
// Verbs:
//   press NAME | hold NAME | release NAME     virtual buttons (press = down for one frame)
//   key NAME | keyhold NAME | keyrelease NAME  hardware keys by name ("e", "space", "escape")
//   axis NAME VALUE                            virtual axis value (stays until changed)
//   touchpad DX DY                             one frame of drag on the "Touchpad" pad
//   mouse BUTTON                               a click of mouse button 0, 1 or 2
//   click ID                                   press a UI button or GUI control by id or label
//   teleport ID X Y Z                          move the object with that scene-file id
//   walkto TARGET [RADIUS]                     walk the player (tag "Player") by the movement axes and the
//                                              touch-pad look along the nav-mesh path to within RADIUS
//                                              (0.6) of TARGET (an id or X Y Z): "walk.arrive", or
//                                              "walk.stuck" after 3 s without getting nearer
//   lookat TARGET                              turn the view by the touch pad to face TARGET
//   tap CONTROL                                a finger on the on-screen control ("action", "Jump",
//                                              "Menu"...) for one frame (holds the next line a frame)
//   touchhold CONTROL | touchrelease CONTROL   a finger kept on the on-screen control, lifted
//   stick X Y                                  a finger held on the on-screen stick at X Y of its radius
//                                              (x right, y forward); `stick 0 0` lifts it
//   swipe DX DY                                one frame of finger drag on the look pad, in pixels (y up)
//   touchonly                                  from here the script plays by touch alone: walkto and
//                                              lookat steer by fingers on the stick and the look pad, and
//                                              the verbs a finger cannot make (press, key, axis, touchpad,
//                                              mouse, click, teleport...) are refused with an error line
//   wait EVENT [FIELD=VALUE]... [timeout=S]    until a trace event matches (60 s, then an error line)
//   quit                                       end the run

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Engine;
namespace detail {
class ScriptHold;
}

struct InputCommand {
    /// Unscaled seconds since the start of the run (or after the line before, when `relative`).
    double time = 0;
    /// TIME was `+S`: `time` seconds after the line before it ran.
    bool relative = false;
    /// The command word ("press", "walkto"...).
    std::string verb;
    /// The words after the verb, as written.
    std::vector<std::string> args;
    /// 1-based line in the script, for error messages.
    int line = 0;
};

class InputScript {
public:
    /// An empty script, done at once.
    InputScript();
    /// Frees the commands and a hold still under way.
    ~InputScript();
    /// Scripts move (the hold state is owned); they are not copied.
    InputScript(InputScript&&) noexcept;
    /// Move assignment.
    InputScript& operator=(InputScript&&) noexcept;

    /// Parses `text`; on a bad line returns std::nullopt and sets `error` to "line N: what is wrong".
    static std::optional<InputScript> parse(const std::string& text, std::string* error);
    /// Reads `path` through the asset layer and parses it; errors are prefixed with the path.
    static std::optional<InputScript> load(const std::string& path, std::string* error);

    /// Applies every command due at `now` (unscaled seconds) to the engine.
    void apply(Engine& e, double now);
    /// True when every command ran and no hold is under way.
    bool done() const { return next_ >= commands_.size() && !hold_; }
    /// In the order they run.
    const std::vector<InputCommand>& commands() const { return commands_; }

private:
    void applyInstant(Engine& e, const InputCommand& c);
    void touchControl(Engine& e, const InputCommand& c);
    std::vector<InputCommand> commands_;
    std::size_t next_ = 0;
    /// When the last line ran (or its hold ended): the origin of a `+S` time.
    double lastRan_ = 0;
    std::unique_ptr<detail::ScriptHold> hold_;
    /// `touchonly` ran: walks and looks by touch, the other verbs refused.
    bool touchOnly_ = false;
    /// A touch verb ran: the controls are refreshed before each frame.
    bool touched_ = false;
    /// The controls `touchhold` keeps a finger on, by finger (an empty name is a free finger).
    std::vector<std::string> heldControls_;
};

}  // namespace engine
