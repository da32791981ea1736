#pragma once
// What plays the sound. The playback state (positions, pauses, ends) lives in AudioSource and is the same
// for every backend; a backend only mirrors it to a device. Voice ids are the backend's; -1 means the
// voice is silent (no device, no free channel) and every call with it does nothing.
#include <memory>

#include "engine/audio/audio_clip.h"

namespace engine::audio_detail {

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* name() const = 0;
    /// Starts `clip` at `offset` seconds with `gain` (0..1), looping when asked.
    virtual int start(const std::shared_ptr<const AudioClip>& clip, double offset, bool loop, float gain) = 0;
    virtual void stop(int voice) = 0;
    virtual void pause(int voice) = 0;
    virtual void resume(int voice) = 0;
    virtual void setGain(int voice, float gain) = 0;
};

class NullBackend final : public Backend {
public:
    const char* name() const override { return "null"; }
    int start(const std::shared_ptr<const AudioClip>&, double, bool, float) override { return -1; }
    void stop(int) override {}
    void pause(int) override {}
    void resume(int) override {}
    void setGain(int, float) override {}
};

/// SDL_mixer on the default device (or SDL's dummy driver when no device opens); nullptr when the
/// mixer cannot be opened at all.
std::unique_ptr<Backend> openSdlBackend();

}  // namespace engine::audio_detail
