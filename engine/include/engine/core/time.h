#pragma once
// The engine's clock. Scaled values stop when the time scale is 0; unscaled values never do.

#include <cstdint>

namespace engine {

struct Time {
    /// Scaled seconds of the current frame (dt × timeScale).
    float deltaTime = 0;
    /// Real seconds of the current frame.
    float unscaledDeltaTime = 0;
    /// Scaled seconds since the engine started (the clock of waits and delayed destruction).
    double time = 0;
    /// Real seconds since the engine started.
    double unscaledTime = 0;
    /// Seconds of one physics step (1/60 by default).
    float fixedDeltaTime = 1.f / 60.f;
    /// At most this many physics steps in one frame (a slow frame drops the rest of the backlog).
    int maxStepsPerFrame = 8;
    /// Scaled seconds since the current scene was loaded.
    double timeSinceLevelLoad = 0;
    /// Frames run since the engine started.
    std::int64_t frameCount = 0;
    /// The frame rate the window loop aims for.
    int targetFrameRate = 60;

    /// The global time scale; survives scene switches. Set it with Engine::setTimeScale.
    float timeScale() const { return timeScale_; }

private:
    friend class Engine;
    float timeScale_ = 1;
};

}  // namespace engine
