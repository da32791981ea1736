// Info panels, zone music, volume settings and the checkpoint: driven through zones and presses.
#include <gtest/gtest.h>

#include "engine/anim/animation.h"
#include "engine/anim/clip.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/module.h"
#include "engine/core/engine.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs.h"
#include "engine/render/components.h"
#include "engine/ui/components.h"
#include "game/register.h"
#include "game/shell/audio_settings.h"
#include "game/shell/info_panels.h"
#include "game/shell/position_save.h"
#include "support/world.h"

using namespace engine;
using testing_support::World;

namespace {
// A scene with the player's capsule far from a 2 m trigger box at the origin.
struct ZoneScene : ::testing::Test {
    World world{{.registerTypes = game::registerGameTypes}};
    // SetUp assigns these three pointers again on each call, so after a second SetUp inside a test
    // they refer to the new player and zone, not to those of the earlier round.
    Scene* scene = nullptr;
    GameObject* player = nullptr;
    GameObject* zone = nullptr;

    void SetUp() override {
        scene = &world.emptyScene();
        player = &scene->createObject("Player");
        player->setTag("Player");
        player->addComponent<CharacterController>();
        // Same height as the zone's centre and 20 m away along X, so enter and leave differ in X
        // alone.
        player->transform().setPosition({20, 1, 0});
        zone = &scene->createObject("Zone");
        // With its centre at (0, 1, 0), the box covers X and Z from -1 to 1 and Y from 0 to 2.
        zone->addComponent<BoxCollider>().setSize({2, 2, 2});
        zone->getComponent<BoxCollider>()->setTrigger(true);
        zone->transform().setPosition({0, 1, 0});
    }
    // Panels start hidden by default, so a visible one proves the component showed it. Tests that
    // check hiding at start pass true instead.
    GameObject& panel(const char* name, bool active = false) {
        GameObject& o = scene->createObject(name);
        o.setActive(active);
        return o;
    }
    void enter() { move({0, 1, 0}); }
    void leave() { move({20, 1, 0}); }
    // The player is teleported, not walked, and one frame is run so the trigger change is handled
    // before the caller checks anything. Effects that a component applies in its per-frame update
    // may need a further frame, which is why some tests call frames again after enter.
    void move(Vec3 p) {
        player->transform().setPosition(p);
        world.frames(1);
    }
    // Taps a virtual button by name, then runs the frame in which components see the press.
    // Physical keys take a different path, tapKey.
    void press(const char* button) {
        world.input().tapButton(button);
        world.frames(1);
    }
};
}  // namespace

TEST_F(ZoneScene, PhoneMessageTogglesOnItsButtonAndLeavingHides) {
    struct Row {
        const char* type;
        const char* button;
    };
    for (Row r : {Row{"phoneMessage", "E"}, Row{"phoneMessage_EE", "EE"}}) {
        SCOPED_TRACE(r.type);
        // A fresh zone for this row keeps the previous row's message component off the object
        // under test.
        SetUp();
        GameObject& story = panel("Story");
        // The two branches have different pointer types, so one is cast to the shared base and the
        // other converts to it. The rest of the loop then drives both types alike.
        game::PhoneMessageBase* m =
            r.type == std::string("phoneMessage")
                ? static_cast<game::PhoneMessageBase*>(&zone->addComponent<game::phoneMessage>())
                : &zone->addComponent<game::phoneMessage_EE>();
        m->StoryPanel = &story;
        press(r.button);
        EXPECT_FALSE(story.activeSelf()) << "outside the zone nothing happens";
        enter();
        EXPECT_TRUE(m->range);
        press(r.button);
        EXPECT_TRUE(story.activeSelf());
        press(r.button);
        EXPECT_FALSE(story.activeSelf());
        press(r.button);
        EXPECT_TRUE(story.activeSelf());
        leave();
        EXPECT_FALSE(story.activeSelf()) << "leaving always hides it";
        // Three presses inside turned c true, false, true, and leaving hid the panel without
        // touching c. The next press therefore flips c to false, which hides an already hidden
        // panel, and it takes a second press to show it.
        EXPECT_TRUE(m->c) << "the toggle keeps its value";
        enter();
        press(r.button);
        EXPECT_FALSE(story.activeSelf()) << "first press on return keeps it hidden";
        press(r.button);
        EXPECT_TRUE(story.activeSelf());
    }
}

