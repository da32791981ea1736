// Legacy clips on scene objects: play semantics, wrap modes, curves on transforms, children and colours,
// events, time scale, the scene switch at the end of a fade, and broken library files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "anim_probes.h"
#include "engine/anim/module.h"
#include "engine/core/color_target.h"
#include "engine/core/scene.h"
#include "support/world.h"

using namespace engine;
using anim_probes::Probe;
using testing_support::World;

namespace {

// The fixture scene, loaded.
struct Loaded {
    World w{{.scenesDir = testing_support::sourceDir() + "/tests/engine/anim/fixtures",
             .registerTypes = anim_probes::registerProbes}};
    Loaded() { EXPECT_TRUE(w.load("clips_scene")); }
};

// The reference points into the loaded scene, so it must not be used after another scene is
// loaded. A missing object or component throws, which fails the test with the object's name in the
// message.
Animation& animOf(World& w, const char* name) {
    GameObject* o = w.scene().find(name);
    if (!o || !o->getComponent<Animation>()) throw std::runtime_error(std::string("no Animation on ") + name);
    return *o->getComponent<Animation>();
}

// Counts matching lines, not matches: a line that contains the text twice still adds one.
int count(const std::vector<std::string>& lines, const std::string& part) {
    int n = 0;
    for (auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
}

TEST(Animation, PlayingAClipAlreadyPlayingNeitherRestartsNorRewinds) {
    Loaded loaded;
    World& w = loaded.w;
    Animation& a = animOf(w, "Mover");
    ASSERT_TRUE(a.play("Slide"));
    w.frames(31);  // the first frame shows time 0, then 30 frames of 1/60 s
    EXPECT_NEAR(a.state("Slide")->time, 0.5, 1e-4);
    EXPECT_NEAR(a.transform().localPosition().y, 2.f, 1e-3);
    // The second play succeeds and is counted as a request, but the clock runs on to 31/60 s
    // instead of going back to 0, and no second "clip.play" line is traced.
    EXPECT_TRUE(a.play("Slide"));
    w.frames(1);
    EXPECT_NEAR(a.state("Slide")->time, 31.0 / 60, 1e-4);
    EXPECT_EQ(a.state("Slide")->requestCount(), 2);
    EXPECT_EQ(count(w.events("clip.play"), R"("object":"Mover")"), 1);
}

TEST(Animation, PlayingAnotherClipStopsTheOneThatPlays) {
    Loaded loaded;
    World& w = loaded.w;
    Animation& a = animOf(w, "Mover");
    a.play("Slide");
    w.frames(10);
    a.play("Spin");
    // No frame runs between the second play and these checks: the old clip is stopped, and traced
    // as replaced, inside the call itself.
    EXPECT_FALSE(a.isPlaying("Slide"));
    EXPECT_TRUE(a.isPlaying("Spin"));
    EXPECT_TRUE(a.isPlaying());
    EXPECT_EQ(count(w.events("clip.stop"), "\"why\":\"replaced\""), 1);
    a.stop();
    EXPECT_FALSE(a.isPlaying());
}

TEST(Animation, WrapModesDecideWhatHappensAtTheEnd) {
    // Each frame count has one extra because the first frame shows time 0. For the loop, 150
    // frames after it are 2.5 s, which is 0.5 s into the second lap of a 2 s half turn, so a
    // quarter of 180 degrees: 45.
    struct Row {
        const char* clip;
        int frames;
        bool playing;
        float value;  // the animated value after those frames
        int axis;     // 0 position.x, 1 position.y, 2 rotation.y
    } rows[] = {
        {"Slide", 1 + 90, false, 2.f, 0},  // once: stopped, last frame kept
        {"Spin", 1 + 150, true, 45.f, 2},  // loop: 2.5 s into a 2 s clip
        {"Rise", 1 + 120, true, 3.f, 1},   // clamp: still playing, holding the last frame
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.clip);
        // A fresh world for each row, so the pose that one clip leaves behind cannot pass for the
        // result of the next.
        Loaded loaded;
        World& w = loaded.w;
        Animation& a = animOf(w, "Mover");
        a.play(r.clip);
        w.frames(r.frames);
        EXPECT_EQ(a.isPlaying(r.clip), r.playing);
        const Transform& t = a.transform();
        // Picks the one component the row's clip is judged by.
        const float got = r.axis == 0   ? t.localPosition().x
                          : r.axis == 1 ? t.localPosition().y
                                        : t.localEulerAngles().y;
        EXPECT_NEAR(got, r.value, 1e-2);
    }
}

TEST(Animation, AFinishedOnceClipPlaysAgainFromItsStart) {
    Loaded loaded;
    World& w = loaded.w;
    Animation& a = animOf(w, "Mover");
    a.play("Slide");
    // The clock would stand at 69/60 = 1.15 s here, which is past the end of the clip, so it has
    // stopped by itself and is traced with the reason "end".
    w.frames(70);
    ASSERT_FALSE(a.isPlaying());
    EXPECT_EQ(count(w.events("clip.stop"), R"("object":"Mover","clip":"Slide","why":"end")"), 1);
    a.play("Slide");
    w.frames(1);
    EXPECT_TRUE(a.isPlaying("Slide"));
    // The first frame after a play shows time 0, so x is back at its start value and no longer at
    // the 2 that the finished clip held.
    EXPECT_NEAR(a.transform().localPosition().x, 0.f, 1e-4);
}

TEST(Animation, AStateCanBeToldToPlayOnceOverItsClipsLoop) {
    Loaded loaded;
    World& w = loaded.w;
    Animation& a = animOf(w, "Mover");
    // The mode set on the state wins over the loop in the clip. 130 frames after the first are
    // about 2.17 s of a 2 s clip: a loop would have wrapped to about 15 degrees, while Once stops
    // at the full 180.
    a.state("Spin")->wrapMode = WrapMode::Once;
    a.play("Spin");
    w.frames(1 + 130);
    EXPECT_FALSE(a.isPlaying("Spin"));
    // Compares rotations by the size of their dot product, since a quaternion and its negative are
    // the same rotation. Euler angles would be a poor check here, as a half turn can be written in
    // more than one way.
    EXPECT_NEAR(std::abs(glm::dot(a.transform().localRotation(), quatFromEuler({0, 180, 0}))), 1.f, 1e-4);
}

TEST(Animation, DefaultClipPlaysAutomaticallyAndDrivesAChildByPath) {
    Loaded loaded;
    World& w = loaded.w;
    Animation& rig = animOf(w, "Rig");
    // Nothing has called play: the component started its default clip when the scene was loaded.
    EXPECT_TRUE(rig.isPlaying("ChildMove"));
    w.frames(31);
    GameObject* hand = w.scene().findByFileId("hand");
    ASSERT_NE(hand, nullptr);
    // The clip's curve names the child by path, so half a second of it shows on the hand and must
    // leave the scale of the rig at 1.
    EXPECT_NEAR(hand->transform().localScale().x, 2.f, 1e-3);
    EXPECT_FLOAT_EQ(rig.transform().localScale().x, 1.f);  // the clip's own object is not touched
    rig.stop();
    // Without a name, play falls back to the default clip, and it still does so after a stop.
    EXPECT_TRUE(rig.play());
}

TEST(Animation, EventsCallOperationsWithTheirArgumentsAtTheirTimes) {
    Loaded loaded;
    World& w = loaded.w;
    Animation& a = animOf(w, "Mover");
    Probe& p = *a.gameObject().getComponent<Probe>();
    a.play("Ticks");
    // The next frame to run is the first one the clip is sampled in, at time 0. Events at 0, 0.5
    // and 1 s are therefore due in that frame and 30 and 60 frames later, and 80 frames cover the
    // last of them.
    const auto f0 = w.engine().time().frameCount + 1;
    w.frames(80);
    const std::vector<std::string> want{"Ping@" + std::to_string(f0),
                                        "SetLabel:half@" + std::to_string(f0 + 30),
                                        "SetSpeed@" + std::to_string(f0 + 60)};
    EXPECT_EQ(p.got, want);
    EXPECT_FLOAT_EQ(p.speed, 2.5f);
    // The trace has one line for each event, with the number of components that took it.
    EXPECT_EQ(count(w.events("clip.event"), "\"receivers\":1"), 3);
}

TEST(Animation, ClipsFreezeAtTimeScaleZero) {
    Loaded loaded;
    World& w = loaded.w;
    Animation& a = animOf(w, "Mover");
    Probe& p = *a.gameObject().getComponent<Probe>();
    a.play("Ticks");
    w.frames(10);
    w.engine().setTimeScale(0);
    w.frames(120);
    // The first ten frames bring the clock to 9/60 s, and the 120 frames at scale zero add nothing
    // to it.
    EXPECT_NEAR(a.state("Ticks")->time, 9.0 / 60, 1e-4);
    EXPECT_EQ(p.got.size(), 1u);  // only the event at 0
    w.engine().setTimeScale(1);
    // The clock goes on from 9/60 to 39/60 = 0.65 s. That passes the event at 0.5 s but not the
    // one at 1 s, so there are two entries in total.
    w.frames(30);
    EXPECT_EQ(p.got.size(), 2u);
}

TEST(Animation, LoopingClipsFireTheirEventsEveryLap) {
    Loaded loaded;
    World& w = loaded.w;
    Animation& a = animOf(w, "Mover");
    Probe& p = *a.gameObject().getComponent<Probe>();
    a.play("LoopTick");
    // The events fall at 0.25, 0.75, 1.25 and 1.75 s, one in each of the four laps.
    w.frames(1 + 120);  // 2 s of a 0.5 s loop with an event at 0.25
    EXPECT_EQ(p.got.size(), 4u);
}

TEST(Animation, MistakesAreLoggedAndPlayGoesOn) {
    Loaded loaded;
    World& w = loaded.w;
    Animation& a = animOf(w, "Mover");
    // An unknown clip is refused with a false result and a log line, not with an exception, so the
    // same component can go on to play another clip.
    EXPECT_FALSE(a.play("NoSuchClip"));
    EXPECT_TRUE(w.logged("has no clip 'NoSuchClip'"));
    a.play("Orphan");
    w.frames(20);
    EXPECT_TRUE(w.logged("Animation event 'NobodyHasThis' of clip 'Orphan' on 'Mover' has no receiver"));
    // An event that nobody handles is still traced, with zero receivers, as well as being logged.
    EXPECT_EQ(count(w.events("clip.event"), "\"receivers\":0"), 1);
}

TEST(Animation, AFadeDrivesAlphaAndItsEndEventLoadsTheNextScene) {
    Loaded loaded;
    World& w = loaded.w;
    GameObject* panel = w.scene().findWithTag("panelFoo");
    ASSERT_NE(panel, nullptr);
    // This pointer belongs to the first scene. The colour is read after 31 frames, while that
    // scene is still loaded, and must not be read after the fade has switched scenes.
    auto* tint = panel->getComponent<anim_probes::Tint>();
    panel->getComponent<Animation>()->play("FadeOut_Test");
    w.frames(31);
    EXPECT_NEAR(tint->c.a, 0.5f, 1e-3);
    EXPECT_FLOAT_EQ(tint->c.r, 0.f);  // only alpha is animated
    // These frames make 61 in total, so the clock reaches 60/60 = 1 s, where the end event asks
    // for the next scene. The load is done before the call returns.
    w.frames(30);
    ASSERT_EQ(w.scene().name(), "next_scene");
    EXPECT_EQ(count(w.events("clip.event"), "\"function\":\"LoadScene\""), 1);
    EXPECT_EQ(count(w.events("scene.loaded"), "next_scene"), 1);
}

TEST(Animation, AnEndEventCanLoadByBuildIndex) {
    Loaded loaded;
    World& w = loaded.w;
    // The event of this clip picks the scene by its build index instead of its name, and must
    // arrive at the same scene.
    w.scene().findWithTag("panelFoo")->getComponent<Animation>()->play("FadeToIndex");
    w.frames(40);
    EXPECT_EQ(w.scene().name(), "next_scene");
}

TEST(Animation, TheSampleFadeDimsItsPanelAndItsEndEventLoadsTheNextScene) {
    // No test types are registered for this world, so the sample has to work with the engine's own
    // components alone.
    World w({.scenesDir = testing_support::sourceDir() + "/scenes/samples/fade"});
    ASSERT_TRUE(w.load("fade_start"));
    auto* panel = w.scene().findWithTag("panelFoo");
    ASSERT_NE(panel, nullptr);
    // The test does not depend on which component draws the panel: it takes the first one that can
    // be cast to a colour target.
    ColorTarget* image = nullptr;
    for (auto& c : panel->components())
        if (!image) image = dynamic_cast<ColorTarget*>(c.get());
    ASSERT_NE(image, nullptr);
    // No play call comes before this, so the clip must have started by itself. 30 frames after the
    // first one are half of the one-second fade.
    w.frames(31);
    EXPECT_NEAR(image->color().a, 0.5f, 1e-3);
    w.frames(30);
    EXPECT_EQ(w.scene().name(), "fade_end");
    const auto& t = w.trace();
    // Finds the first trace line that contains the text. Comparing two such positions shows that
    // the clip event was traced before the scene load that it caused.
    auto at = [&](const char* part) {
        return std::find_if(t.begin(), t.end(),
                            [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    EXPECT_LT(at(R"("ev":"clip.event","object":"FadePanel","clip":"FadeOut_Sample","function":"LoadScene")"),
              at(R"("ev":"scene.loaded","name":"fade_end")"));
    EXPECT_EQ(w.errors(), 0);
}

TEST(ClipLibrary, ABrokenEntryIsReportedWithItsPathAndTheRestLoads) {
    testing_support::TempDir dir;
    const std::string file = dir.path() + "/clips.json";
    // One sound clip among four broken ones, each wrong in another way: an unknown property, an
    // unknown wrap mode, a key with a negative time and an event without a function. The temporary
    // stream is closed at the end of the statement, so the text is on disk before the library
    // reads it.
    std::ofstream(file) << R"({"clips": {
        "Good": {"curves": [{"property": "position", "keys": [[0, [0,0,0]], [1, [1,1,1]]]}]},
        "BadProp": {"curves": [{"property": "colour", "keys": [[0, 1]]}]},
        "BadWrap": {"wrap": "bounce"},
        "BadKey": {"curves": [{"property": "alpha", "keys": [[-1, 1]]}]},
        "BadEvent": {"events": [{"time": 1}]}
    }})";
    ClipLibrary lib;
    std::vector<std::string> errors;
    // Broken entries do not make the load fail; they only add errors. The result is false further
    // down, where the text is not JSON at all.
    EXPECT_TRUE(lib.loadFile(file, &errors));
    ASSERT_NE(lib.find("Good"), nullptr);
    // The single "position" entry becomes three curves, one for each axis. The length of 1 comes
    // from the last key, as the entry gives none.
    EXPECT_EQ(lib.find("Good")->curves.size(), 3u);
    EXPECT_FLOAT_EQ(lib.find("Good")->length, 1.f);
    EXPECT_EQ(lib.size(), 1u);
    const std::string all = testing::PrintToString(errors);
    for (const char* part : {"/clips/BadProp/curves/0/property", "/clips/BadWrap/wrap",
                             "/clips/BadKey/curves/0/keys/0", "/clips/BadEvent/events/0/function"})
        EXPECT_NE(all.find(part), std::string::npos) << part;
    EXPECT_NE(all.find(file), std::string::npos);
    std::ofstream(file) << "{ not json";
    errors.clear();
    EXPECT_FALSE(lib.loadFile(file, &errors));
    EXPECT_EQ(errors.size(), 1u);
}

TEST(ClipLibrary, MisshapenFilesAreReportedNotTrusted) {
    // Each text is wrong in shape or in range. 1e39 fits a double but is beyond the largest float,
    // about 3.4e38, so it must be refused before it turns into infinity as a value, a length or a
    // key time; 1e400 does not even fit a double.
    const char* files[] = {
        R"({"clips": []})",
        R"([1, 2])",
        R"({"clips": {"A": 5}})",
        R"({"clips": {"A": {"curves": [5, {"keys": [[0, 1]]}]}}})",
        R"({"clips": {"A": {"curves": [{"property": "position", "keys": [[0, [1]]]}]}}})",
        R"({"clips": {"A": {"curves": [{"property": "alpha", "keys": [[0, "x"]]}], "events": [{"time": "late"}]}}})",
        R"({"clips": {"A": {"curves": "all", "events": 3, "length": -1}}})",
        R"({"clips": {"A": {"curves": [{"property": "alpha", "keys": [[0, 1e39]]}]}}})",
        R"({"clips": {"A": {"length": 1e39}}})",
        R"({"clips": {"A": {"curves": [{"property": "alpha", "keys": [[1e39, 1]]}]}}})",
        R"({"clips": {"A": {"length": 1e400}}})",
    };
    testing_support::TempDir dir;
    for (const char* text : files) {
        SCOPED_TRACE(text);
        const std::string file = dir.path() + "/clips.json";
        std::ofstream(file) << text;
        ClipLibrary lib;
        std::vector<std::string> errors;
        lib.loadFile(file, &errors);
        // One wrong field is enough to drop the clip: nothing half-read may stay in the library.
        EXPECT_EQ(lib.size(), 0u);
        EXPECT_FALSE(errors.empty());
    }
}

}  // namespace

