// Audio sources in a scene: play-on-awake, positions in real time, ends, loops, pause and resume,
// one-shots, missing clips, the mixer's exposed parameters, and the two backends keeping the same state.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/module.h"
#include "engine/audio/module.h"
#include "engine/core/scene.h"
#include "support/world.h"

using namespace engine;
using testing_support::World;

namespace {

// Initialised at namespace scope, so the path is ready before any test body builds a world from
// it.
const std::string kFixtures = testing_support::sourceDir() + "/tests/engine/audio/fixtures";

// Gives each test its own world with the scene already loaded, so play-on-awake sources are
// sounding before the first frame. The first frame after the load adds no time to a source, so n
// frames from there move it (n - 1) / 60 s.
struct Loaded {
    World w{{.scenesDir = kFixtures}};
    // EXPECT rather than ASSERT, because a fatal assertion returns from its function and cannot be
    // used in a constructor.
    Loaded() { EXPECT_TRUE(w.load("audio_scene")); }
    // Looks the object up by its id in the scene file. A wrong id throws with that id as the
    // message, so the test fails by name instead of dereferencing null. The object must have an
    // AudioSource, and the reference is good only while the scene lives.
    AudioSource& src(const char* name) {
        GameObject* o = w.scene().findByFileId(name);
        if (!o) throw std::runtime_error(name);
        return *o->getComponent<AudioSource>();
    }
};

int count(const std::vector<std::string>& lines, const std::string& part) {
    int n = 0;
    // Adds 0 or 1 per line, so a line that holds the text twice still counts once.
    for (auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
}

// A walking monster's footsteps: its walk clip's events call this, which plays a one-shot.
class Stepper : public Behaviour {
public:
    std::vector<AudioClipRef> footstepsSound;
    int next = 0;
    // Publishes the list under the name scene data fills it by, and the method under the name an
    // animation event calls.
    static void describe(Describe& d) {
        d.field("footstepsSound", &Stepper::footstepsSound)
            .op("PlayFootstepsSound", &Stepper::PlayFootstepsSound);
    }
    void PlayFootstepsSound() {
        // The post-increment makes the first step use index 0, then the modulo cycles: two clips
        // give 0, 1, 0, 1. The list must hold at least one clip, since the modulo divides by its
        // size.
        gameObject().getComponent<AudioSource>()->playOneShot(footstepsSound[next++ % footstepsSound.size()],
                                                              1.f);
    }
};

TEST(AudioSource, AnimationEventsOfAWalkPlayFootstepsThroughABehaviour) {
    // The Stepper type has to be registered before the load, which builds the scene's components
    // by type name.
    World w({.scenesDir = kFixtures, .registerTypes = [](Registry& r) { r.add<Stepper>("Stepper"); }});
    ASSERT_TRUE(w.load("walker_scene"));
    GameObject* m = w.scene().find("Monster");
    m->getComponent<Animator>()->setBool("walk", true);
    w.frames(1 + 60);  // one second of walking: steps at 0.25 and 0.75
    const auto plays = w.events("sound.play");
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_NE(plays[0].find(R"("clip":"beep")"), std::string::npos);
    EXPECT_NE(plays[1].find(R"("clip":"hiss")"), std::string::npos);
    m->getComponent<Animator>()->setBool("walk", false);
    w.frames(60);
    EXPECT_EQ(w.events("sound.play").size(), 2u);  // standing still: no more steps
    EXPECT_EQ(w.errors(), 0);
}

TEST(AudioSource, PlayOnAwakeStartsWithTheSceneAndOnlyOnActiveObjects) {
    Loaded s;
    EXPECT_TRUE(s.src("music").isPlaying());
    EXPECT_FALSE(s.src("door").isPlaying());
    EXPECT_FALSE(s.src("radio").isPlaying());
    EXPECT_EQ(count(s.w.events("sound.play"), R"("object":"Music","clip":"tune")"), 1);
    GameObject& radio = s.src("radio").gameObject();
    radio.setActive(true);
    EXPECT_TRUE(s.src("radio").isPlaying());
    s.w.frames(10);
    radio.setActive(false);  // switching a sound's object off silences it
    EXPECT_FALSE(s.src("radio").isPlaying());
    // A refused play is not remembered: it only logs, and the later start comes from switching the
    // object on again.
    s.src("radio").play();
    EXPECT_FALSE(s.src("radio").isPlaying());
    EXPECT_TRUE(s.w.logged("cannot play while its object is off"));
    radio.setActive(true);
    // The radio had already run for ten frames, so zero shows that reactivation starts the clip
    // afresh instead of resuming it.
    EXPECT_DOUBLE_EQ(s.src("radio").time(), 0);
}

TEST(AudioClipRef, BehaviourFieldsNameClipsInTheSoundLibrary) {
    // Not used by name below, but the references carry only clip names, and get() needs a live
    // world's sound library to find them in.
    Loaded s;
    std::vector<AudioClipRef> steps;
    std::string err;
    ASSERT_TRUE(FieldTraits<std::vector<AudioClipRef>>::set(
        steps, Value::array({Value::string("beep"), Value::string("hiss")}), &err));
    ASSERT_EQ(steps.size(), 2u);
    ASSERT_NE(steps[1].get(), nullptr);
    EXPECT_EQ(steps[1].get()->name, "hiss");
    EXPECT_EQ(FieldTraits<AudioClipRef>::get(steps[0]).s, "beep");
    AudioClipRef r;
    EXPECT_FALSE(FieldTraits<AudioClipRef>::set(r, Value::number(3), &err));
    EXPECT_NE(err.find("name of a clip"), std::string::npos);
    // An empty value is accepted and leaves the reference empty, unlike the number above, which is
    // refused with a message.
    EXPECT_TRUE(FieldTraits<AudioClipRef>::set(r, Value{}, &err));
    EXPECT_TRUE(r.empty());
}

TEST(AudioSource, PositionsRunInRealTimeAndLoopsWrap) {
    Loaded s;
    s.w.engine().setTimeScale(0);  // a paused game keeps its music going
    // 61 frames are 60 steps of 1/60 s, hence exactly one second.
    s.w.frames(61);
    EXPECT_NEAR(s.src("music").time(), 1.0, 1e-4);
    s.w.frames(90);
    EXPECT_NEAR(s.src("music").time(), 0.5, 1e-4);  // 2.5 s into a 2 s loop
    EXPECT_TRUE(s.src("music").isPlaying());
}

TEST(AudioSource, AnUnloopedClipEndsAfterItsLength) {
    Loaded s;
    AudioSource& door = s.src("door");
    door.play();
    s.w.frames(30);
    EXPECT_TRUE(door.isPlaying());
    // Played before the first frame, which adds no time, so 30 frames give 29 steps.
    EXPECT_NEAR(door.time(), 29.0 / 60, 1e-4);
    // Two more frames reach 31/60 s, just past the end of the clip; the position then falls back
    // to exactly 0.
    s.w.frames(2);
    EXPECT_FALSE(door.isPlaying());
    EXPECT_EQ(door.time(), 0);
    EXPECT_EQ(count(s.w.events("sound.end"), R"("object":"Door")"), 1);
}

TEST(AudioSource, PauseHoldsThePositionAndUnpauseGoesOnFromIt) {
    Loaded s;
    AudioSource& m = s.src("music");
    s.w.frames(31);
    for (int i = 0; i < 5; ++i) m.pause();  // asked every frame outside a music zone
    s.w.frames(60);
    EXPECT_FALSE(m.isPlaying());
    EXPECT_TRUE(m.isPaused());
    EXPECT_NEAR(m.time(), 0.5, 1e-4);
    m.unpause();
    m.unpause();
    s.w.frames(30);
    EXPECT_NEAR(m.time(), 1.0, 1e-4);
    // Five pauses and two unpauses leave one event each: a repeated call changes nothing and
    // records nothing.
    EXPECT_EQ(s.w.events("sound.pause").size(), 1u);
    EXPECT_EQ(s.w.events("sound.unpause").size(), 1u);
    AudioSource& door = s.src("door");
    door.unpause();  // never started: nothing to resume
    EXPECT_FALSE(door.isPlaying());
}

TEST(AudioSource, OneShotsLayerAndEndAfterTheirLength) {
    Loaded s;
    AudioSource& door = s.src("door");
    door.playOneShot(AudioClipRef("hiss"), 0.5f);
    door.playOneShot(AudioClipRef("hiss"), 0.5f);
    EXPECT_EQ(door.activeOneShots(), 2);
    EXPECT_FALSE(door.isPlaying());  // one-shots are not the source's clip
    // 14 steps are about 0.233 s and the next two frames make it about 0.267 s, so the check
    // brackets the end of the clip from both sides.
    s.w.frames(15);
    EXPECT_EQ(door.activeOneShots(), 2);
    s.w.frames(2);
    EXPECT_EQ(door.activeOneShots(), 0);
    EXPECT_EQ(count(s.w.events("sound.play"), R"("object":"Door","clip":"hiss","oneShot":true,"volume":0.5)"),
              2);
    // Asked every frame for long, they stay bounded.
    for (int i = 0; i < 200; ++i) door.playOneShot(AudioClipRef("tune"));
    EXPECT_LE(door.activeOneShots(), 32);
}

TEST(AudioSource, MissingClipsStopTheStepOrAreLogged) {
    Loaded s;
    AudioSource& door = s.src("door");
    // A one-shot throws for an empty reference and for an unknown name alike, whereas play() below
    // logs the unknown name and leaves the source stopped.
    EXPECT_THROW(door.playOneShot(AudioClipRef()), MissingReference);
    EXPECT_THROW(door.playOneShot(AudioClipRef("nope")), MissingReference);
    door.clip = AudioClipRef("nope");
    door.play();
    EXPECT_FALSE(door.isPlaying());
    EXPECT_TRUE(s.w.logged("no clip 'nope' in the sound library"));
}

TEST(AudioMixer, ExposedParametersSetGroupGainsInDecibels) {
    Loaded s;
    AudioMixerRef ref("GameMixer");
    ASSERT_NE(ref.get(), nullptr);
    AudioSource& music = s.src("music");
    // A default voice adds no scaling of its own, so gainOf shows just the source volume times the
    // group gains.
    AudioSource::Voice v;
    EXPECT_NEAR(music.gainOf(v), 0.5f * dbToGain(-6), 1e-5);  // the group's own default
    // -20 dB is a factor of 10^(-20/20) = 0.1, and the source's 0.5 makes it 0.05.
    EXPECT_TRUE(ref->setFloat("MusicVolume", -20));
    EXPECT_EQ(ref->getFloat("MusicVolume"), -20.f);  // exactly the value passed
    EXPECT_NEAR(music.gainOf(v), 0.05f, 1e-5);
    // The plain formula would give 10^(-80/20) = 0.0001 here. The exact comparisons with zero
    // below need -80 dB to be treated as full silence.
    ref->setFloat("MasterVolume", -80);
    EXPECT_EQ(music.gainOf(v), 0.f);
    EXPECT_EQ(s.src("door").gainOf(v), 0.f);  // under Master too
    EXPECT_FALSE(ref->setFloat("Loudness", 1));
    EXPECT_EQ(ref->getFloat("Loudness"), std::nullopt);
    EXPECT_TRUE(s.w.logged("has no exposed parameter 'Loudness'"));
    EXPECT_EQ(count(s.w.events("mixer.set"), R"("param":"MusicVolume","value":-20)"), 1);
    EXPECT_THROW(AudioMixerRef("Nope")->setFloat("MasterVolume", 0), MissingReference);
    struct Row {
        float db, gain;
    } rows[] = {{0, 1}, {-6.0206f, 0.5f}, {-80, 0}, {-200, 0}, {6.0206f, 2}};
    // The tolerance is as large as the 0.0001 that -80 dB would give by formula, so the exact
    // silence is pinned by the gain checks above, not by this loop.
    for (auto r : rows) EXPECT_NEAR(dbToGain(r.db), r.gain, 1e-4) << r.db;
}

// What a script sees of the two sources, frame by frame, through one scripted run.
std::vector<std::string> scriptedRun(World& w) {
    std::vector<std::string> seen;
    auto& scene = w.scene();
    AudioSource& m = *scene.findByFileId("music")->getComponent<AudioSource>();
    AudioSource& d = *scene.findByFileId("door")->getComponent<AudioSource>();
    for (int f = 0; f < 150; ++f) {
        if (f == 5) d.play();
        if (f == 10) d.playOneShot(AudioClipRef("hiss"), 0.5f);
        if (f == 20) m.pause();
        if (f == 50) m.unpause();
        // Close to the end of the 2 s loop, so the run crosses the wrap about six frames later.
        if (f == 60) m.setTime(1.9);
        // The door's clip has run out by now, so this also covers stopping a source that is
        // already idle.
        if (f == 70) d.stop();
        if (f == 80) AudioMixerRef("GameMixer")->setFloat("MasterVolume", -10);
        w.frames(1);
        char line[160];
        // Positions are rounded to five decimals, so the runs are compared as text without
        // tripping over tiny floating-point differences. Gains are not recorded; the mixer change
        // must simply leave this state undisturbed.
        std::snprintf(line, sizeof line, "%d %d %.5f %d %d %.5f %d", f, m.isPlaying(), m.time(), m.isPaused(),
                      d.isPlaying(), d.time(), d.activeOneShots());
        seen.push_back(line);
    }
    return seen;
}

TEST(AudioBackends, SdlMixerAndTheNullBackendKeepTheSameState) {
    std::vector<std::string> nullRun, sdlRun;
    {
        World w({.scenesDir = kFixtures});
        ASSERT_TRUE(w.load("audio_scene"));
        ASSERT_STREQ(w.engine().service<AudioSystem>()->backendName(), "null");
        nullRun = scriptedRun(w);
    }
    {
        AudioSystem sdl(true);  // outlives the world: its sources stop through it when the scene goes
        ASSERT_STREQ(sdl.backendName(), "sdl")
            << "SDL_mixer did not open (SDL_AUDIODRIVER=dummy works headless)";
        World w({.scenesDir = kFixtures});
        // The library and the service must be in place before the scene loads, because the music
        // looks up its clip and starts playing during the load.
        sdl.loadLibraries(kFixtures);
        w.engine().setService<AudioSystem>(&sdl);
        w.engine().addSystem(&sdl);
        ASSERT_TRUE(w.load("audio_scene"));
        sdlRun = scriptedRun(w);
    }
    // Comparing whole vectors checks every frame, so a backend that drifts and later recovers
    // still fails.
    EXPECT_EQ(nullRun, sdlRun);
    EXPECT_NE(nullRun.front(), nullRun.back());  // the run did change the state
}

}  // namespace

TEST(AudioSource, TheBackgroundHoldsEverySoundAndTheForegroundOnlyTheOnesItHeld) {
    Loaded s;
    AudioSource& music = s.src("music");
    AudioSource& door = s.src("door");
    // Leaves the two sources in different states before the switch: music playing, door paused by
    // the game.
    door.play();
    door.pause();  // the game's own pause: coming back must not undo it
    s.w.frames(30);
    s.w.runtime().appEvent(AppEvent::Background);
    EXPECT_FALSE(music.isPlaying());
    const double at = music.time();
    s.w.frames(60);
    EXPECT_NEAR(music.time(), at, 1e-9) << "held where it was";
    s.w.runtime().appEvent(AppEvent::Foreground);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_TRUE(door.isPaused());
    s.w.frames(30);
    // Half a second on from about 0.483 s is still inside the 2 s loop, so no wrap enters the sum.
    EXPECT_NEAR(music.time(), at + 0.5, 1e-4);
}
