// The kill counter's ending, read against its timeline: each row's effect is absent just before its
// time and present just after (flagged steps one frame later, captions at once).
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/components.h"
#include "game/world/score_past2after.h"
#include "world_fixture.h"

namespace world_test {
namespace {

/// Stands in for the enemy's health after a kill: raises the kill counter every frame for one second.
class KillCounterRaiser : public engine::Behaviour {
public:
    // A negative value means not started yet. The first update sets the end one second ahead, so
    // the second runs from the raiser's first frame and not from its construction.
    double until = -1;
    void update() override {
        if (until < 0) until = time().time + 1.0;
        if (time().time <= until) ++game::score_Past2After::theScore;
    }
};

struct Ending : WorldScene {
    // These pointers stay null until build() fills them. A test that skips build(), as the
    // missing-actors one does, must set seq itself and leave the others alone.
    game::score_Past2After* seq = nullptr;
    engine::ui::Text* text = nullptr;
    // Kept as Ref, which reads as null once its object is destroyed. That lets get() tell a
    // destroyed object from a hidden one.
    std::vector<engine::Ref<GameObject>> objects;
    engine::Animation *a12 = nullptr, *a4 = nullptr, *a7 = nullptr, *a6 = nullptr;
    // World time at which the ending was seen to start. The table's times count from here, so a
    // test sets it before its first call to to().
    double started = 0;

