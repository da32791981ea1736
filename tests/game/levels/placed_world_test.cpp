// The storeroom behind the chapter hall's wood door (Storeroom): its script walks the room and back to the
// hall; in process, the cell that opens only with its key, the cupboard that closes behind the player, the
// egg room's door that opens once, the girl's combs, the gate that opens at a touch, the item list that
// pauses, and the player's place kept across a restart of the game; the yard walked with the rigid-body
// player and its touch look; the prologue; the volume settings of every level's pause menu.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/components.h"
#include "engine/ui/ui.h"
#include "game/player/touch_controls.h"
#include "levels_fixture.h"

namespace {

using levels_fixture::Lines;

// Plays levels through simulated input and checks them in two ways: scripted runs are judged by
// the events in their trace, while in-process worlds are stepped frame by frame and their objects
// read directly. The in-process tests set the input, run frames so that the scripts see it, and
// only then look at the result. Where a test searches the trace, it first notes the trace's
// length, so that earlier events cannot satisfy the check. The two fixtures bring each test to a
// freshly entered storeroom or yard, and the restart test joins two runtimes only through a shared
// preferences folder.
TEST(StoreroomScript, WalksTheRoomOpeningItsDoorsAndLeavesByTheWoodDoorForTheHall) {
    const Lines trace = levels_fixture::playScript("Storeroom", "Storeroom.input", 30);
    EXPECT_EQ(levels_fixture::loadedScenes(trace), (Lines{"Storeroom", "ChapterHall"}));
    levels_fixture::expectInOrder(trace,
                                  {
                                      R"("ev":"object.active","name":"JailKey","active":false)",
                                      R"("ev":"clip.play","object":"Door_A","clip":"openJailDoor")",
                                      R"("ev":"animator.set","object":"Door","param":"open","value":true)",
                                      R"("ev":"animator.set","object":"Door","param":"open","value":false)",
                                      R"("ev":"clip.play","object":"Door_Egg","clip":"Egg1_door")",
                                      R"("ev":"object.active","name":"Combs","active":true)",
                                      R"("ev":"object.active","name":"ItemsPanel","active":true)",
                                      R"("ev":"object.active","name":"ItemsPanel","active":false)",
                                      R"("ev":"clip.play","object":"Open1","clip":"Open1")",
                                      R"("ev":"object.active","name":"Altar","active":true)",
                                      R"("ev":"clip.play","object":"位置以這為主","clip":"opendoor")",
                                      R"("ev":"scene.request","name":"ChapterHall")",
                                  });
}

struct Store : levels_fixture::LevelWorld {
    void SetUp() override { start("Storeroom"); }
    // False for a hidden object, for one under a hidden parent and for one that no longer exists.
    // A test that must tell destroyed from hidden compares byId with nullptr instead.
    bool on(const std::string& id) { return byId(id) != nullptr && byId(id)->activeInHierarchy(); }
    // Takes only x and z from the zone and puts the player at height 0, whatever the height of the
    // zone's own origin. The zone's id must exist in the scene.
    void at(const std::string& zone) {
        const engine::Vec3 p = byId(zone)->transform().position();
        teleport({p.x, 0, p.z});
    }
    // The frame after the release lets the scripts see the button up, so two calls in a row are
    // two separate presses and not one long one.
    void holdE(double s) {
        world.input().setButton("E", true);
        world.seconds(s);
        world.input().setButton("E", false);
        world.frames(1);
    }
};

TEST(HallWoodDoor, KeyEAtItSwingsItOpenAndLeadsIntoTheStoreroom) {
    testing_support::World world{
        testing_support::WorldOptions{levels_fixture::scenesDir(), levels_fixture::newGame, ""}};
    ASSERT_TRUE(world.load("ChapterHall"));
    world.frames(2);
    // This object belongs to the hall's scene, so it is read only while that scene is still
    // loaded.
    engine::GameObject* hint = world.scene().findByFileId("storeHint");
    EXPECT_FALSE(hint->activeInHierarchy());
    world.scene().findByFileId("player")->transform().setPosition({3.8f, 0, 0.5f});
    world.frames(2);
    EXPECT_TRUE(hint->activeInHierarchy()) << "its prompt at the door";
    world.input().tapKey(engine::Key::E);
    world.frames(1);
    // With the check after the wait, this brackets the change of scene: not yet after one frame,
    // but done within the following second.
    EXPECT_EQ(world.scene().name(), "ChapterHall") << "the leaf swings first";
    world.seconds(1.0);
    EXPECT_EQ(world.scene().name(), "Storeroom");
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(Store, TheCellOpensOnlyOnceItsKeyIsTakenAndItsPromptIsGoneAfter) {
    at("jailZone");
    EXPECT_TRUE(on("jailHint"));
    // The same mark serves both attempts. The first check finds no clip after it, so the clip
    // found later can only come from the attempt made with the key.
    const std::size_t from = world.trace().size();
    holdE(0.5);
    EXPECT_FALSE(traced(R"("clip.play","object":"Door_A")", from)) << "locked without the key";
    at("keyZone");
    holdE(0.3);
    EXPECT_FALSE(on("jailKey")) << "the key is taken";
    at("jailZone");
    holdE(0.5);
    EXPECT_TRUE(traced(R"("clip.play","object":"Door_A","clip":"openJailDoor")", from));
    EXPECT_EQ(byId("jailHint"), nullptr) << "the prompt is destroyed";
    at("keyZone");
    // Coming back also enters the zone with its prompt gone, so both ways across its edge are
    // covered by the error count.
    at("jailZone");
    EXPECT_EQ(world.errors(), 0) << "leaving after the prompt is gone logs nothing";
}

TEST_F(Store, TheCupboardOpensOnKeyEClosesWhenThePlayerLeavesAndOpensAgainOnReturn) {
    auto* door = byId("cupboardDoor")->getComponent<engine::Animator>();
    ASSERT_NE(door, nullptr);
    // The second visit starts from the door that the first one left closed, which catches a prompt
    // or an opening that works only once.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        at("cupboard");
        EXPECT_TRUE(on("cupboardHint"));
        world.input().tapKey(engine::Key::E);
        world.frames(2);
        EXPECT_TRUE(door->getBool("open"));
        EXPECT_FALSE(on("cupboardHint"));
        teleport({0, 0, 3});
        // No frames are run here after the move, so the check relies on teleport itself letting
        // the scene react.
        EXPECT_FALSE(door->getBool("open")) << "it closes behind the player";
    }
}

TEST_F(Store, TheEggRoomsDoorOpensOnceAndTheGateAtTheBackAtATouch) {
    const std::size_t from = world.trace().size();
    at("eggZone");
    holdE(0.5);
    // A second full hold at the same door, which must not play the clip again.
    holdE(0.5);
    int eggs = 0;
    // Counts the matching lines, because a plain search would pass just as well if the clip had
    // played twice. Each line adds 1 or 0, so a repeated opening would give 2.
    for (std::size_t i = from; i < world.trace().size(); ++i)
        eggs += world.trace()[i].find(R"("clip.play","object":"Door_Egg","clip":"Egg1_door")") !=
                std::string::npos;
    EXPECT_EQ(eggs, 1) << "once";

    // Light and altar must be off here, or finding them on after the touch would prove nothing
    // about the gate.
    EXPECT_FALSE(on("gateLight"));
    EXPECT_FALSE(on("altar"));
    at("gateZone");
    EXPECT_TRUE(traced(R"("clip.play","object":"Open1","clip":"Open1")", from)) << "no button";
    EXPECT_TRUE(traced(R"("clip.play","object":"Open2","clip":"Open2")", from));
    EXPECT_TRUE(on("gateLight"));
    EXPECT_TRUE(on("altar"));
    EXPECT_TRUE(on("gateHint"));
    teleport({0, 0, 8});
    EXPECT_FALSE(on("gateHint"));
    EXPECT_TRUE(on("altar")) << "what the gate shows stays";
}

TEST_F(Store, TheGirlsCombsComeOutWhileEIsHeldAtHerShelfAndStayOut) {
    EXPECT_FALSE(on("combs"));
    holdE(0.3);
    EXPECT_FALSE(on("combs")) << "E away from the shelf does nothing";
    at("girlZone");
    EXPECT_TRUE(on("girlHint"));
    holdE(0.3);
    EXPECT_TRUE(on("combs"));
    teleport({0, 0, 3});
    EXPECT_FALSE(on("girlHint"));
    EXPECT_TRUE(on("combs"));
}

TEST_F(Store, TheItemButtonShowsTheListAndPausesAndASecondPressResumes) {
    EXPECT_FALSE(on("itemsPanel"));
    tap("item");
    EXPECT_TRUE(on("itemsPanel"));
    EXPECT_EQ(world.engine().time().timeScale(), 0.f);
    // This press comes while the time scale is 0, so resuming must not depend on scaled time
    // passing; otherwise the game would stay paused.
    tap("item");
    EXPECT_FALSE(on("itemsPanel"));
    EXPECT_EQ(world.engine().time().timeScale(), 1.f);
}

// Behind the arrival: the bottle is picked up by key E within reach and follows the view; the left button
// throws it along the view, the right one drops it. The lantern is carried while E is held beside it.
TEST_F(Store, TheBottleIsPickedUpAndThrownAndTheLanternCarriedWhileEIsHeld) {
    engine::GameObject* bottle = byId("bottle");
    // Kinematic is the sign of being carried: true while the bottle follows the view, false once
    // physics moves it again.
    auto* body = bottle->getComponent<engine::Rigidbody>();
    world.input().tapKey(engine::Key::E);
    world.frames(2);
    EXPECT_FALSE(body->isKinematic()) << "out of reach from the arrival";
    teleport({-0.8f, 0, -1.0f});
    world.input().tapKey(engine::Key::E);
    world.frames(2);
    EXPECT_TRUE(body->isKinematic()) << "picked up";
    EXPECT_EQ(bottle->transform().parent(), &byId("cam")->transform());
    world.input().setMouseButton(1, true);
    world.frames(1);
    // The release gets its own frame, so that a later press counts as a new one.
    world.input().setMouseButton(1, false);
    world.frames(1);
    EXPECT_FALSE(body->isKinematic()) << "the right button drops it";
    EXPECT_EQ(bottle->transform().parent(), nullptr);
    // Gives the dropped bottle time to come to rest. It must still be within reach of the same
    // spot, since the next key press picks it up again without moving the player.
    world.seconds(1.0);
    world.input().tapKey(engine::Key::E);
    world.frames(2);
    ASSERT_TRUE(body->isKinematic());
    // The height of the throw is not checked, only its distance along z. That works because the
    // player has not been turned and looks along +z: from a held z of -0.5, the bottle must pass
    // 0.5.
    const float held = bottle->transform().position().z;
    // Taken after the second pickup, so a sound from picking up or dropping cannot pass for the
    // throw.
    const std::size_t from = world.trace().size();
    world.input().setMouseButton(0, true);
    world.frames(1);
    world.input().setMouseButton(0, false);
    world.seconds(0.5);
    EXPECT_FALSE(body->isKinematic());
    EXPECT_TRUE(traced(R"("sound.play","object":"Bottle")", from)) << "a throw sound";
    EXPECT_GT(bottle->transform().position().z, held + 1.0f) << "thrown along the view";

    engine::GameObject* lantern = byId("lantern");
    // The resting height, measured before the lantern is touched; both the lift and the return to
    // the floor are judged against it.
    const float floorY = lantern->transform().position().y;
    teleport({1.0f, 0, -1.2f});
    // The button is set directly, since holdE would release it before the checks on the carried
    // lantern.
    world.input().setButton("E", true);
    world.frames(3);
    EXPECT_EQ(lantern->transform().parent(), &byId("destination")->transform());
    EXPECT_GT(lantern->transform().position().y, floorY + 0.3f) << "held up before the player";
    world.input().setButton("E", false);
    world.seconds(1.0);
    EXPECT_EQ(lantern->transform().parent(), nullptr);
    EXPECT_NEAR(lantern->transform().position().y, floorY, 0.1f) << "it falls back to the floor";
    EXPECT_EQ(world.errors(), 0);
}

// The storeroom keeps the player's place and facing in the preferences store every frame: the next run
// of the game (the same preferences folder) starts the room there. A first run starts at the origin.
TEST(StoreroomPlace, IsWhereThePlayerLeftItAfterARestartOfTheGame) {
    // Declared before both runtimes, so the folder outlives them and is still there for the second
    // run.
    testing_support::TempDir prefs;
    const engine::RuntimeOptions o = levels_fixture::gameOptions(prefs.path());
    engine::Vec3 left{};
    {
        // The block ends this runtime before the next one starts, so the second run has to take
        // the place from the folder. Only the copied position leaves the block; the player object
        // does not outlive it.
        engine::Runtime rt(o);
        ASSERT_TRUE(rt.start("Storeroom"));
        for (int i = 0; i < 3; ++i) rt.frame(1.f / 60.f);
        engine::GameObject* player = rt.engine().activeScene()->findByFileId("player");
        EXPECT_NEAR(player->transform().position().z, 0.f, 0.05f) << "a first run arrives at the origin";
        rt.engine().input().setAxis("Vertical", 1);
        // Sixty frames of 1/60 s make one second of walking, so passing z 1.5 needs a speed above
        // 1.5 units a second.
        for (int i = 0; i < 60; ++i) rt.frame(1.f / 60.f);
        rt.engine().input().setAxis("Vertical", 0);
        // Turned only after the walk, which therefore stays along z. The frames that follow let
        // the new facing be stored, and the position is read after them so that it includes any
        // last movement.
        player->transform().setRotation(engine::quatFromEuler({0, 90, 0}));
        for (int i = 0; i < 3; ++i) rt.frame(1.f / 60.f);
        left = player->transform().position();
        EXPECT_GT(left.z, 1.5f) << "walked into the room";
    }
    {
        engine::Runtime rt(o);  // the game started again
        ASSERT_TRUE(rt.start("Storeroom"));
        // A single frame without input: the player must already stand at the saved place, not
        // travel to it.
        rt.frame(1.f / 60.f);
        engine::GameObject* player = rt.engine().activeScene()->findByFileId("player");
        const engine::Vec3 p = player->transform().position();
        EXPECT_NEAR(p.x, left.x, 0.05f);
        EXPECT_NEAR(p.z, left.z, 0.05f);
        EXPECT_NEAR(player->transform().eulerAngles().y, 90.f, 0.5f) << "facing the same way";
    }
}

// The scene list is compared whole, and the zone must be entered before the prompt shows and the
// title is requested, so a change of scene that skips the gate fails.
TEST(YardScript, WalksTheRigidBodyPlayerToTheGateWhichLeadsBackToTheTitle) {
    const Lines trace = levels_fixture::playScript("Yard", "Yard.input", 10);
    EXPECT_EQ(levels_fixture::loadedScenes(trace), (Lines{"Yard", "MainTitle_Hospital"}));
    levels_fixture::expectInOrder(trace,
                                  {
                                      R"("ev":"trigger.enter","trigger":"YardGateZone","other":"Player")",
                                      R"("ev":"object.active","name":"GateHint","active":true)",
                                      R"("ev":"scene.request","name":"MainTitle_Hospital")",
                                  });
}

// The night before, from the chapter menu: the story plays by itself, and only after its last caption
// does Space fade to the fifth floor.
TEST(PrologueScript, PlaysTheStoryByItselfAndSpaceAfterItsEndFadesToTheFifthFloor) {
    const Lines trace = levels_fixture::playScript("Prologue", "Prologue.input", 136);
    EXPECT_EQ(levels_fixture::loadedScenes(trace), (Lines{"Prologue", "Main"}));
    // The last event is the load itself, not the request, so the fade clip has to play before the
    // fifth floor is there.
    levels_fixture::expectInOrder(trace,
                                  {
                                      R"("ev":"object.active","name":"Panel16","active":false)",
                                      R"("ev":"clip.play","object":"BlinkOverlay","clip":"blink")",
                                      R"("ev":"clip.play","object":"StationMusic","clip":"musicOut")",
                                      R"("ev":"animator.state","object":"Sleeper","state":"awake")",
                                      R"("ev":"camera.view","camera":"WindowCamera")",
                                      R"("ev":"clip.play","object":"Panel16","clip":"TheLastToTransparent")",
                                      R"("ev":"object.active","name":"Panel19","active":true)",
                                      R"("ev":"clip.play","object":"FadePanel","clip":"FadeOut_7M")",
                                      R"("ev":"scene.loaded","name":"Main")",
                                  });
}

TEST(Prologue, StartsFromTheChapterMenuAndSpaceBeforeTheEndDoesNothing) {
    testing_support::World world{
        testing_support::WorldOptions{levels_fixture::scenesDir(), levels_fixture::newGame, ""}};
    // Starting from the menu instead of loading the prologue directly also checks that its button
    // leads there.
    ASSERT_TRUE(world.load("Memoirs"));
    world.frames(2);
    world.input().click("ch_prologue");
    world.frames(2);
    ASSERT_EQ(world.scene().name(), "Prologue");
    world.seconds(10.0);
    EXPECT_TRUE(world.scene().findByFileId("Panel1")->activeInHierarchy()) << "the second caption at 10 s";
    world.input().tapKey(engine::Key::Space);
    // Two seconds leave room for a change of scene that begins with a delay; a check on the next
    // frame would miss it.
    world.seconds(2.0);
    EXPECT_EQ(world.scene().name(), "Prologue");
    EXPECT_EQ(world.errors(), 0);
}

// The chapter menu's last button leads to the yard; there a drag on the left half of the screen turns the
// rigid-body player, a drag elsewhere does not, and the round button reads held while a finger is on it.
struct Yard : levels_fixture::LevelWorld {
    // Arrives through the menu's button, so that link is checked as well. A failed assertion here
    // keeps the test body from running in the wrong scene.
    void SetUp() override {
        start("Memoirs");
        world.input().click("ch_yard");
        world.frames(2);
        ASSERT_EQ(world.scene().name(), "Yard");
        world.frames(2);
    }
    // Runs one frame per call, so the press, every step of a drag and the release are each seen;
    // without it, several positions would merge into the last.
    void mouse(engine::Vec2 p, bool down) {
        world.input().setMousePosition(p);
        world.input().setMouseButton(0, down);
        world.frames(1);
    }
    float yaw() { return byId("player")->transform().eulerAngles().y; }
};

TEST_F(Yard, ADragOnTheLookFieldTurnsThePlayerAndTheHoldButtonReadsHeld) {
    auto* ui = world.engine().service<engine::ui::Ui>();
    ASSERT_NE(ui, nullptr);
    // The touch points are worked out from the laid-out rectangles, so they follow the layout
    // instead of fixed pixels.
    const auto field = ui->screenRect(*byId("lookField"));
    const auto button = ui->screenRect(*byId("holdButton"));
    ASSERT_TRUE(field.has_value() && button.has_value());
    const engine::Vec2 a{field->x + field->w * 0.3f, field->y + field->h * 0.5f};
    const float before = yaw();
    mouse(a, true);
    // Ten steps of 8 pixels carry the pointer 80 to the right. The release then happens at that
    // last position and adds no movement of its own.
    for (int i = 1; i <= 10; ++i) mouse({a.x + 8.f * float(i), a.y}, true);
    mouse({a.x + 80.f, a.y}, false);
    world.frames(30);
    // Brings the turn into 0 to 360 across the wrap: from 350 to 10 gives 10 - 350 + 360 = 20. A
    // turn of 10 to the left comes out as 350 and fails the upper limit.
    const float turned = std::fmod(yaw() - before + 360.f, 360.f);
    EXPECT_GT(turned, 1.f) << "the drag turned the view";
    EXPECT_LT(turned, 180.f) << "to the right";

    // Read after the thirty frames above, so that what is left of the first drag does not count
    // against the second.
    const float still = yaw();
    auto* held = byId("holdButton")->getComponent<game::FixedButton>();
    const engine::Vec2 b{button->x + button->w / 2, button->y + button->h / 2};
    mouse(b, true);
    EXPECT_TRUE(held->Pressed);
    // Moves 40 pixels to the left of the button's centre without letting go; the button must stay
    // held, and the player must not turn.
    for (int i = 1; i <= 5; ++i) mouse({b.x - 8.f * float(i), b.y}, true);
    EXPECT_TRUE(held->Pressed);
    mouse(b, false);
    EXPECT_FALSE(held->Pressed);
    world.frames(30);
    EXPECT_NEAR(yaw(), still, 0.01f) << "a drag that began on the button turns nothing";
    EXPECT_EQ(world.errors(), 0);
}

// The volume settings come with the pause menu of every level: Menu opens it, and each slider sets its
// mixer parameter to its value, unchanged.
TEST(PauseVolume, EveryLevelsPauseMenuHasTheThreeSlidersOnTheMixer) {
    int levels = 0;
    // Goes through the scene folder instead of a list, so a newly added level is checked without a
    // change here.
    for (const auto& e : std::filesystem::directory_iterator(levels_fixture::scenesDir())) {
        if (e.path().extension() != ".json") continue;
        std::ifstream in(e.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The closing quote matters: without it this would also match PauseMenuUI. Both searches
        // need exactly one space after the colon, so a scene file written with other spacing would
        // not be recognised.
        const bool pauses = text.find(R"("prefab": "PauseMenu")") != std::string::npos;
        const bool prefab = text.find(R"("prefab": "PauseMenuUI")") != std::string::npos;
        const std::string name = e.path().stem().string();
        SCOPED_TRACE(name);
        // Fails only for a level that pauses without the prefab. One with the prefab is tested
        // below either way, and one with neither is skipped.
        EXPECT_TRUE(prefab || !pauses)
            << "a level that pauses shows the PauseMenuUI prefab, not a copy of its own";
        if (!prefab) continue;
        ++levels;
        testing_support::World world{
            testing_support::WorldOptions{levels_fixture::scenesDir(), levels_fixture::newGame, ""}};
        // A failed assertion ends the whole test, so the levels after this one are then not
        // checked.
        ASSERT_TRUE(world.load(name));
        world.frames(2);
        engine::GameObject* master = world.scene().findByFileId("masterVolume");
        ASSERT_NE(master, nullptr);
        EXPECT_FALSE(master->activeInHierarchy()) << "hidden until the game is paused";
        world.input().tapButton("Menu");
        world.frames(2);
        EXPECT_TRUE(master->activeInHierarchy()) << "Menu shows the settings";
        engine::AudioMixer* mixer = engine::AudioMixerRef("GameMixer").get();
        ASSERT_NE(mixer, nullptr);
        // The three values differ and each row reads back its own parameter, so a slider wired to
        // another's parameter shows up.
        const struct {
            const char* slider;
            const char* param;
            float value;
        } rows[] = {{"masterVolume", "MasterVolume", -12.5f},
                    {"musicVolume", "MusicVolume", -40.f},
                    {"effectsVolume", "SoundEffectVolume", -80.f}};
        for (const auto& r : rows) {
            world.scene().findByFileId(r.slider)->getComponent<engine::ui::Slider>()->setValue(r.value);
            // This frame runs with the pause menu still open, so the change must reach the mixer
            // while the game is paused.
            world.frames(1);
            EXPECT_EQ(mixer->getFloat(r.param), r.value) << r.param;
        }
        EXPECT_EQ(world.errors(), 0);
    }
    // Keeps the test from passing when the loop recognised few or no levels. It is a lower limit,
    // so adding levels does not break it.
    EXPECT_GE(levels, 28) << "the levels with a pause menu";
}

}  // namespace
