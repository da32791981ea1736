// The forced look-back events, driven through the engine: the player's capsule walks into the volume and
// the world is stepped frame by frame while every watched value is recorded with the time it changed.

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/anim/clip.h"
#include "engine/render/components.h"
#include "game/monsters/look_back.h"
#include "monsters_fixture.h"

namespace monsters_test {
namespace {

constexpr double kFrame = 1.0 / 60.0;

/// One expected change: `at` seconds after the entry, `what` takes `value`.
struct Row {
    double at;
    const char* what;
    double value;
};

struct Change {
    double at;
    std::string what;
    double value;
};

struct LookBack : MonsterScene {
    engine::Component* zone = nullptr;
    GameObject* cutsceneCamera = nullptr;
    std::vector<std::pair<std::string, std::function<double()>>> watches;
    std::map<std::string, double> last;
    std::vector<Change> changes;
    double t0 = 0;

    void watch(const std::string& what, std::function<double()> value) {
        watches.emplace_back(what, std::move(value));
    }
    void watchActive(const std::string& what, GameObject& o) {
        watch(what, [r = engine::Ref<GameObject>(&o)] {
            GameObject* g = r.get();
            return g && g->activeSelf() ? 1.0 : 0.0;
        });
    }
    /// Which camera draws: 0 the player's, 1 the cutscene camera, -1 another or none.
    void watchView() {
        watch("view", [this] {
            const engine::render::Camera* c = engine::render::activeCamera(*scene);
            if (c && &c->gameObject() == camera) return 0.0;
            if (c && &c->gameObject() == cutsceneCamera) return 1.0;
            return -1.0;
        });
    }
    void record() {
        for (auto& [what, value] : watches) {
            const double v = value();
            auto it = last.find(what);
            if (it == last.end()) {
                last[what] = v;
            } else if (std::abs(it->second - v) > 1e-6) {
                changes.push_back({world.time() - t0, what, v});
                it->second = v;
            }
        }
    }
    /// Takes the values before the entry, walks the capsule into the zone and marks the entry's frame.
    void walkIn() {
        record();
        moveTo(zone->gameObject().transform().position());
        ASSERT_GE(until([&] { return !player->activeSelf(); }, 1.0), 0)
            << "the entry switches the player off";
        t0 = world.time();
        record();
    }
    /// Steps until `t` seconds after the entry, recording every change.
    void runTo(double t) {
        while (world.time() - t0 < t) {
            world.frames(1);
            record();
        }
    }
    /// Every row happened once, within a frame before (the routine's own switches) to two frames after
    /// (flagged steps run on the next frame) its time, and nothing watched changed that no row names.
    void expectRows(const std::vector<Row>& rows) {
        std::map<std::string, int> expected, seen;
        for (const Row& r : rows) ++expected[r.what];
        for (const Change& c : changes) ++seen[c.what];
        for (const auto& [what, n] : seen) EXPECT_EQ(n, expected[what]) << "changes of " << what;
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.what) + " at " + std::to_string(r.at));
            const Change* best = nullptr;
            for (const Change& c : changes)
                if (c.what == r.what && std::abs(c.value - r.value) < 1e-4 &&
                    (!best || std::abs(c.at - r.at) < std::abs(best->at - r.at)))
                    best = &c;
            ASSERT_NE(best, nullptr) << "never took " << r.value;
            EXPECT_GE(best->at, r.at - kFrame - 1e-6);
            EXPECT_LE(best->at, r.at + 2 * kFrame + 1e-6);
        }
    }

    GameObject& cameraObject(const std::string& name) {
        GameObject& o = obj(name);
        o.addComponent<engine::render::Camera>().depth = 1;
        return o;
    }
    GameObject& caption(const std::string& name) {
        GameObject& o = obj(name);
        set(*zone, name, o);
        watchActive(name, o);
        return o;
    }
    void watchClip(const std::string& object, const std::string& clip) {
        watch(clip, [this, object, clip] { return clipPlays(object, clip); });
    }
    void watchSound() {
        const std::string name = zone->gameObject().name();
        watch("sound.play", [this, name] { return soundPlays(name); });
        watch("sound.stop", [this, name] { return soundStops(name); });
    }
    int starts() const { return traced("story.start", "\"object\":\"" + zone->gameObject().name() + "\""); }

    /// PlayerStop with every reference of the scene it expects; the fade's end switches to "FinalStory1".
    void playerStop() {
        zone = &zoneByName("lookBack", "PlayerStop");
        source(zone->gameObject(), "beat", 1.0f);
        set(*zone, "Player", *player);
        cutsceneCamera = &cameraObject("Camera3");
        set(*zone, "Camera3", *cutsceneCamera);
        for (const char* p : {"Panel1", "Panel2", "Panel3", "Panel4", "Panel5", "Panel5_5", "Panel6",
                              "Panel6_5", "Panel7", "Panel8", "Panel9"})
            caption(p);
        set(*zone, "blur", *camera);
        GameObject& sit = obj("sit");
        GameObject& up = obj("up");
        set(*zone, "sit", sit);
        set(*zone, "up", up);
        clips("turningCam", {"turnBack"}, "Camera2");
        GameObject& monster = obj("Monster");
        engine::Animator& yell = animator(monster, {"yell"});
        set(*zone, "Monster", monster);
        set(*zone, "Monster_Yell2", monster);
        engine::Animation& fade = clips("fadePanel", {}, "panel67");
        auto clip = std::make_shared<engine::AnimClip>();
        clip->name = "FadeOut_67";
        clip->length = 1;
        clip->events.push_back({1.f, "LoadScene", engine::Value::string("FinalStory1")});
        fade.addClip(clip, "FadeOut_67");
        fade.gameObject().addComponent<engine::SceneSwitch>();

        watchActive("player", *player);
        watchView();
        watchActive("Camera3", *cutsceneCamera);
        watchActive("sit", sit);
        watchActive("up", up);
        watchActive("Monster", monster);
        watch("yell", [&yell] { return yell.getBool("yell") ? 1.0 : 0.0; });
        watchClip("turningCam", "turnBack");
        watchClip("fadePanel", "FadeOut_67");
        watchSound();
        watch("blur", [this] { return blur->blurAmount; });
        watch("vignette", [this] { return vignette->intensity; });
        watch("switch", [this] { return traced("scene.request", "\"name\":\"FinalStory1\""); });
        world.frames(1);
    }

    /// Trigger_statue with every reference of the scene it expects (the sound on its own object unless
    /// `ownSound` is false).
    void triggerStatue(bool ownSound = true) {
        zone = &zoneByName("statueZone", "Trigger_statue");
        if (ownSound)
            source(zone->gameObject(), "ding", 10.0f);  // still playing when the second turn stops it
        set(*zone, "Player", *player);
        cutsceneCamera = &cameraObject("cutsceneCam");
        set(*zone, "Camera2", *cutsceneCamera);
        for (const char* p : {"Panel1", "Panel2", "Panel3", "Panel4"}) caption(p);
        clips("turningCam", {"turnBackAgain", "turnBack2"}, "Camera2");
        engine::Animation& overlay = clips("overlay", {"opacityToBlack"}, "BBB");
        GameObject& statues = obj("statues");
        set(*zone, "statues", statues);

        watchActive("player", *player);
        watchView();
        watchActive("Camera2", *cutsceneCamera);
        watchActive("statues", statues);
        watchActive("BBB", overlay.gameObject());
        watchClip("turningCam", "turnBackAgain");
        watchClip("turningCam", "turnBack2");
        watchClip("overlay", "opacityToBlack");
        watchSound();
        watch("fog", [this] { return scene->settings().fogDensity; });
        world.frames(1);
    }
};

