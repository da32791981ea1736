// The order and timing of one frame, which the behaviours rely on.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/routine_scheduler.h"
#include "probes.h"
#include "support/world.h"

using namespace engine;
using testing_support::World;

namespace {
std::string fixtures() {
    return testing_support::sourceDir() + "/tests/engine/core/fixtures";
}

World fixtureWorld() {
    return World({.scenesDir = fixtures(), .registerTypes = probes::registerProbes});
}

// Gives the position of the first matching call, or -1 if it was not made. As -1 sorts below each
// real position, an order check on a missing call could pass by accident, so the tests rule it out
// where it matters.
std::ptrdiff_t indexOf(const std::string& call) {
    auto& c = probes::calls();
    auto it = std::find(c.begin(), c.end(), call);
    return it == c.end() ? -1 : it - c.begin();
}

// Raises a flag from a routine; its update reports the frame the flag was first seen.
class FlagRaiser : public Behaviour {
public:
    bool reached = false;
    // -1 means "not yet" in both; frame counts at or above zero are real results.
    std::int64_t raisedFrame = -1, seenFrame = -1;
    void start() override { startRoutine(run()); }
    Routine run() {
        co_await seconds(0.1);
        reached = true;
        raisedFrame = time().frameCount;
    }
    void update() override {
        // The seenFrame test keeps the first sighting: without it each later update would
        // overwrite the frame number.
        if (reached && seenFrame < 0) seenFrame = time().frameCount;
    }
};

// Requests a scene and keeps working in the same handler.
class Switcher : public Behaviour {
public:
    // An empty `second` means a single request. `shown` must be set before the first frame, since
    // update goes through it.
    std::string first = "other", second;
    Ref<GameObject> shown;
    bool done = false;
    void update() override {
        if (done) return;
        // Set before the requests, so later frames do not ask for the switch again.
        done = true;
        scenes().loadScene(first);
        if (!second.empty()) scenes().loadScene(second);
        shown->setActive(true);  // still runs after the request
    }
};

class Thrower : public Behaviour {
public:
    void update() override { throw std::runtime_error("broken step"); }
};
}  // namespace

TEST(FrameContract, AwakeOfEveryObjectBeforeAnyStartAndInactiveObjectsWait) {
    probes::calls().clear();
    World w = fixtureWorld();
    ASSERT_TRUE(w.load("order"));
    EXPECT_EQ(indexOf("a.start"), -1) << "start waits for the first frame";
    w.frames(1);
    const auto lastAwake = std::max({indexOf("a.awake"), indexOf("b.awake"), indexOf("c.awake")});
    // The minimum is -1 if even one start is missing, so the check for at least 0 below proves
    // that all three ran before their order is compared.
    const auto firstStart = std::min({indexOf("a.start"), indexOf("b.start"), indexOf("c.start")});
    ASSERT_GE(firstStart, 0);
    EXPECT_LT(lastAwake, firstStart);
    EXPECT_LT(indexOf("a.awake"), indexOf("a.onEnable"));
    EXPECT_EQ(indexOf("off.awake"), -1) << "an inactive object is not woken";
    // setActive runs awake inside the call, with no frame between; start still waits for the next
    // frame, as the two checks on off.start show.
    w.scene().findByFileId("off")->setActive(true);
    EXPECT_GE(indexOf("off.awake"), 0) << "switching on wakes it at once";
    EXPECT_EQ(indexOf("off.start"), -1);
    w.frames(1);
    EXPECT_GE(indexOf("off.start"), 0);
}

TEST(FrameContract, StartRunsBeforeTheFirstUpdate) {
    World w = fixtureWorld();
    ASSERT_TRUE(w.load("order"));
    auto* a = w.scene().findByFileId("a")->getComponent<probes::Probe>();
    EXPECT_EQ(a->updates, 0);
    // One frame is enough for both: start and the first update fall in the same frame, so the
    // count goes from 0 to 1.
    w.frames(1);
    EXPECT_TRUE(a->started);
    EXPECT_EQ(a->updates, 1);
}

TEST(FrameContract, AFlagRaisedByARoutineIsSeenByUpdateOneFrameLater) {
    World w;
    Scene& s = w.emptyScene();
    auto& f = s.createObject("Seq").addComponent<FlagRaiser>();
    // Half a second is 30 frames at 60 a second. The flag goes up in frame 7, after that frame's
    // update has run, and update reports it in frame 8.
    w.seconds(0.5);
    ASSERT_GT(f.raisedFrame, 0);
    EXPECT_EQ(f.seenFrame, f.raisedFrame + 1);
    // 0.1 s after the routine began in the first frame's start: the sixth frame after it.
    EXPECT_EQ(f.raisedFrame, 1 + 6);
}

