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
    std::uint32_t slot = UINT32_MAX;
    std::uint32_t gen = 0;
    bool valid() const { return slot != UINT32_MAX; }
};

/// The return type of a routine function. Move-only; hand it to Behaviour::startRoutine.
class Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        std::uint32_t slot = UINT32_MAX;
        std::exception_ptr error;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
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
    double s;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
/// Resume after the next frame's updates.
struct WaitNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
/// Resume at the end of the current frame.
struct WaitEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

inline WaitSeconds seconds(double s) {
    return WaitSeconds{s};
}
inline WaitNextFrame nextFrame() {
    return {};
}
inline WaitEndOfFrame endOfFrame() {
    return {};
}

}  // namespace engine
