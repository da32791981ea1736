/*
 * Checks when coroutine routines resume and when their frames are destroyed. A behaviour starts a
 * routine, which runs inside that call up to its first co_await; after that the scheduler resumes
 * it as the World steps frames. The routines record their progress in logs or time lists, which
 * the tests compare with the expected frames at 60 a second. Stopping a routine, switching its
 * object off, an exception or a scene change all end it, seen through the scheduler's count or a
 * local whose destructor leaves a mark.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/routine_scheduler.h"
#include "support/world.h"

using namespace engine;
using testing_support::World;

namespace {
// Writes what happened, with the frame number, into a shared log.
struct Steps : Behaviour {
    std::vector<std::string> log;
    // Gives entries such as "start@1", so a test can check both the order and the frame.
    void note(const std::string& s) { log.push_back(s + "@" + std::to_string(time().frameCount)); }
};

// Lives inside a routine's coroutine frame and counts its own destruction, which shows whether
// that frame was destroyed, and only once.
struct Local {
    int* destroyed;
    ~Local() { ++*destroyed; }
};
}  // namespace

TEST(Routines, RunToTheFirstWaitInsideTheStartingCall) {
    World w;
    auto& b = w.emptyScene().createObject("B").addComponent<Steps>();
    // The behaviour is passed as a parameter, not captured: parameters are kept in the coroutine
    // frame, while captures stay in the lambda object.
    auto r = [](Steps& s) -> Routine {
        s.log.push_back("first");
        co_await nextFrame();
        s.log.push_back("second");
    };
    b.startRoutine(r(b));
    EXPECT_EQ(b.log, std::vector<std::string>{"first"});
    w.frames(1);
    EXPECT_EQ(b.log.size(), 2u);
}

TEST(Routines, WaitKindsResumeInTheirPhase) {
    World w;
    auto& b = w.emptyScene().createObject("B").addComponent<Steps>();
    w.frames(1);  // frame 1
    auto r = [](Steps& s) -> Routine {
        s.note("start");
        co_await seconds(0);  // a zero wait resumes next frame
        s.note("zero");
        co_await endOfFrame();
        s.note("end");
        co_await nextFrame();
        s.note("next");
        co_await seconds(1.0 / 60.0);
        s.note("oneframe");
    };
    b.startRoutine(r(b));
    w.frames(4);
    // The end of the frame comes later in the same frame, so "zero" and "end" both carry 2. A wait
    // of 1/60 second is exactly one frame, from 3 to 4.
    const std::vector<std::string> want{"start@1", "zero@2", "end@2", "next@3", "oneframe@4"};
    EXPECT_EQ(b.log, want);
}

TEST(Routines, WaitsAddUpStepByStepInScaledTime) {
    World w;
    auto& b = w.emptyScene().createObject("B").addComponent<Steps>();
    double at[3] = {0, 0, 0};
    // The captures are reached through the lambda object, so it must live as long as the routine
    // can still resume.
    auto r = [&](Steps&) -> Routine {
        const double t0 = w.engine().time().time;
        co_await seconds(0.1);
        at[0] = w.engine().time().time - t0;
        co_await seconds(1.0);
        at[1] = w.engine().time().time - t0;
        co_await seconds(2.0);
        at[2] = w.engine().time().time - t0;
    };
    b.startRoutine(r(b));
    w.seconds(4);
    // Each wait starts in the frame the previous one ended; at 60 frames a second the sums land on frames.
    EXPECT_NEAR(at[0], 0.1, 1.0 / 60 + 1e-6);
    // Each wait can end up to a frame late and the next one starts from there, so the tolerance
    // grows by a frame per wait.
    EXPECT_NEAR(at[1], 1.1, 2.0 / 60 + 1e-6);
    EXPECT_NEAR(at[2], 3.1, 3.0 / 60 + 1e-6);
}

TEST(Routines, StoppingDestroysTheFrameAndItsLocals) {
    World w;
    auto& b = w.emptyScene().createObject("B").addComponent<Steps>();
    int destroyed = 0;
    auto r = [](int* d) -> Routine {
        Local l{d};
        co_await seconds(100);
    };
    RoutineHandle h = b.startRoutine(r(&destroyed));
    EXPECT_TRUE(w.engine().routines().running(h));
    b.stopRoutine(h);
    // Checked without stepping a frame: stopping destroys the waiting routine at once.
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(w.engine().routines().running(h));
    b.stopRoutine(h);  // a stale handle is ignored
}

TEST(Routines, ARoutineThatSwitchesItsOwnObjectOffEndsSafely) {
    World w;
    auto& b = w.emptyScene().createObject("B").addComponent<Steps>();
    int destroyed = 0;
    auto r = [](Steps& s, int* d) -> Routine {
        Local l{d};
        co_await nextFrame();
        // A running coroutine must not be destroyed, so the stop can take effect only once this
        // step reaches its next co_await.
        s.gameObject().setActive(false);  // stops this very routine
        s.log.push_back("after");         // the current step still finishes
        co_await nextFrame();
        s.log.push_back("never");
    };
    b.startRoutine(r(b, &destroyed));
    w.frames(3);
    EXPECT_EQ(b.log, std::vector<std::string>{"after"});
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(w.engine().routines().count(), 0u);
}

TEST(Routines, AnExceptionEndsTheRoutineAndIsLogged) {
    World w;
    auto& b = w.emptyScene().createObject("B").addComponent<Steps>();
    auto r = []() -> Routine {
        // Waits first, so that the exception comes out while the scheduler resumes the routine and
        // not inside startRoutine.
        co_await nextFrame();
        throw MissingReference("gone");
    };
    b.startRoutine(r());
    w.frames(2);
    EXPECT_EQ(w.engine().routines().count(), 0u);
    EXPECT_TRUE(w.logged("gone"));
}

TEST(Routines, ManyRoutinesResumeInDueOrderAndSceneUnloadEndsThem) {
    World w;
    auto& b = w.emptyScene().createObject("B").addComponent<Steps>();
    std::vector<int> order;
    auto r = [&](int i, double wait) -> Routine {
        co_await seconds(wait);
        order.push_back(i);
        co_await seconds(100);
    };
    // The first routine waits 0.50 seconds and the last 0.01, so they resume in the reverse of
    // their starting order. The waits lie closer together than one frame, so the order by due time
    // must also hold among routines resumed in the same frame.
    for (int i = 0; i < 50; ++i) b.startRoutine(r(i, (50 - i) * 0.01));
    w.seconds(1);
    ASSERT_EQ(order.size(), 50u);
    EXPECT_TRUE(std::is_sorted(order.rbegin(), order.rend()));
    // All 50 are now in their second, 100-second wait, which only the scene change cuts short.
    EXPECT_EQ(w.engine().routines().count(), 50u);
    w.emptyScene("next");
    EXPECT_EQ(w.engine().routines().count(), 0u);
}

TEST(Routines, LongWaitsBeyondTheWheelResumeOnTime) {
    World w;
    auto& b = w.emptyScene().createObject("B").addComponent<Steps>();
    std::vector<double> at;
    auto r = [&](double wait) -> Routine {
        const double t0 = w.engine().time().time;
        co_await seconds(wait);
        at.push_back(w.engine().time().time - t0);
    };
    // Started with the longest wait first, while the list fills as waits end, so at[0] belongs to
    // 0.001 and at[2] to 20.
    for (double wait : {20.0, 8.5, 0.001}) b.startRoutine(r(wait));
    w.seconds(21);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_NEAR(at[0], 1.0 / 60, 1e-6) << "a wait shorter than a frame resumes next frame";
    EXPECT_NEAR(at[1], 8.5, 1.0 / 60 + 1e-6);
    EXPECT_NEAR(at[2], 20.0, 1.0 / 60 + 1e-6);
}