TEST(FrameContract, SceneSwitchHappensAtTheEndOfTheFrameAndTheLastRequestWins) {
    struct Row {
        std::string first, second, expected;
    };
    for (const Row& r :
         {Row{"other", "", "other"}, Row{"other", "refs", "refs"}, Row{"nowhere", "", "order"}}) {
        SCOPED_TRACE(r.first + " then " + r.second);
        World w = fixtureWorld();
        ASSERT_TRUE(w.load("order"));
        Scene& s = w.scene();
        GameObject& flag = s.createObject("Shown");
        // Switched off first, so that the handler's setActive(true) is a real change and leaves an
        // object.active event.
        flag.setActive(false);
        auto& sw = s.createObject("Switch").addComponent<Switcher>();
        sw.first = r.first;
        sw.second = r.second;
        sw.shown = &flag;
        bool seenActive = false;
        // Set only after the setup above, so the event from switching the flag off is not mistaken
        // for the handler's.
        w.engine().trace().setSink([&](const std::string& line) {
            if (line.find("\"ev\":\"object.active\"") != std::string::npos) seenActive = true;
        });
        w.frames(1);
        EXPECT_TRUE(seenActive) << "the handler went on after asking for the switch";
        // The scene is asked for afresh: `s`, `flag` and `sw` belong to the scene that was current
        // before the switch. In the third row the unknown name leaves "order" in place.
        EXPECT_EQ(w.scene().name(), r.expected);
    }
}

TEST(FrameContract, UnknownSceneIsLoggedAndTheCurrentSceneStays) {
    World w = fixtureWorld();
    ASSERT_TRUE(w.load("order"));
    w.engine().scenes().loadScene("Nowhere");
    // An index out of range is refused like an unknown name. Both requests come before the same
    // frame, yet each gives its own error, so the count is 2.
    w.engine().scenes().loadScene(99);
    w.frames(1);
    EXPECT_EQ(w.scene().name(), "order");
    EXPECT_EQ(w.errors(), 2);
    EXPECT_TRUE(w.logged("Nowhere"));
}

TEST(FrameContract, AnExceptionInAHookIsLoggedOnceAndOtherBehavioursGoOn) {
    World w;
    Scene& s = w.emptyScene();
    s.createObject("Broken").addComponent<Thrower>();
    auto& p = s.createObject("Fine").addComponent<probes::Probe>();
    // The hook throws in all 30 frames, but one error is logged, and the other behaviour still
    // gets its 30 updates.
    w.frames(30);
    EXPECT_EQ(p.updates, 30);
    EXPECT_EQ(w.errors(), 1) << "the same fault every frame is rate-limited";
    EXPECT_TRUE(w.logged("broken step"));
    EXPECT_TRUE(w.logged("Broken"));
}

// Both runs share one process. If the memory of reported faults outlived its World, run 1 would
// count 0 errors.
TEST(FrameContract, EachRunReportsItsFirstFaultEvenIfAnEarlierRunHadTheSame) {
    for (int run = 0; run < 2; ++run) {
        World w;
        w.emptyScene().createObject("Broken").addComponent<Thrower>();
        w.frames(5);
        EXPECT_EQ(w.errors(), 1) << "run " << run;
    }
}

TEST(FrameContract, MissingReferenceStopsTheHandlerForThisFrameOnly) {
    struct UsesRef : Behaviour {
        Ref<GameObject> target;
        int reached = 0;
        void update() override {
            // With no target set, this line ends the handler, so the counter below it stays at 0
            // for three frames.
            target->setActive(false);
            ++reached;
        }
    };
    World w;
    Scene& s = w.emptyScene();
    auto& u = s.createObject("U").addComponent<UsesRef>();
    w.frames(3);
    EXPECT_EQ(u.reached, 0);
    u.target = &s.createObject("T");
    w.frames(1);
    EXPECT_EQ(u.reached, 1) << "the step is tried again and succeeds once the reference is there";
}