TEST_F(LookBack, PlayerStopRunsItsCaptionsThenTurnsYellsAndFadesOut) {
    playerStop();
    // Before the entry: the cutscene camera, the captions, `up` and the monster are hidden.
    EXPECT_FALSE(cutsceneCamera->activeSelf());
    EXPECT_FALSE(scene->find("Panel1"));
    EXPECT_FALSE(scene->find("up"));
    EXPECT_FALSE(scene->find("Monster"));
    EXPECT_TRUE(scene->find("sit"));
    const int errorsBefore = world.errors();
    walkIn();
    runTo(99.0);
    EXPECT_EQ(world.errors(), errorsBefore);
    runTo(100.0);
    // clang-format off
    expectRows({
        {0.0, "player", 0}, {0.0, "Camera3", 1}, {0.0, "view", 1}, {0.0, "Panel1", 1},
        {7.0, "Panel1", 0},    {7.3, "Panel2", 1},
        {14.3, "Panel2", 0},   {14.6, "Panel3", 1},
        {21.6, "Panel3", 0},   {21.9, "Panel4", 1},
        {28.9, "Panel4", 0},   {29.2, "Panel5", 1},
        {36.2, "Panel5", 0},   {36.2, "Panel5_5", 1},
        {43.2, "Panel5_5", 0}, {43.5, "Panel6", 1},
        {59.5, "Panel6", 0},   {59.8, "Panel6_5", 1},
        {66.8, "Panel6_5", 0},
        {67.1, "sit", 0}, {67.1, "up", 1}, {67.1, "Panel7", 1},
        {74.1, "Panel7", 0},   {74.4, "Panel8", 1},
        {86.4, "Panel8", 0},   {86.7, "Panel9", 1},
        // The turn: the "Camera2" object looks back and `beat` starts.
        {92.7, "Panel9", 0}, {92.7, "turnBack", 1}, {92.7, "sound.play", 1},
        // The yell 0.4 s later restarts the same source.
        {93.1, "Monster", 1}, {93.1, "yell", 1}, {93.1, "sound.play", 2},
        // 5 s after that the fade with the strong blur; its clip's end switches the scene.
        {98.1, "FadeOut_67", 1}, {98.1, "blur", 1.1}, {98.1, "vignette", 0.703},
        {99.1, "switch", 1},
    });
    // clang-format on
    EXPECT_FALSE(player->activeSelf()) << "the player is never switched on again";
    EXPECT_EQ(starts(), 1);
}

