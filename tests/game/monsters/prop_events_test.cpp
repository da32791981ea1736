/*
 * Walks the player's capsule into trigger volumes and checks when each prop behaviour shows,
 * hides, plays or destroys things. A test builds the scene objects, assigns them to the
 * behaviour's fields by name and steps a frame, so that the starting states can be checked before
 * the entry. It then enters the volume, and several tests take `t0` and let `firstTimes` sample a
 * list of probes frame by frame, with `expectAt` comparing each recorded time with the due one.
 * Clip and sound counts come from the world's trace, counted from the last `newScene`. Most
 * timeline tests therefore depend on this order: wire, step, enter, take `t0`, sample.
 */
#include <functional>
#include <string>
#include <vector>

#include "engine/render/components.h"
#include "game/common/shared_statics.h"
#include "game/monsters/prop_events.h"
#include "monsters_fixture.h"

namespace monsters_test {
namespace {

using Props = MonsterScene;

// About 0.0167 s; the tolerances in `expectAt` are counted in these frames.
constexpr double kFrame = 1.0 / 60.0;
// Stands for "did not happen", both in the tables and in the results of `firstTimes`. Measured
// times count forward from `t0` and are not negative, so -1 cannot be mistaken for one.
constexpr double kNever = -1;

/// Steps `seconds` frame by frame and records, for each probe, the time (from `t0`) it first held.
std::vector<double> firstTimes(MonsterScene& t, double t0, double seconds,
                               const std::vector<std::function<bool()>>& probes) {
    std::vector<double> at(probes.size(), kNever);
    // The window runs from the call, not from `t0`. When a test spends a frame between the two,
    // sampling starts and ends that much later, while the recorded times still count from `t0`.
    const double end = t.world.time() + seconds;
    while (t.world.time() < end) {
        // Probes run before the step, so a state left by the caller's last frame is recorded too,
        // as 0 when `t0` is the current time. They run in list order, and a probe that has held is
        // not called again. A probe that needs an earlier one's result must therefore come after
        // it and read a variable kept outside both.
        for (std::size_t i = 0; i < probes.size(); ++i)
            if (at[i] == kNever && probes[i]()) at[i] = t.world.time() - t0;
        t.world.frames(1);
    }
    return at;
}
/// A step due at `due` s runs in the frame that reaches it, or (flagged steps) one frame later.
void expectAt(double measured, double due, const char* what) {
    SCOPED_TRACE(what);
    // Compared exactly, because the window below would be centred on -1 s and say nothing about
    // absence.
    if (due == kNever) {
        EXPECT_EQ(measured, kNever);
        return;
    }
    // For a step due at 0.51 s the accepted range is about 0.493 to 0.543 s. For one due at 0.01 s
    // the lower bound falls below zero, so a step already done at `t0` passes. The extra 1e-6
    // absorbs rounding in the summed frame times.
    EXPECT_GE(measured, due - kFrame - 1e-6);
    EXPECT_LE(measured, due + 2 * kFrame + 1e-6);
}

// Actor props: the clip on the tagged actor, the caption, the sound and the extra objects, from entry.
struct ActorCase {
    const char* member;
    // The behaviour finds its actor by this tag, so the test puts it on the object holding the
    // clip.
    const char* actorTag;
    const char* clip;
    // Name of the field that takes the caption object, which differs between the behaviours.
    const char* caption;
    // Seconds after the entry; `kNever` marks a step the behaviour does not have.
    double clipAt, captionOn, captionOff, soundAt, sevenAt, windOffAt;
    bool oneShot;  // the sound is `shootAC` on the own source (else the own source's clip)
};
// Captions in the `ui1` rows stay for 5.5 s (0.51 to 6.01) and in the `Panel` rows for 5 s (1.1 to
// 6.1). The latest time is 6.1 s, so the test's 7 s of sampling covers every row.
const ActorCase kActors[] = {
    {"bodyDown", "a5", "bodyDown", "ui1", 0.01, 0.51, 6.01, 0.51, kNever, kNever, true},
    {"candyDown", "a1", "newCandy", "ui1", 0.01, 0.51, 6.01, 0.51, 0.51, kNever, true},
    {"candyDown2", "a2", "candy2", "ui1", 0.01, 0.51, 6.01, 0.51, 0.51, 0.51, true},
    {"handApp", "a5", "hand2", "ui1", 0.01, 0.01, 5.51, 0.01, 0.01, kNever, true},
    {"zombieDrop", "zombie", "zombieDrop", "Panel", 0.1, 1.1, 6.1, 0.1, kNever, kNever, false},
    {"zombieDrop2", "zombie2", "zombieDrop2", "Panel", 0.1, 1.1, 6.1, 0.1, kNever, kNever, false},
};

TEST_F(Props, ActorPropsRunTheirTimelineOnceFromTheEntry) {
    for (const ActorCase& c : kActors) {
        SCOPED_TRACE(c.member);
        // A new scene per row also moves `traceFrom`, so plays counted for the previous row do not
        // leak into this one.
        newScene(c.member);
        clips("actor", {c.clip}, c.actorTag);
        GameObject& caption = obj("caption");
        GameObject& seven = obj("seven");
        // Created in the opposite state to the other objects: the first frame must switch `wind`
        // on and the others off, so each check shows a change made by the behaviour.
        GameObject& wind = obj("wind", false);
        GameObject& blood = obj("blood");
        engine::Component& z = zoneByName("zone", c.member);
        source(z.gameObject(), "thud");
        auto& prop = static_cast<game::PropEvent&>(z);
        // Every row gets both a clip on the source and `shootAC`, so the sound actually chosen
        // shows up in the one-shot count below.
        prop.shootAC = engine::AudioClipRef(tone("shot"));
        set(z, c.caption, caption);
        // `set` fails the test on an unknown field, so optional fields are asked for first.
        if (hasField(z, "seven")) set(z, "seven", seven);
        if (hasField(z, "wind")) set(z, "wind", wind);
        if (hasField(z, "blood")) set(z, "blood", blood);
        world.frames(1);
        EXPECT_FALSE(caption.activeSelf());
        if (hasField(z, "seven")) {
            EXPECT_FALSE(seven.activeSelf());
        }
        if (hasField(z, "wind")) {
            EXPECT_TRUE(wind.activeSelf());
        }
        if (hasField(z, "blood")) {
            EXPECT_FALSE(blood.activeSelf());
        }

        enter(z);
        // Read after `enter` has stepped its frame, so times count from the end of the entry
        // frame.
        const double t0 = world.time();
        // The caption is already hidden at the entry, so "hidden" alone would hold at once. This
        // latch makes the third probe wait until the second has seen the caption on.
        bool shown = false;
        const auto at = firstTimes(
            *this, t0, 7,
            {[&] { return clipPlays("actor", c.clip) > 0; },
             [&] { return shown = shown || caption.activeSelf(); },
             [&] { return shown && !caption.activeSelf(); }, [&] { return soundPlays("zone") > 0; },
             [&] { return hasField(z, "seven") && seven.activeSelf(); },
             [&] { return hasField(z, "wind") && !wind.activeSelf(); },
             [&] { return hasField(z, "blood") && blood.activeSelf(); }});
        expectAt(at[0], c.clipAt, "clip");
        expectAt(at[1], c.captionOn, "caption shown");
        expectAt(at[2], c.captionOff, "caption hidden");
        expectAt(at[3], c.soundAt, "sound");
        expectAt(at[4], c.sevenAt, "seven");
        expectAt(at[5], c.windOffAt, "wind");
        expectAt(at[6], hasField(z, "blood") ? 1.1 : kNever, "blood");
        // `soundPlays` counts a one-shot and a normal play alike; only the `oneShot` key in the
        // trace tells them apart.
        EXPECT_EQ(traced("sound.play", "\"oneShot\""), c.oneShot ? 1 : 0);

        // Out and in again: nothing repeats.
        leave();
        enter(z);
        // As long as the first run, so a restarted timeline would have reached its clip and sound
        // again.
        world.seconds(7);
        EXPECT_EQ(clipPlays("actor", c.clip), 1);
        EXPECT_EQ(soundPlays("zone"), 1);
        EXPECT_FALSE(caption.activeSelf());
        EXPECT_EQ(world.errors(), 0);
    }
}

TEST_F(Props, CandyDown3WaitsForAPressOfEInsideItsVolume) {
    clips("actor", {"candy3"}, "a3");
    GameObject& ui1 = obj("ui1");
    GameObject& ui2 = obj("ui2", false);
    GameObject& seven = obj("seven");
    engine::Component& z = zoneByName("zone", "candyDown3");
    source(z.gameObject());
    static_cast<game::PropEvent&>(z).shootAC = engine::AudioClipRef(tone("shot"));
    set(z, "ui1", ui1);
    set(z, "ui2", ui2);
    set(z, "seven", seven);
    world.frames(1);
    EXPECT_FALSE(ui1.activeSelf());

    // This press must not be remembered: the second spent inside afterwards has to leave the
    // caption hidden.
    tap("E");  // outside
    enter(z);
    world.seconds(1);  // inside, no press
    EXPECT_FALSE(ui1.activeSelf());
    world.input().setButton("E", true);  // the press
    world.frames(1);
    // The clock starts after the frame that saw the press, not at the entry as in the other
    // timeline tests.
    const double t0 = world.time();
    EXPECT_FALSE(ui1.activeSelf());  // the caption's step is 0.01 s after the press: the next frame
    world.input().setButton("E", false);
    leave();  // the timeline runs on after leaving
    // Both captions start hidden, so each needs its own latch before its hiding can be timed.
    bool shown1 = false;
    bool shown2 = false;
    const auto at = firstTimes(
        *this, t0, 12,
        {[&] { return shown1 = shown1 || ui1.activeSelf(); }, [&] { return shown1 && !ui1.activeSelf(); },
         [&] { return shown2 = shown2 || ui2.activeSelf(); },
         [&] { return clipPlays("actor", "candy3") > 0; }, [&] { return seven.activeSelf(); },
         [&] { return shown2 && !ui2.activeSelf(); }});
    expectAt(at[0], 0.01, "ui1 shown");
    expectAt(at[1], 5.51, "ui1 hidden");
    // The captions change over at 5.51 s, together with the clip and `seven`; the second then
    // stays 5.5 s, until 11.01 s, which is why 12 s are sampled.
    expectAt(at[2], 5.51, "ui2 shown");
    expectAt(at[3], 5.51, "clip");
    expectAt(at[4], 5.51, "seven");
    expectAt(at[5], 11.01, "ui2 hidden");
    EXPECT_EQ(soundPlays("zone"), 1);
    enter(z);
    tap("E");
    world.seconds(1);
    EXPECT_FALSE(ui1.activeSelf());  // one timeline per scene
}

TEST_F(Props, NurseDownShowsTheNurseThenPutsHerToSleep) {
    GameObject& n1 = obj("nurse");
    GameObject& c1 = obj("caption");
    // The animator sits on the object that the behaviour hides at the start, so the same object is
    // assigned to both `n1` and `animator`.
    auto& an = animator(n1, {"sleep"});
    engine::Component& z = zoneByName("zone", "nurseDown");
    source(z.gameObject());
    set(z, "n1", n1);
    set(z, "c1", c1);
    set(z, "animator", n1);
    world.frames(1);
    EXPECT_FALSE(n1.activeSelf());
    EXPECT_FALSE(c1.activeSelf());
    enter(z);
    const double t0 = world.time();
    bool shown = false;
    const auto at =
        firstTimes(*this, t0, 5,
                   {[&] { return n1.activeSelf(); }, [&] { return soundPlays("zone") > 0; },
                    [&] { return an.getBool("sleep"); }, [&] { return shown = shown || c1.activeSelf(); },
                    [&] { return shown && !c1.activeSelf(); }});
    expectAt(at[0], 0.1, "nurse");
    expectAt(at[1], 0.1, "ding");
    expectAt(at[2], 1.1, "sleep");
    // The caption comes with the `sleep` flag, one second after the nurse appears, and stays for 3
    // s.
    expectAt(at[3], 1.1, "caption");
    expectAt(at[4], 4.1, "caption hidden");
}

TEST_F(Props, WoodDropFallsInTheFrameAfterTheEntryWithOneSound) {
    clips("beam", {"woodDrop"}, "drop");
    GameObject& fire = obj("fire");
    GameObject& block = obj("block");
    GameObject& light = obj("light");
    GameObject& lamp = obj("lamp");
    engine::Component& z = zoneByName("zone", "woodDrop");
    source(z.gameObject(), "crash");
    set(z, "fire", fire);
    set(z, "Block", block);
    set(z, "light", light);
    set(z, "lamp", lamp);
    world.frames(1);
    EXPECT_FALSE(fire.activeSelf());
    EXPECT_FALSE(block.activeSelf());
    EXPECT_FALSE(light.activeSelf());
    enter(z);
    // One frame beyond the entry frame is enough for the clip and every switch, so there is no
    // timeline to sample here.
    world.frames(1);
    EXPECT_EQ(clipPlays("beam", "woodDrop"), 1);
    EXPECT_TRUE(fire.activeSelf());
    EXPECT_TRUE(block.activeSelf());
    EXPECT_TRUE(light.activeSelf());
    EXPECT_FALSE(lamp.activeSelf());
    leave();
    enter(z);
    world.frames(2);
    EXPECT_EQ(soundPlays("zone"), 1);
}

// Single objects and captions: what each shows (and when it hides it), from the entry.
struct SingleCase {
    const char* member;
    // Each entry is a field name and is also used to name the object assigned to it.
    std::vector<const char*> shows;
    double showAt, hideAt;
};
const SingleCase kSingles[] = {
    {"oneObject", {"ob"}, 0.01, kNever},
    {"oneDestroy", {"ob", "cube"}, 0.01, kNever},
    {"oneLine", {"ui"}, 0.1, 5.1},
    {"oneSpeed", {"ui"}, 0.1, 5.1},
};

TEST_F(Props, SingleObjectAndCaptionPropsShowOnce) {
    for (const SingleCase& c : kSingles) {
        SCOPED_TRACE(c.member);
        newScene(c.member);
        // The run speed is static and outlives a scene, and `newScene` does not reset it. Setting
        // 3 for each row gives a known start: `oneSpeed` must raise it to 8 and the other rows
        // must leave it alone.
        game::SharedRunSpeed::m_RunSpeed = 3.f;
        engine::Component& z = zoneByName("zone", c.member);
        std::vector<GameObject*> objs;
        for (const char* f : c.shows) {
            objs.push_back(&obj(f));
            set(z, f, *objs.back());
        }
        world.frames(1);
        for (GameObject* o : objs) {
            EXPECT_FALSE(o->activeSelf());
        }
        EXPECT_FALSE(get(z, "c").b);
        enter(z);
        EXPECT_TRUE(get(z, "c").b);
        const double t0 = world.time();
        bool shown = false;
        const auto at = firstTimes(*this, t0, 6,
                                   {[&] {
                                        // Holds only in a frame where all the row's objects are
                                        // active together, so for `oneDestroy` one of the two is
                                        // not enough.
                                        bool all = true;
                                        for (GameObject* o : objs) all = all && o->activeSelf();
                                        return shown = shown || all;
                                    },
                                    [&] { return shown && !objs[0]->activeSelf(); }});
        expectAt(at[0], c.showAt, "shown");
        expectAt(at[1], c.hideAt, "hidden");
        EXPECT_FLOAT_EQ(game::SharedRunSpeed::m_RunSpeed, std::string(c.member) == "oneSpeed" ? 8.f : 3.f);
        leave();
        enter(z);
        world.seconds(1);
        // One second is well past the latest `showAt` of 0.1 s. A hidden caption must still be
        // hidden, so the second entry did not show it again, while objects without a hide time
        // stay on.
        EXPECT_EQ(objs[0]->activeSelf(), c.hideAt == kNever);
    }
}

TEST_F(Props, OneDestroy2ShootsThenRemovesItsObject) {
    GameObject& target = obj("bottle");
    // The object is destroyed during the test, so its end is observed through this reference and
    // `target` is not touched afterwards.
    engine::Ref<GameObject> ref = &target;
    GameObject& flashObj = obj("flash");
    auto& flash = flashObj.addComponent<engine::render::ParticleSystem>();
    engine::Component& z = zoneByName("zone", "oneDestroy2");
    source(z.gameObject());
    static_cast<game::PropEvent&>(z).shootAC = engine::AudioClipRef(tone("shot"));
    set(z, "ob", target);
    set(z, "muzzleflash", flashObj);
    world.frames(1);
    EXPECT_FALSE(flash.isPlaying());
    enter(z);
    const double t0 = world.time();
    const auto at = firstTimes(*this, t0, 1,
                               {[&] { return flash.isPlaying(); }, [&] { return soundPlays("zone") > 0; },
                                [&] { return !alive(ref); }});
    expectAt(at[0], 0.01, "flash");
    expectAt(at[1], 0.01, "shot");
    // 0.3 s after the shot, so the flash and the sound come while the object still exists.
    expectAt(at[2], 0.31, "destroyed");
    EXPECT_FALSE(flash.isPlaying());
}

TEST_F(Props, HousekeeperShowsItsObjectsOnEveryEntry) {
    GameObject& hk = obj("hk");
    GameObject& story = obj("story");
    engine::Component& z = zoneByName("zone", "housekeeper");
    set(z, "hk", hk);
    set(z, "story", story);
    world.frames(1);
    EXPECT_FALSE(hk.activeSelf());
    enter(z);
    EXPECT_TRUE(hk.activeSelf());
    EXPECT_TRUE(story.activeSelf());
    leave();
    // Switched off by the test so that the second entry has something to do; unlike the one-time
    // props, this one must act again.
    hk.setActive(false);
    enter(z);
    EXPECT_TRUE(hk.activeSelf());
}

TEST_F(Props, AMissingActorRetriesItsStepAndLeavesTheRestOfTheTimeline) {
    GameObject& caption = obj("caption");
    engine::Component& z = zoneByName("zone", "bodyDown");  // no object tagged "a5"
    source(z.gameObject());
    static_cast<game::PropEvent&>(z).shootAC = engine::AudioClipRef(tone("shot"));
    set(z, "ui1", caption);
    world.frames(1);
    enter(z);
    world.seconds(1);
    // The failing clip step is logged as an error, but the caption, due at 0.51 s, must still be
    // on after one second.
    EXPECT_GT(world.errors(), 0);
    EXPECT_TRUE(caption.activeSelf());  // the routine's captions go on
    // The actor appears: the pending clip step runs on the next frame.
    clips("late", {"bodyDown"}, "a5");
    // The component is also handed to the running behaviour directly, so the check does not rest
    // on a new search by tag.
    static_cast<game::PropEvent&>(z).a2 = scene->find("late")->getComponent<engine::Animation>();
    world.frames(2);
    EXPECT_EQ(clipPlays("late", "bodyDown"), 1);
}

}  // namespace
}  // namespace monsters_test