namespace {

// The libraries are read when a scene's Animation first asks for a clip, not when the runtime starts: a
// scene that animates nothing reads none, and a broken entry is still reported, once, when they are read.
int logCount(const World& w, const std::string& part) {
    int n = 0;
    for (const auto& [level, line] : w.logs()) n += line.find(part) != std::string::npos;
    return n;
}

TEST(ClipLibrary, IsReadWhenAnAnimationFirstAsksAndStillReportsABrokenEntry) {
    testing_support::TempDir dir;
    std::ofstream(dir.path() + "/build.json") << R"({"scenes": ["still", "moving"]})";
    // Both keys hold the same value, so x is 3 whatever the clip's time is, and the check below
    // does not depend on the number of frames.
    std::ofstream(dir.path() + "/clips.json") << R"({"clips": {
        "slide": {"curves": [{"property": "position.x", "keys": [[0, 3], [1, 3]]}]},
        "broken": {"wrap": "sideways"}}})";
    std::ofstream(dir.path() + "/still.json") << R"({"scene": "still", "objects": [{"name": "Post"}]})";
    std::ofstream(dir.path() + "/moving.json") << R"({"scene": "moving", "objects": [
        {"name": "Walker", "components": [{"type": "Animation", "clip": "slide"}]}]})";

    World w{{.scenesDir = dir.path()}};
    ASSERT_TRUE(w.load("still"));
    w.frames(2);
    // The broken entry is already on disk, so a count of zero shows that loading a scene without
    // an Animation did not read the library.
    EXPECT_EQ(logCount(w, "Library error"), 0) << "read before any Animation asked";
    ASSERT_TRUE(w.load("moving"));
    w.frames(2);
    EXPECT_FLOAT_EQ(w.scene().find("Walker")->transform().position().x, 3.f);
    EXPECT_EQ(logCount(w, "Library error: "), 1);
    EXPECT_TRUE(w.logged("clips.json: /clips/broken/wrap: expected \"once\", \"loop\" or \"clamp\""));
    // The second load makes a new Animation that asks for its clip again. The error count stays at
    // 1 because the library is not read a second time.
    ASSERT_TRUE(w.load("moving"));
    EXPECT_EQ(logCount(w, "Library error: "), 1) << "read once";
}

