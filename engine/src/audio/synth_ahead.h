#pragma once
// Synthesised clips made ahead on a worker thread: a scene's clips are queued when it loads, so the frame
// that first plays one finds it made instead of synthesising it (an 8 s clip costs some 5 ms).
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine::audio_detail {

class SynthAhead {
public:
    SynthAhead() = default;
    /// Stops the worker: it finishes the clip it is making and leaves the rest.
    ~SynthAhead();
    SynthAhead(const SynthAhead&) = delete;
    SynthAhead& operator=(const SynthAhead&) = delete;

    /// Queues `clips` (name, parameters) for the worker, which starts on the first call: after what is
    /// queued, or with `first` before it, in the order given (a name queued already and not started moves
    /// there). A name queued already keeps its parameters.
    void queue(const std::vector<std::pair<std::string, SynthParams>>& clips, bool first = false);
    /// The clip `name` if it was queued: the worker's (waited for when it is making it right now), or made
    /// here when the worker has not come to it yet; nullptr for a name not queued. Each name is taken once.
    std::shared_ptr<const AudioClip> take(std::string_view name);
    /// Drops `name` from the queue (its parameters were replaced); a clip being made is thrown away.
    void forget(std::string_view name);
    /// Seconds the callers of take() spent waiting for the worker, summed.
    double waitedSeconds() const;
    /// Clips the worker made so far.
    int madeByWorker() const;
    /// Their names, in the order made.
    std::vector<std::string> madeNames() const;

private:
    struct Job {
        std::string name;
        SynthParams params;
        enum class State { Queued, Making, Done } state = State::Queued;
        std::shared_ptr<const AudioClip> clip;
    };
    void run();
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::shared_ptr<Job>> todo_;                            // for the worker, in order
    std::map<std::string, std::shared_ptr<Job>, std::less<>> byName_;  // not taken yet
    bool stop_ = false;
    double waited_ = 0;
    std::vector<std::string> madeNames_;
    std::thread worker_;
};

}  // namespace engine::audio_detail
