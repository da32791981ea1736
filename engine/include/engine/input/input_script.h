#pragma once
// Input scripts for headless runs: one command per line, `TIME VERB ARGS`, TIME in unscaled seconds
// since the start of the run. '#' starts a comment. Verbs:
//   press NAME | hold NAME | release NAME     virtual buttons (press = down for one frame)
//   key NAME | keyhold NAME | keyrelease NAME  hardware keys by name ("e", "space", "escape")
//   axis NAME VALUE                            virtual axis value (stays until changed)
//   touchpad DX DY                             one frame of drag on the "Touchpad" pad
//   mouse BUTTON                               a click of mouse button 0, 1 or 2
//   click ID                                   press a UI button or GUI control by id or label
//   teleport ID X Y Z                          move the object with that scene-file id
//   quit                                       end the run

#include <optional>
#include <string>
#include <vector>

namespace engine {

class Engine;

struct InputCommand {
    double time = 0;
    std::string verb;
    std::vector<std::string> args;
    int line = 0;
};

class InputScript {
public:
    /// Parses `text`; on a bad line returns std::nullopt and sets `error` to "line N: what is wrong".
    static std::optional<InputScript> parse(const std::string& text, std::string* error);
    static std::optional<InputScript> load(const std::string& path, std::string* error);

    /// Applies every command due at `now` (unscaled seconds) to the engine.
    void apply(Engine& e, double now);
    bool done() const { return next_ >= commands_.size(); }
    const std::vector<InputCommand>& commands() const { return commands_; }

private:
    std::vector<InputCommand> commands_;
    std::size_t next_ = 0;
};

}  // namespace engine
