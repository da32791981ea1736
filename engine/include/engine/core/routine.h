#pragma once
// Timed routines: C++20 coroutines owned by a behaviour and resumed by the engine after the frame's
// updates. A routine runs up to its first wait inside the call that starts it.
//
//   Routine Door::open() {
//       co_await seconds(0.1f);   // scaled seconds: frozen while the time scale is 0
//       co_await nextFrame();     // resumes after the next frame's updates
//       co_await endOfFrame();    // resumes at the end of this frame
//   }

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

class Behaviour;
class RoutineScheduler;

/// Identifies a running routine; stale handles are ignored.
struct RoutineHandle {
    /// The scheduler's slot (UINT32_MAX = no routine).
    std::uint32_t slot = UINT32_MAX;
    /// The slot's generation when the routine started; a reused slot has a newer one.
    std::uint32_t gen = 0;
    /// Whether this handle ever named a routine (it may have finished since).
    bool valid() const { return slot != UINT32_MAX; }
};

/// The return type of a routine function. Move-only; hand it to Behaviour::startRoutine.
class Routine {
public:
    /// The coroutine protocol's state of one routine (the compiler and the scheduler use it).
    struct promise_type {
        /// The scheduler that resumes it (set when it starts).
        RoutineScheduler* scheduler = nullptr;
        /// Its slot in the scheduler.
        std::uint32_t slot = UINT32_MAX;
        /// An exception the routine let out; the scheduler logs it and ends the routine.
        std::exception_ptr error;
        /// The Routine the routine function returns.
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        /// Suspended at creation: startRoutine runs it up to its first wait.
        std::suspend_always initial_suspend() noexcept { return {}; }
        /// Suspended at its end, so the scheduler frees the frame.
        std::suspend_always final_suspend() noexcept { return {}; }
        /// Routines return nothing.
        void return_void() {}
        /// Keeps the exception for the scheduler to log.
        void unhandled_exception() { error = std::current_exception(); }
    };
    /// The coroutine frame's handle.
    using Handle = std::coroutine_handle<promise_type>;

    /// An empty routine (starting it does nothing).
    Routine() = default;
    /// Owns the coroutine frame `h`.
    explicit Routine(Handle h) : h_(h) {}
    /// Takes the frame from `o`, which becomes empty.
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    /// Destroys its own frame (if any) and takes `o`'s.
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    /// Destroys a frame never handed to the scheduler.
    ~Routine() {
        if (h_) h_.destroy();
    }
    /// Gives up ownership of the coroutine frame (the scheduler's path).
    Handle release() { return std::exchange(h_, {}); }

private:
    Handle h_;
};

/// Wait `s` scaled seconds (a wait of 0 or less resumes on the next frame).
struct WaitSeconds {
    /// Scaled seconds from now; 0 or less waits one frame.
    double s;
    /// Never ready: every wait suspends, at least until the next frame.
    bool await_ready() const noexcept { return false; }
    /// Files the routine with its scheduler to resume after `s` scaled seconds.
    void await_suspend(Routine::Handle h) const;
    /// Nothing to hand back.
    void await_resume() const noexcept {}
};
/// Resume after the next frame's updates.
struct WaitNextFrame {
    /// Never ready.
    bool await_ready() const noexcept { return false; }
    /// Files the routine to resume after the next frame's updates.
    void await_suspend(Routine::Handle h) const;
    /// Nothing to hand back.
    void await_resume() const noexcept {}
};
/// Resume at the end of the current frame.
struct WaitEndOfFrame {
    /// Never ready.
    bool await_ready() const noexcept { return false; }
    /// Files the routine to resume at this frame's end (before destructions and the scene switch).
    void await_suspend(Routine::Handle h) const;
    /// Nothing to hand back.
    void await_resume() const noexcept {}
};

/// `co_await seconds(s)`: waits `s` scaled seconds (frozen while the time scale is 0).
inline WaitSeconds seconds(double s) {
    return WaitSeconds{s};
}
/// `co_await nextFrame()`: resumes after the next frame's updates.
inline WaitNextFrame nextFrame() {
    return {};
}
/// `co_await endOfFrame()`: resumes at the end of the current frame.
inline WaitEndOfFrame endOfFrame() {
    return {};
}

}  // namespace engine