TEST_F(ZoneScene, PanelZonesShowWhileInsideOnlyForThePlayer) {
    GameObject& open = panel("Open");
    auto& p = zone->addComponent<game::UIAppear_Panel>();
    p.OpenPanel = &open;
    GameObject& prop = scene->createObject("Prop");
    prop.addComponent<SphereCollider>();
    // Kinematic, so gravity does not pull the prop out of the zone's centre while the frames run.
    prop.addComponent<Rigidbody>().setKinematic(true);
    prop.transform().setPosition({0, 1, 0});
    // Two frames give the overlap time to be reported; otherwise the check that nothing opened
    // could pass too early.
    world.frames(2);
    EXPECT_FALSE(open.activeSelf()) << "a non-player collider leaves the panel alone";
    enter();
    EXPECT_TRUE(open.activeSelf());
    leave();
    EXPECT_FALSE(open.activeSelf());
}

TEST_F(ZoneScene, GirlPanelShowsCombsForGoodWhileEIsHeld) {
    GameObject& open = panel("Open");
    GameObject& combs = panel("Combs", true);
    auto& g = zone->addComponent<game::UIAppear_Panel_girl>();
    g.OpenPanel = &open;
    g.combs = &combs;
    world.frames(1);
    EXPECT_FALSE(combs.activeSelf()) << "hidden at start";
    // setButton holds E down until it is released, unlike a tap. It goes down before the player
    // enters, so no new press happens inside and combs has to react to the held state.
    world.input().setButton("E", true);
    world.frames(1);
    EXPECT_FALSE(combs.activeSelf());
    enter();
    world.frames(1);
    EXPECT_TRUE(open.activeSelf());
    EXPECT_TRUE(combs.activeSelf());
    world.input().setButton("E", false);
    leave();
    EXPECT_FALSE(open.activeSelf());
    EXPECT_TRUE(combs.activeSelf()) << "it stays shown";
}