    // Registers the object for get() and shown(). Objects made with plain obj(), such as
    // "scoreText", can't be found by those two.
    GameObject& named(const std::string& n, bool active) {
        GameObject& o = obj(n, active);
        objects.push_back(&o);
        return o;
    }
    // Null stands both for a destroyed object and for a name never registered, so a check for
    // destruction is only meaningful with a name that build() made.
    engine::Ref<GameObject> get(const std::string& n) {
        for (auto& o : objects)
            if (o && o->name() == n) return o;
        return nullptr;
    }
    // False for a destroyed object as well as an inactive one. Rows that need to know which of the
    // two happened use gone().
    bool shown(const std::string& n) {
        auto o = get(n);
        return o && o->activeSelf();
    }
    void build() {
        GameObject& host = obj("ending");
        dingSource(host);
        seq = &host.addComponent<game::score_Past2After>();
        GameObject& t = obj("scoreText");
        text = &t.addComponent<engine::ui::Text>();
        seq->scoreText = &t;
        // The actors are only tagged, never assigned to the sequence. The start test then expects
        // a1 and finalE to point at the objects tagged "a12" and "a6".
        auto actor = [&](const char* tag, std::initializer_list<const char*> cl) {
            auto& an = clips(std::string("actor_") + tag, cl);
            an.gameObject().setTag(tag);
            return &an;
        };
        a12 = actor("a12", {"wbw12"});
        a4 = actor("a4", {"oneEndingBG"});
        a7 = actor("a7", {"oneEndingText"});
        a6 = actor("a6", {"oneEndingPic"});
        using R = engine::Ref<GameObject> game::score_Past2After::*;
        // Pointers to members let one loop create each object and assign it to the field of the
        // same name.
        const std::vector<std::pair<const char*, R>> refs = {
            {"Camera1", &game::score_Past2After::Camera1}, {"Camera5", &game::score_Past2After::Camera5},
            {"Camera6", &game::score_Past2After::Camera6}, {"p1", &game::score_Past2After::p1},
            {"p2", &game::score_Past2After::p2},           {"p3", &game::score_Past2After::p3},
            {"p4", &game::score_Past2After::p4},           {"p5", &game::score_Past2After::p5},
            {"p6", &game::score_Past2After::p6},           {"p7", &game::score_Past2After::p7},
            {"m1", &game::score_Past2After::m1},           {"m2", &game::score_Past2After::m2},
            {"ps", &game::score_Past2After::ps},           {"t3", &game::score_Past2After::t3},
            {"t4", &game::score_Past2After::t4},           {"BGM3", &game::score_Past2After::BGM3},
            {"leave", &game::score_Past2After::leave},     {"button", &game::score_Past2After::button},
        };
        // Everything starts active, so an object found hidden after the first frames was hidden by
        // the sequence and not by this setup.
        for (auto& [n, m] : refs) seq->*m = &named(n, true);
        // Captions by their scene names.
        for (int i = 23; i <= 60; ++i) {
            // The numbering has a hole: c41 is followed by c43, which leaves 37 captions from 23
            // to 60. The check after the loop fails if a c42 field appears.
            if (i == 42) continue;
            const std::string n = "c" + std::to_string(i);
            EXPECT_TRUE(setField(*seq, n, engine::Value::object(&named(n, true)))) << n;
        }
        EXPECT_FALSE(hasField(*seq, "c42"));
    }
    // Runs whole frames until t seconds after started. The 1e-9 keeps a rounding error from
    // costing an extra frame. Time can't go back: a t already passed runs nothing.
    void to(double t) {
        while (world.time() - started < t - 1e-9) world.frames(1);
    }
};

TEST(EndingTimeline, TheWaitsAddUpToTheTimesOfTheTable) {
    const game::TimelineReport r = game::score_Past2After::timeline().check();
    EXPECT_TRUE(r.problems.empty()) << (r.problems.empty() ? "" : r.problems.front());
    EXPECT_EQ(r.steps, 46);
    EXPECT_NEAR(r.length, 219.8, 1e-6);
}

TEST_F(Ending, StartHidesTheStageAndWaitsForAKill) {
    build();
    world.frames(2);
    for (const char* n :
         {"Camera5", "Camera6", "p1", "p2", "p3", "p4", "p5", "ps", "leave", "button", "c23", "c60"})
        EXPECT_FALSE(shown(n)) << n;
    for (const char* n : {"Camera1", "p6", "p7", "BGM3", "t4"}) EXPECT_TRUE(shown(n)) << n;
    EXPECT_EQ(seq->a1, &a12->gameObject());
    EXPECT_EQ(seq->finalE, &a6->gameObject());
    EXPECT_EQ(text->text, "0");
    // Three seconds without a kill show that time alone doesn't start the ending.
    world.seconds(3);
    EXPECT_FALSE(seq->g);
    EXPECT_TRUE(shown("BGM3"));
}

TEST_F(Ending, AKillPlaysTheWholeEndingOnceOnItsTimeline) {
    build();
    world.frames(1);
    obj("enemy").addComponent<KillCounterRaiser>();
    world.frames(1);  // the kill: the counter rises in this frame's update, before the ending's
    EXPECT_FALSE(seq->g);
    world.frames(1);
    EXPECT_TRUE(seq->g) << "starts on the frame after the kill";
    EXPECT_FALSE(shown("BGM3"));
    started = world.time();
    // The raiser keeps counting for the rest of its second, so the final score must be above this
    // value, and the text must follow it.
    const int atStart = game::score_Past2After::theScore;

    struct Row {
        double at;
        const char* what;
        std::function<bool()> done;
    };
    auto gone = [&](const char* n) { return get(n) == nullptr; };
    // Rows must stay in rising order of time, because to() only moves forward.
    const std::vector<Row> rows = {
        {0.1, "a12 plays wbw12", [&] { return a12->isPlaying("wbw12"); }},
        {2.1, "the cut to Camera5",
         [&] {
             // The cut treats its objects differently: Camera1, m1, m2 and t4 are hidden, while p6
             // is destroyed.
             return shown("Camera5") && !shown("Camera1") && !shown("m1") && !shown("m2") && shown("p1") &&
                    shown("p5") && shown("ps") && shown("t3") && !shown("t4") && gone("p6");
         }},
        {6.1, "c23", [&] { return shown("c23"); }},
        {10.6, "c24 replaces c23", [&] { return shown("c24") && !shown("c23"); }},
        {13.6, "c25", [&] { return shown("c25") && !shown("c24"); }},
        {25.0, "c27", [&] { return shown("c27") && !shown("c26"); }},
        {73.5, "c36", [&] { return shown("c36") && !shown("c35"); }},
        {78.8, "c37 and the cut to Camera6",
         [&] { return shown("c37") && !shown("Camera5") && shown("Camera6") && shown("leave"); }},
        {106.1, "c43 follows c41", [&] { return shown("c43") && !shown("c41"); }},
        {179.0, "c56", [&] { return shown("c56") && !shown("c55"); }},
        {184.3, "c56 hidden", [&] { return !shown("c56"); }},
        {185.3, "a4 plays oneEndingBG", [&] { return a4->isPlaying("oneEndingBG"); }},
        {188.3, "the stage cleared with the sound",
         [&] {
             return gone("p4") && !shown("ps") && !shown("p7") && !shown("p1") && !shown("p3") &&
                    soundPlays("ending") == 1;
         }},
        {188.8, "c57", [&] { return shown("c57"); }},
        {208.3, "c60", [&] { return shown("c60") && !shown("c59"); }},
        {214.8, "c60 hidden", [&] { return !shown("c60"); }},
        {215.8, "the picture and the text",
         [&] { return a7->isPlaying("oneEndingText") && a6->isPlaying("oneEndingPic"); }},
        {219.8, "the continue button", [&] { return shown("button"); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row is read on both sides of its time: c57, due at 188.8, at about 188.76 and
        // 188.84. The closest rows are 0.5 s apart, so these windows don't overlap. For a row
        // joining several conditions, the first reading only proves that at least one didn't hold
        // yet.
        to(r.at - 0.04);
        EXPECT_FALSE(r.done()) << "before " << r.at;
        to(r.at + 0.04);
        EXPECT_TRUE(r.done()) << "after " << r.at;
    }
    EXPECT_GT(game::score_Past2After::theScore, atStart) << "the counter kept rising after the start";
    EXPECT_EQ(text->text, std::to_string(game::score_Past2After::theScore));
    // The counter is still above zero here, so an ending that could start twice would show up as a
    // second sound or a second wbw12.
    world.seconds(30);
    EXPECT_TRUE(shown("button"));
    EXPECT_EQ(soundPlays("ending"), 1);
    EXPECT_EQ(clipPlays("actor_a12", "wbw12"), 1);
}

TEST_F(Ending, ACounterKeptFromAnEarlierSceneStartsTheEndingOnTheFirstFrame) {
    // The counter is static, so it can be set before the component exists. With a value already
    // there, the ending starts on frame 1 and needs no kill.
    game::score_Past2After::theScore = 3;
    build();
    world.frames(1);
    EXPECT_TRUE(seq->g);
    EXPECT_EQ(text->text, "3");
    EXPECT_FALSE(shown("BGM3"));
}

TEST_F(Ending, MissingActorsAndObjectsSkipTheirStepsAndTheEndingGoesOn) {
    // build() is skipped on purpose: no sound source, score text, actors or captions, only the
    // button that the last step shows.
    GameObject& host = obj("ending");
    seq = &host.addComponent<game::score_Past2After>();
    GameObject& button = obj("button", true);
    seq->button = &button;
    game::score_Past2After::theScore = 1;
    world.frames(1);
    started = world.time();
    // The timeline is 219.8 s long, so this stops 0.1 s after its last step. Missing objects must
    // neither stop the sequence nor change its waits.
    to(219.9);
    EXPECT_TRUE(button.activeSelf());
    EXPECT_FALSE(seq->l) << "the last pair ran";
}

}  // namespace
}  // namespace world_test
