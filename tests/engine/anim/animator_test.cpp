// State-machine animators: parameters, transitions (conditions, exit times, any state, durations), jumps
// by name, the events of state clips, the trace, and broken controller files.
#include <gtest/gtest.h>

#include <fstream>

#include "anim_probes.h"
#include "engine/anim/module.h"
#include "engine/audio/module.h"
#include "engine/core/scene.h"
#include "support/world.h"

using namespace engine;
using testing_support::World;

namespace {

// Loads the shared scene and keeps a pointer to its monster's animator. The scene owns the
// animator, so the pointer holds only while this scene stays loaded.
struct Fixture {
    World w{{.scenesDir = testing_support::sourceDir() + "/tests/engine/anim/fixtures",
             .registerTypes = anim_probes::registerProbes}};
    Animator* a = nullptr;
    Fixture() {
        EXPECT_TRUE(w.load("clips_scene"));
        a = w.scene().find("Monster")->getComponent<Animator>();
    }
    const std::string& state() const { return a->currentStateName(); }
};

int count(const std::vector<std::string>& lines, const std::string& part) {
    int n = 0;
    for (auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
}

TEST(Animator, BoolsMoveBetweenStatesInTheFrameTheyAreSet) {
    Fixture f;
    EXPECT_EQ(f.state(), "idle");
    f.a->setBool("run", true);
    EXPECT_EQ(f.state(), "idle");  // transitions are taken in the animation phase
    f.w.frames(1);
    EXPECT_EQ(f.state(), "run");
    EXPECT_TRUE(f.a->getBool("run"));
    f.a->setBool("run", false);
    f.w.frames(1);
    EXPECT_EQ(f.state(), "idle");
}

TEST(Animator, AnyStateTransitionHoldsItsStateWithoutReenteringIt) {
    Fixture f;
    f.a->setBool("run", true);
    f.w.frames(1);
    // The jump-scare monster's switch: "run" off, then "dis" on, in one frame.
    f.a->setBool("run", false);
    f.a->setBool("dis", true);
    f.w.frames(1);
    EXPECT_EQ(f.state(), "dissapear");
    // "dis" is still set during these frames, so the condition of the any-state transition stays
    // true. Taking it again would restart the clip and trace the state a second time.
    f.w.frames(90);
    EXPECT_EQ(f.state(), "dissapear");
    EXPECT_EQ(count(f.w.events("animator.state"), "\"state\":\"dissapear\""), 1);
    EXPECT_NEAR(f.a->transform().localScale().y, 0.f, 1e-4);  // the state's clip ran to its end
    // With the condition gone, only the exit time could hold the state back. The clip has already
    // run past its end, so a single frame is enough to leave.
    f.a->setBool("dis", false);
    f.w.frames(1);
    EXPECT_EQ(f.state(), "idle");  // exit time 1 had passed
}

TEST(Animator, ExitTimeWaitsForTheStatesEnd) {
    Fixture f;
    f.a->setBool("dis", true);
    f.w.frames(1);
    f.a->setBool("dis", false);
    // The condition to leave already holds, but the state is only about half a second old. The 32
    // frames that follow take it past one second and so past its exit time.
    f.w.frames(30);
    EXPECT_EQ(f.state(), "dissapear");
    f.w.frames(32);
    EXPECT_EQ(f.state(), "idle");
}

TEST(Animator, TriggersAreConsumedByTheTransitionThatUsesThem) {
    Fixture f;
    f.a->setTrigger("hit");
    // The trigger is used up in the frame that takes the transition. If it stayed set, the
    // any-state transition could fire again and "hurt" would not reach its exit time.
    f.w.frames(1);
    EXPECT_EQ(f.state(), "hurt");
    f.w.frames(30);
    EXPECT_EQ(f.state(), "hurt");  // consumed: the any-state transition does not fire again
    f.w.frames(32);
    EXPECT_EQ(f.state(), "idle");  // an empty state lasts 1 s for its exit time
    EXPECT_EQ(count(f.w.events("animator.set"), "\"param\":\"hit\""), 2);  // set, then consumed
}

TEST(Animator, NumberConditionsAndTransitionDurations) {
    Fixture f;
    f.a->setBool("run", true);
    f.w.frames(1);
    // This transition has a duration: it begins in the next frame and is over 15 frames, or 0.25
    // s, later. Only then does the current state's name change.
    f.a->setFloat("speed", 0.8f);
    f.w.frames(1);
    EXPECT_TRUE(f.a->inTransition());
    EXPECT_EQ(f.state(), "run");  // the source stays current while the move lasts
    f.w.frames(15);
    EXPECT_FALSE(f.a->inTransition());
    EXPECT_EQ(f.state(), "fast");
    EXPECT_FLOAT_EQ(f.a->getFloat("speed"), 0.8f);

    // A second world, so the integer condition is tested from the idle state with untouched
    // parameters.
    Fixture g;
    EXPECT_EQ(g.a->getInteger("stage"), 1);  // the controller's default
    // A value of 2 does not meet the condition and 3 does, so the step into "late" is pinned
    // between these two.
    g.a->setInteger("stage", 2);
    g.w.frames(1);
    EXPECT_EQ(g.state(), "idle");
    g.a->setInteger("stage", 3);
    g.w.frames(1);
    EXPECT_EQ(g.state(), "late");
}

TEST(Animator, PlayJumpsToAStateAndDoesNotRestartTheCurrentOne) {
    Fixture f;
    f.a->play("late");
    // Unlike a parameter, a jump by name takes effect within the call, before any frame runs.
    EXPECT_EQ(f.state(), "late");
    f.w.frames(31);
    const float t = f.a->normalizedTime();
    EXPECT_NEAR(t, 0.5f, 1e-3);
    // Naming the current state without a time changes nothing, so the normalized time stays at
    // about 0.5. Passing a time, as in the next call, does move it, here back to the start.
    f.a->play("late");
    EXPECT_FLOAT_EQ(f.a->normalizedTime(), t);
    f.a->play("late", 0.f);
    EXPECT_FLOAT_EQ(f.a->normalizedTime(), 0.f);
    // The same jump reached by operation name with a string value, the way a scene binding calls
    // it.
    f.w.engine().registry()->sendMessage(f.a->gameObject(), "Play", Value::string("hurt"));  // a binding
    EXPECT_EQ(f.state(), "hurt");
    f.a->play("late");
    // An unknown name is logged and leaves the current state as it was.
    f.a->play("nowhere");
    EXPECT_EQ(f.state(), "late");
    EXPECT_TRUE(f.w.logged("no state 'nowhere'"));
}

TEST(Animator, StateClipsFireTheirEventsOnTheAnimatorsObject) {
    Fixture f;
    auto* probe = f.a->gameObject().getComponent<anim_probes::Probe>();
    f.a->setBool("run", true);
    // The step events fall at 0.5, 1.5 and 2.5 s, and the last frame lands on 2.5 s, so three are
    // recorded.
    f.w.frames(1 + 150);  // 2.5 s of a 1 s looping walk with a step event at 0.5
    EXPECT_EQ(probe->got.size(), 3u);
}

TEST(Animator, TraceShowsChangesOnlyAndWrongParametersAreLogged) {
    Fixture f;
    f.a->setBool("run", true);
    // Setting the value that is already there leaves no trace line, so the three calls give two
    // lines.
    f.a->setBool("run", true);
    f.a->setFloat("speed", 0.25f);
    const auto sets = f.w.events("animator.set");
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_NE(sets[0].find(R"("object":"Monster","param":"run","value":true)"), std::string::npos) << sets[0];
    // A wrong name or a wrong kind of parameter is logged and otherwise ignored; reading an
    // unknown bool gives false.
    f.a->setBool("nope", true);
    EXPECT_TRUE(f.w.logged("setBool of an unknown parameter 'nope'"));
    f.a->setBool("hit", true);
    EXPECT_TRUE(f.w.logged("setBool of a trigger parameter 'hit'"));
    EXPECT_FALSE(f.a->getBool("nope"));
}

TEST(ControllerLibrary, BrokenControllersAreReportedAndSkipped) {
    testing_support::TempDir dir;
    const std::string file = dir.path() + "/animators.json";
    // Only "Ok" is well formed. The others use an undeclared parameter, compare a float with "==",
    // start from a state that does not exist, or have no states.
    std::ofstream(file) << R"({"controllers": {
        "Ok": {"parameters": {"go": "bool"}, "states": [{"name": "a"}, {"name": "b"}],
               "transitions": [{"from": "a", "to": "b", "when": ["go"]}]},
        "BadParam": {"states": [{"name": "a"}], "transitions": [{"from": "*", "to": "a", "when": ["ghost"]}]},
        "BadFloat": {"parameters": {"s": "float"}, "states": [{"name": "a"}],
                     "transitions": [{"from": "a", "to": "a", "when": ["s == 1"]}]},
        "BadFrom": {"states": [{"name": "a"}], "transitions": [{"from": "z", "to": "a"}]},
        "NoStates": {"states": []}
    }})";
    ControllerLibrary lib;
    std::vector<std::string> errors;
    lib.loadFile(file, &errors);
    EXPECT_EQ(lib.size(), 1u);
    ASSERT_NE(lib.find("Ok"), nullptr);
    // The errors are joined into one text, so the check does not depend on their order. Each must
    // give the path to the exact entry.
    const std::string all = testing::PrintToString(errors);
    for (const char* part : {"/controllers/BadParam/transitions/0/when/0", "unknown parameter 'ghost'",
                             "/controllers/BadFloat/transitions/0/when/0",
                             "/controllers/BadFrom/transitions/0/from", "/controllers/NoStates/states"})
        EXPECT_NE(all.find(part), std::string::npos) << part;
}

TEST(ControllerLibrary, CheckingAFolderFindsStateClipsMissingFromTheClipLibrary) {
    testing_support::TempDir dir;
    std::ofstream(dir.path() + "/clips.json") << R"({"clips": {"Walk": {"length": 1}}})";
    std::ofstream(dir.path() + "/animators.json") << R"({"controllers": {"M": {"states": [
        {"name": "walk", "clip": "Walk"}, {"name": "fly", "clip": "Fly"}]}}})";
    // Each file is valid alone; the problem shows only when the state's clip name is looked up in
    // the clip library.
    const auto problems = anim::checkLibraries(dir.path());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("state 'fly': clip 'Fly'"), std::string::npos) << problems[0];
    // The repository's own scenes go through the same check, so a clip or sound problem in their
    // libraries makes this test fail.
    EXPECT_TRUE(anim::checkLibraries(testing_support::sourceDir() + "/scenes").empty());
    EXPECT_TRUE(audio::checkLibraries(testing_support::sourceDir() + "/scenes").empty());
}

}  // namespace