// Two scenes' clips of one name: the library keeps the first and reports the second; a component holds a
// library clip under a name of its own, so each scene's script can play "a1".
TEST(ClipLibrary, ANameDefinedInTwoFilesIsReportedAndAComponentCanRenameAClip) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.path() + "/clips");
    std::ofstream(dir.path() + "/build.json") << R"({"scenes": ["s"]})";
    // The values 1, 7 and 5 tell the clips apart by the position they hold: 1 is the first "a1", 7
    // the duplicate that must be dropped, and 5 the clip that is played under another name.
    std::ofstream(dir.path() + "/clips.json") << R"({"clips": {
        "a1": {"curves": [{"property": "position.x", "keys": [[0, 1], [1, 1]]}]}}})";
    std::ofstream(dir.path() + "/clips/finale.json") << R"({"clips": {
        "a1": {"curves": [{"property": "position.x", "keys": [[0, 7], [1, 7]]}]},
        "finale_a1": {"curves": [{"property": "position.x", "keys": [[0, 5], [1, 5]]}]}}})";
    // An entry of the form "name=clip" holds a library clip under a local name. Walker's "a1" is
    // thus "finale_a1", while Other has no such entry and gets the library's own "a1".
    std::ofstream(dir.path() + "/s.json") << R"({"scene": "s", "objects": [
        {"name": "Walker", "components": [{"type": "Animation", "clips": ["a1=finale_a1"], "clip": "a1"}]},
        {"name": "Other", "components": [{"type": "Animation", "clip": "a1"}]}]})";

    ClipLibrary lib;
    std::vector<std::string> errors;
    lib.loadFolder(dir.path(), &errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("clips/finale.json: /clips/a1: clip 'a1' is already defined in"),
              std::string::npos)
        << errors[0];
    // Two clips remain: the first "a1" and "finale_a1". The duplicate name costs only the second
    // definition, not the rest of its file.
    EXPECT_EQ(lib.size(), 2u);

    World w{{.scenesDir = dir.path()}};
    ASSERT_TRUE(w.load("s"));
    w.frames(2);
    const struct {
        const char* object;
        float x;
    } cases[] = {{"Walker", 5}, {"Other", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        Animation& a = animOf(w, c.object);
        EXPECT_TRUE(a.isPlaying("a1"));
        // The default clip "a1" is found among the clips the component already holds, so the
        // library's clip of that name is not added as a second state.
        EXPECT_EQ(a.states().size(), 1u);
        EXPECT_FLOAT_EQ(w.scene().find(c.object)->transform().position().x, c.x);
    }
    EXPECT_TRUE(w.logged("is already defined in"));
}

}  // namespace