TEST(FrameContract, TimeScaleZeroStopsFixedStepsAndWaitsButNotUpdates) {
    World w;
    Scene& s = w.emptyScene();
    auto& p = s.createObject("P").addComponent<probes::Probe>();
    auto& f = s.createObject("F").addComponent<FlagRaiser>();
    // Two frames let start run and leave the routine in the middle of its 0.1 s wait, so the pause
    // below has something to hold up.
    w.frames(2);
    const int fixedBefore = p.fixedUpdates, updatesBefore = p.updates;
    w.engine().setTimeScale(0);
    // World seconds go by unscaled frames: 60 updates happen while scaled time stands still.
    w.seconds(1);
    EXPECT_EQ(p.fixedUpdates, fixedBefore);
    EXPECT_EQ(p.updates, updatesBefore + 60);
    EXPECT_FALSE(f.reached);
    EXPECT_EQ(w.events("time.scale").size(), 1u);
    w.engine().setTimeScale(1);
    // 12 frames, more than the roughly five that the wait still needs.
    w.seconds(0.2);
    EXPECT_TRUE(f.reached);
}

TEST(FrameContract, FixedStepsFollowScaledTime) {
    struct Row {
        float dt, scale;
        int frames, steps;
    };
    // Expected steps are frames * dt * scale * 60: 60 frames of 1/60 s at half scale are 0.5 s of
    // game time, hence 30 steps.
    for (const Row& r : {Row{1 / 60.f, 1, 60, 60}, Row{1 / 30.f, 1, 30, 60}, Row{1 / 60.f, 0.5f, 60, 30}}) {
        SCOPED_TRACE(testing::Message() << "dt " << r.dt << " scale " << r.scale);
        World w;
        Scene& s = w.emptyScene();
        auto& p = s.createObject("P").addComponent<probes::Probe>();
        w.engine().setTimeScale(r.scale);
        w.frames(1);  // start
        const int before = p.fixedUpdates;
        // Calls the runtime directly so that each row can choose its own frame length.
        for (int i = 0; i < r.frames; ++i) w.runtime().frame(r.dt);
        // One step of slack, because rounding in the summed frame times can move a step across the
        // edge of the measured span.
        EXPECT_NEAR(p.fixedUpdates - before, r.steps, 1);
    }
}

TEST(FrameContract, GuiRunsTwicePerFrameAndOnlyForBehavioursThatDrawIt) {
    World w;
    Scene& s = w.emptyScene();
    auto& p = s.createObject("P").addComponent<probes::Probe>();
    s.createObject("Q").addComponent<probes::Quiet>();
    w.frames(5);
    EXPECT_EQ(p.guiCalls, 10);
    EXPECT_EQ(s.hookList(0).size(), 1u) << "a behaviour without update is not visited each frame";
}

TEST(FrameContract, DeactivatingStopsRoutinesButDisablingOnlyStopsHooks) {
    World w;
    Scene& s = w.emptyScene();
    auto& f = s.createObject("F").addComponent<FlagRaiser>();
    // start must run while the behaviour is enabled, or there would be no routine to outlive the
    // disabling.
    w.frames(1);
    f.setEnabled(false);
    w.seconds(0.3);
    EXPECT_TRUE(f.reached) << "a disabled behaviour's routine still runs";
    EXPECT_EQ(f.seenFrame, -1) << "but its update does not";

    auto& g = s.createObject("G").addComponent<FlagRaiser>();
    w.frames(1);
    g.gameObject().setActive(false);
    // Checked with no frame between, so the routine is dropped inside setActive. The first
    // object's routine has already finished and does not add to the count.
    EXPECT_EQ(w.engine().routines().count(), 0u);
    w.seconds(0.3);
    EXPECT_FALSE(g.reached);
}

TEST(FrameContract, DisablingAndDestroyingCallTheirHooksInOrder) {
    // The call log is shared by the tests in this process, so it is emptied before use.
    probes::calls().clear();
    World w;
    Scene& s = w.emptyScene();
    GameObject& o = s.createObject("O");
    // The label is given after addComponent returns. awake and the first onEnable come before
    // that, so the expected list begins with o.start.
    o.addComponent<probes::Probe>().label = "o";
    w.frames(1);
    o.setActive(false);
    o.setActive(true);
    s.destroy(o);
    w.frames(1);
    std::vector<std::string> got;
    for (auto& c : probes::calls())
        if (c.rfind("o.", 0) == 0) got.push_back(c);
    // The first onDisable and onEnable come from the two setActive calls; the last pair comes from
    // destroy, which disables an active object before destroying it.
    const std::vector<std::string> want{"o.start", "o.onDisable", "o.onEnable", "o.onDisable", "o.onDestroy"};
    EXPECT_EQ(got, want);
}