TEST_F(LookBack, TriggerStatueTurnsTwiceDarkensAndHandsControlBack) {
    triggerStatue();
    EXPECT_FALSE(cutsceneCamera->activeSelf());
    EXPECT_FALSE(scene->find("statues"));
    EXPECT_FALSE(scene->find("Panel1"));
    EXPECT_TRUE(scene->findWithTag("Camera2")) << "the camera that turns stays on";
    const int errorsBefore = world.errors();
    walkIn();
    runTo(30.0);
    // clang-format off
    expectRows({
        {0.0, "player", 0}, {0.0, "Camera2", 1}, {0.0, "view", 1}, {0.0, "Panel1", 1},
        {6.0, "Panel1", 0}, {7.0, "Panel2", 1},
        {9.0, "Panel2", 0}, {9.0, "statues", 1}, {9.0, "turnBackAgain", 1}, {9.0, "sound.play", 1},
        {10.0, "Panel3", 1}, {14.0, "Panel3", 0},
        {15.0, "Panel4", 1}, {15.0, "turnBack2", 1}, {15.0, "opacityToBlack", 1}, {15.0, "sound.stop", 1},
        {19.0, "Panel4", 0},
        // The overlay goes with the routine's last step; play resumes on the next frame.
        {24.0, "BBB", 0}, {24.0, "player", 1}, {24.0, "Camera2", 0}, {24.0, "view", 0}, {24.0, "fog", 0.003},
    });
    // clang-format on
    EXPECT_EQ(world.errors(), errorsBefore);
    EXPECT_EQ(starts(), 1);

    // Back in control: a fog change by a scare zone further on is not undone.
    engine::Component& red = zoneByName("redWall", "InvisibleWall_red", {10, 1, 0});
    GameObject& ghost = obj("ghost");
    set(red, "monster", ghost);
    set(red, "monster2", ghost);
    world.frames(1);
    moveTo({10, 1.1f, 0});
    EXPECT_TRUE(ghost.activeSelf());
    world.seconds(2);
    EXPECT_FLOAT_EQ(scene->settings().fogDensity, 0.01f);
}