TEST_F(ZoneScene, TriggerShowsItsObjectsForGoodAndTrigger2DestroysItsPanel) {
    GameObject& ui = panel("Ui", true);
    GameObject& t1 = panel("T1", true);
    GameObject& t2 = panel("T2", true);
    auto& t = zone->addComponent<game::Trigger>();
    t.ui = &ui;
    t.trigger = &t1;
    t.trigger2 = &t2;
    world.frames(1);
    EXPECT_FALSE(ui.activeSelf() || t1.activeSelf() || t2.activeSelf()) << "all hidden at start";
    enter();
    world.frames(1);
    EXPECT_TRUE(ui.activeSelf() && t1.activeSelf() && t2.activeSelf());
    leave();
    EXPECT_FALSE(ui.activeSelf());
    EXPECT_TRUE(t1.activeSelf() && t2.activeSelf());

    SetUp();
    GameObject& ele = panel("Ele", true);
    // A Ref compares equal to null once its object is destroyed, so the test can watch for the
    // destruction; a raw pointer would be left dangling.
    Ref<GameObject> ui2(&panel("Ui2", true));
    auto& t2b = zone->addComponent<game::Trigger2>();
    t2b.ele = &ele;
    t2b.ui = ui2.get();
    world.frames(1);
    enter();
    EXPECT_TRUE(ele.activeSelf());
    EXPECT_TRUE(ui2->activeSelf());
    // 5.9 seconds stops just short of the six-second delay, and the further 0.2 brings the total
    // to 6.1, just past it.
    world.seconds(5.9);
    EXPECT_NE(ui2, nullptr);
    world.seconds(0.2);
    EXPECT_EQ(ui2, nullptr) << "destroyed six seconds after the entry";
    leave();
    // Hidden by hand so that the next entry has something to show. By then ui2 is gone, so that
    // entry also checks that a destroyed panel raises no error.
    ele.setActive(false);
    enter();
    EXPECT_TRUE(ele.activeSelf()) << "a later entry still shows ele";
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(ZoneScene, SwitchChapterOpensItsPanelOnEInside) {
    GameObject& ui = panel("Ui", true);
    auto& s = zone->addComponent<game::switchChapter>();
    s.ui = &ui;
    world.frames(1);
    EXPECT_FALSE(ui.activeSelf());
    press("E");
    EXPECT_FALSE(ui.activeSelf());
    enter();
    press("E");
    EXPECT_TRUE(ui.activeSelf());
    EXPECT_TRUE(s.c);
}

TEST_F(ZoneScene, RemindersHideOnKeyEAndChapterReminderGoesAfterFourSeconds) {
    GameObject& p = panel("Panel");
    zone->addComponent<game::remind>().ThePanel = &p;
    Ref<GameObject> cr(&panel("Chapter"));
    zone->addComponent<game::chapterRemind>().cr = cr.get();
    world.frames(1);
    EXPECT_TRUE(p.activeSelf());
    EXPECT_TRUE(cr->activeSelf());
    world.input().tapButton("E");  // the virtual button does not count
    world.frames(1);
    EXPECT_TRUE(p.activeSelf());
    world.input().tapKey(Key::E);
    world.frames(1);
    EXPECT_FALSE(p.activeSelf());
    // The few frames already run plus 3.8 seconds stay under four; another 0.3 passes it.
    world.seconds(3.8);
    EXPECT_NE(cr, nullptr);
    world.seconds(0.3);
    EXPECT_EQ(cr, nullptr);
    world.frames(5);
    EXPECT_EQ(world.errors(), 0) << "later requests find it gone quietly";
}

TEST_F(ZoneScene, PageControlWrapsBothWaysAndCloses) {
    GameObject& reader = panel("Reader", true);
    auto& pc = zone->addComponent<game::PageControl>();
    pc.uii = &reader;
    // Filled in step with pc.Pages, so an index here is also the component's page number.
    std::vector<GameObject*> pages;
    for (const char* n : {"P0", "P1", "P2"}) {
        pages.push_back(&panel(n));
        pc.Pages.emplace_back(pages.back());
    }
    world.frames(1);
    // Returns the index of the visible page when exactly one is visible. Otherwise the result is
    // negative and encodes the count, so it cannot pass for a page: none visible gives -10, two
    // give -12.
    auto shown = [&] {
        int which = -1, count = 0;
        for (int i = 0; i < 3; ++i)
            if (pages[i]->activeSelf()) which = i, ++count;
        return count == 1 ? which : -count - 10;
    };
    EXPECT_EQ(shown(), 0);
    press("left");
    EXPECT_EQ(shown(), 2) << "left from page 0 shows the last page";
    press("right");
    EXPECT_EQ(shown(), 0) << "right from the last page shows page 0";
    pc.Next();
    EXPECT_EQ(pc.Page(), 1);
    press("X");
    EXPECT_FALSE(reader.activeSelf());
    EXPECT_EQ(shown(), 1) << "closing keeps the page";
}

TEST_F(ZoneScene, WaterFloatLiftsButNeverPushesDown) {
    // The two heights lie on either side of 15.5: the object at 10 is raised to it, while the one
    // at 20 stays put.
    auto& low = scene->createObject("Low");
    low.addComponent<game::WaterFloat>();
    low.transform().setPosition({1, 10, 2});
    auto& high = scene->createObject("High");
    high.addComponent<game::WaterFloat>();
    high.transform().setPosition({1, 20, 2});
    world.frames(1);
    EXPECT_FLOAT_EQ(low.transform().position().y, 15.5f);
    EXPECT_FLOAT_EQ(low.transform().position().x, 1);
    EXPECT_FLOAT_EQ(high.transform().position().y, 20);
}

TEST_F(ZoneScene, NPCFollowPicksItsClipByTheDistanceItsRayHits) {
    struct Row {
        float wall;
        const char* clip;
    };
    // The rows sit at the edge of AllowedDistance, which is 5: a hit at exactly 5 still runs, and
    // 4.9 is close enough to idle.
    for (Row r : {Row{5, "running"}, Row{4.9f, "idle"}}) {
        SCOPED_TRACE(r.clip);
        SetUp();
        auto& npc = scene->createObject("Npc");
        auto& anim = npc.addComponent<Animation>();
        for (const char* name : {"running", "idle"}) {
            AnimClip c;
            c.name = name;
            c.length = 1;
            c.wrap = WrapMode::Loop;
            anim.addClip(std::make_shared<const AnimClip>(c));
        }
        auto& f = scene->createObject("Follower").addComponent<game::NPCFollow>();
        // Ten metres up, the forward ray passes well above the trigger box, whose top is at Y 2,
        // so the wall is what it meets.
        f.transform().setPosition({0, 10, 0});
        f.ThePlayer = player;
        f.TheNPC = &npc;
        f.AllowedDistance = 5;
        player->transform().setPosition({0, 10, 30});  // straight ahead along +Z, beyond the wall
        auto& wall = scene->createObject("Wall");
        wall.addComponent<BoxCollider>().setSize({10, 10, 0.2f});
        // The wall is 0.2 deep, so moving its centre 0.1 further out puts the near face at r.wall.
        // For 4.9 the centre is at 5 and the face at 4.9.
        wall.transform().setPosition({0, 10, r.wall + 0.1f});
        world.frames(2);
        EXPECT_NEAR(f.TargetDistance, r.wall, 1e-3);
        EXPECT_TRUE(anim.isPlaying(r.clip));
    }
}

TEST_F(ZoneScene, DisableRendererHidesOnlyTheRenderer) {
    auto& o = scene->createObject("Ghost");
    auto& mr = o.addComponent<render::MeshRenderer>();
    o.addComponent<BoxCollider>();
    o.addComponent<game::DisableRenderer>();
    world.frames(1);
    EXPECT_FALSE(mr.enabled());
    EXPECT_TRUE(o.activeSelf());
    EXPECT_TRUE(o.getComponent<BoxCollider>()->enabled());
}

TEST_F(ZoneScene, ZoneMusicResumesWhereItStopped) {
    auto& src = zone->addComponent<AudioSource>();
    auto& music = zone->addComponent<game::rangeMusic>();
    music.bg = &src;
    SynthParams tone;
    // Far longer than the playing time in this test, so the looping clip does not wrap and a
    // larger time really means later in the track.
    tone.length = 30;
    src.clip = AudioClipRef(std::make_shared<const AudioClip>(synthesize("theme", tone)));
    src.loop = true;
    src.play();
    world.seconds(1);
    EXPECT_TRUE(src.isPaused()) << "paused from the first frame outside the zone";
    // Read after a full second outside the zone; the check below 0.1 at the end shows the clip was
    // held almost from its start.
    const double heldAt = src.time();
    enter();
    world.seconds(0.5);
    EXPECT_TRUE(src.isPlaying());
    leave();
    const double pausedAt = src.time();
    world.seconds(1);
    EXPECT_NEAR(src.time(), pausedAt, 1e-9);
    enter();
    world.frames(2);
    EXPECT_GT(src.time(), pausedAt) << "resumed from where it was, not from the start";
    EXPECT_LT(heldAt, 0.1);
}

TEST_F(ZoneScene, CheckpointSavesThePlayersLastFrameOnAnyEntry) {
    auto& cp = zone->addComponent<game::saveload2>();
    cp.thePlayer = player;
    world.frames(1);
    EXPECT_EQ(player->transform().position(), Vec3(0)) << "no checkpoint yet: the origin";
    // Z is 5 here but 0 in SetUp and for the prop, so a saved 5 can only come from this position.
    // The two frames let the component see it before the prop arrives.
    player->transform().setPosition({20, 1, 5});
    world.frames(2);
    // A thrown prop entering the volume saves the player's position too.
    auto& prop = scene->createObject("Prop");
    prop.addComponent<SphereCollider>().setRadius(0.2f);
    // Without gravity the prop stays inside the box where it is placed.
    prop.addComponent<Rigidbody>().setUseGravity(false);
    prop.transform().setPosition({0, 1, 0});
    world.frames(2);
    Prefs& p = world.runtime().prefs();
    EXPECT_FLOAT_EQ(p.getFloat("XPosition"), 20);
    EXPECT_FLOAT_EQ(p.getFloat("ZPosition"), 5);
}

TEST_F(ZoneScene, VolumeSlidersPassTheirValueUnchanged) {
    // The component's AudioMixerRef below names this mixer, so both strings must match.
    AudioMixer& mixer = world.engine().service<AudioSystem>()->addMixer("GameMixer");
    mixer.addGroup("Master");
    mixer.addGroup("Music", "Master");
    mixer.addGroup("SoundEffect", "Master");
    mixer.expose("MasterVolume", "Master");
    mixer.expose("MusicVolume", "Music");
    mixer.expose("SoundEffectVolume", "SoundEffect");
    auto& m = zone->addComponent<game::AudioManager>();
    m.audioMixer = AudioMixerRef("GameMixer");
    struct Row {
        const char* op;
        const char* param;
        float value;
    };
    // Two negative values and a positive one would reveal clamping at zero or a change of scale.
    // They are exactly representable as floats, so the comparison can be exact.
    for (Row r : {Row{"SetMasterVolume", "MasterVolume", -12.5f}, Row{"SetMusicVolume", "MusicVolume", -80.f},
                  Row{"SetSoundEffectVolume", "SoundEffectVolume", 3.25f}}) {
        // The setter is called by name through the registry, and the assertion stops the test if
        // the call fails, before a stale value is read.
        ASSERT_TRUE(world.runtime().registry().invoke(m, r.op, Value::number(r.value))) << r.op;
        EXPECT_EQ(mixer.getFloat(r.param), r.value) << r.param;
    }
}
