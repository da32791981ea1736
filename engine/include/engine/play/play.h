#pragma once
// The play loop: the runtime's frames in a window (engine/render/display.h) at the target frame rate.
// It sits above the runtime, which sits above every module; the app and the window tests call it.

#include <string>

#include "engine/render/display.h"

namespace engine {
class Runtime;

struct PlayOptions {
    /// Scene to start ("" = the first of the build list).
    std::string scene;
    /// The window's size, mode and controls.
    render::DisplayOptions display;
    /// Save a screenshot to this file at `screenshotAt` seconds of game time, then quit ("" = none).
    std::string screenshot;
    /// Game seconds, rounded up to whole 1/60 s frames (at least one frame).
    double screenshotAt = 0;
    /// Frame time (CPU and GPU), draw calls and triangles in a corner overlay and once a second in the log.
    bool stats = false;
    /// An input script played over the window's own input, by the seconds of frames run ("" = none): a
    /// screenshot of a moment in a level.
    std::string inputPath;
};

/// The game in a window at the target frame rate until it quits or the window closes; returns the exit
/// code (0 ok, 1 the screenshot failed, 2 no scene to start, 3 no font can be used: the reason is logged,
/// written to stderr and, in a visible window, shown in a message box). Without a display it says so in one
/// line and runs headless, or, for a screenshot, draws offscreen. Frames are a fixed 1/60 s while a
/// screenshot is pending, so the picture repeats exactly.
int play(Runtime& rt, const PlayOptions& o);

}  // namespace engine