TEST_F(LookBack, EnteringAgainStartsNothing) {
    // (member, seconds after the first entry at which the capsule, switched on, walks out and in again)
    struct Case {
        const char* member;
        double again;
        const char* firstTurn;
    };
    const Case cases[] = {
        {"PlayerStop", 20.0, "turnBack"},
        {"Trigger_statue", 12.0, "turnBackAgain"},  // while it runs
        {"Trigger_statue", 26.0, "turnBackAgain"},  // after play resumed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " at " + std::to_string(c.again));
        newScene(c.member);
        watches.clear();
        last.clear();
        changes.clear();
        if (std::string(c.member) == "PlayerStop")
            playerStop();
        else
            triggerStatue();
        walkIn();
        runTo(c.again);
        player->setActive(true);
        leave();
        world.frames(3);
        enter(*zone);
        runTo(c.again + 3);
        EXPECT_EQ(starts(), 1);
        EXPECT_FALSE(scene->find("Panel1")) << "the first caption is not shown again";
        EXPECT_TRUE(player->activeSelf()) << "the entry did not switch the player off again";
        EXPECT_LE(clipPlays("turningCam", c.firstTurn), 1);
    }
}

TEST_F(LookBack, AMissingSoundHoldsBackTheTurnsUntilItIsSet) {
    // No own audio source: the steps that play or stop `ding` fail and are tried again every frame.
    triggerStatue(false);
    walkIn();
    runTo(9.2);
    EXPECT_EQ(clipPlays("turningCam", "turnBackAgain"), 1) << "the step stops at the sound, after the clip";
    runTo(10.5);
    EXPECT_GE(clipPlays("turningCam", "turnBackAgain"), 2)
        << "tried again: the ended clip is asked for again";
    EXPECT_TRUE(world.logged("update of Trigger_statue"));
    EXPECT_TRUE(scene->find("Panel3")) << "the routine goes on";
    runTo(16.0);
    EXPECT_TRUE(scene->find("Panel4"));
    EXPECT_EQ(clipPlays("turningCam", "turnBack2"), 0) << "the step after the failing one waits too";
    EXPECT_EQ(clipPlays("overlay", "opacityToBlack"), 0);

    GameObject& speaker = obj("speaker");
    source(speaker, "ding", 10.0f);
    set(*zone, "ding", speaker);
    world.frames(2);
    // Both turns get through in the same frame, in order: the sound starts and is stopped at once.
    EXPECT_EQ(soundPlays("speaker"), 1);
    EXPECT_EQ(soundStops("speaker"), 1);
    EXPECT_EQ(clipPlays("turningCam", "turnBack2"), 1);
    EXPECT_EQ(clipPlays("overlay", "opacityToBlack"), 1);
    const int firstTurns = clipPlays("turningCam", "turnBackAgain");
    runTo(24.5);
    EXPECT_EQ(clipPlays("turningCam", "turnBackAgain"), firstTurns) << "done steps are not run again";
    EXPECT_EQ(soundPlays("speaker"), 1);
    EXPECT_TRUE(player->activeSelf());
    EXPECT_FALSE(cutsceneCamera->activeSelf());
}

TEST_F(LookBack, ScenesSetTheFieldsInTheirDeclaredOrder) {
    const std::pair<const char*, std::vector<std::string>> members[] = {
        {"PlayerStop",
         {"Player",    "Camera3",  "Panel1",        "Panel2", "Panel3",  "Panel4", "Panel5", "Panel5_5",
          "Panel6",    "Panel6_5", "Panel7",        "Panel8", "Panel9",  "blur",   "sit",    "up",
          "panel_Foo", "Monster",  "Monster_Yell2", "ding",   "panel67", "beat"}},
        {"Trigger_statue",
         {"Player", "Camera2", "Panel1", "Panel2", "Panel3", "Panel4", "panel_Foo", "panel_B", "statues",
          "ding"}},
    };
    for (const auto& [type, fields] : members) {
        SCOPED_TRACE(type);
        const engine::TypeInfo* t = world.engine().registry()->find(type);
        ASSERT_NE(t, nullptr);
        std::vector<std::string> names;
        for (const engine::FieldInfo& f : t->fields) names.push_back(f.name);
        EXPECT_EQ(names, fields);
    }
}

}  // namespace
}  // namespace monsters_test
