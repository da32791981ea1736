#pragma once
// Runs timed routines: keeps each suspended coroutine in a slot, timed waits in a timing wheel of
// 1/1024 s buckets (a heap holds the rare waits beyond its 8 s horizon), and resumes them in the
// frame's routine phase or at its end. Within a frame, waits resume in bucket order, then in the
// order they began.

#include <cstdint>
#include <queue>
#include <vector>

#include "engine/core/routine.h"

namespace engine {

class Engine;

class RoutineScheduler {
public:
    /// `engine` receives the errors routines throw; it must outlive the scheduler.
    explicit RoutineScheduler(Engine* engine) : engine_(engine) {}
    /// Stops every routine still running.
    ~RoutineScheduler();

    /// Takes the routine, runs it up to its first wait, and keeps it until it ends or is stopped.
    RoutineHandle start(Routine r, Behaviour* owner);
    /// Stops a routine (its frame is destroyed; a routine stopping itself ends at its next wait).
    void stop(RoutineHandle h);
    /// Stops every routine `owner` started (the behaviour is disabled or destroyed).
    void stopOwnedBy(Behaviour* owner);
    /// Stops every routine.
    void stopAll();
    /// Whether `h` is still running; false for a default handle or a slot that was reused.
    bool running(RoutineHandle h) const;
    /// Routines running now.
    std::size_t count() const { return live_; }

    /// Resumes routines waiting for the next frame and timed waits due at `now` (scaled seconds).
    void resumeDue(double now);
    /// Resumes routines waiting for the end of the frame.
    void resumeEndOfFrame();

    // Called by the awaitables.
    /// Resumes `slot` at the first resumeDue with now >= the current time + `s` (s <= 0: next frame).
    void waitSeconds(std::uint32_t slot, double s);
    /// Resumes `slot` in the next frame's resumeDue.
    void waitNextFrame(std::uint32_t slot);
    /// Resumes `slot` at this frame's resumeEndOfFrame.
    void waitEndOfFrame(std::uint32_t slot);

private:
    struct Slot {
        Routine::Handle h;
        Behaviour* owner = nullptr;
        std::uint32_t gen = 1;
        bool inUse = false;
        bool resuming = false;
        bool stopRequested = false;
    };
    struct Timed {
        double due;
        std::uint64_t seq;
        std::uint32_t slot, gen;
        bool operator>(const Timed& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };
    static constexpr double kTicksPerSecond = 1024.0;
    static constexpr std::int64_t kWheelSize = 8192;
    static std::int64_t tickOf(double t) { return static_cast<std::int64_t>(t * kTicksPerSecond); }
    void pushTimed(const Timed& t);
    struct Ref {
        std::uint32_t slot, gen;
    };
    void resume(std::uint32_t slot, std::uint32_t gen);
    void finish(std::uint32_t slot);
    Engine* engine_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    // kWheelSize buckets, made by the first timed wait (a run without one never zeroes them).
    std::vector<std::vector<Timed>> wheel_;
    std::int64_t cursor_ = 0;  // every bucket before this tick has been emptied
    std::priority_queue<Timed, std::vector<Timed>, std::greater<Timed>> overflow_;
    std::vector<Timed> bucket_;
    std::vector<Ref> nextFrame_, endOfFrame_, swap_;
    std::uint64_t seq_ = 0;
    double now_ = 0;
    std::size_t live_ = 0;
    bool starting_ = false;  // inside start(): its first run is not a resume
};

}  // namespace engine
