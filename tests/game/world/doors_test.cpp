/*
 * Drives key pickups and doors one by one through details that a shared script cannot cover: exact
 * times, sounds, failed look-ups and objects destroyed on the way. A case builds the objects its
 * door looks up, wires the fields, then moves the player in and out of the zone while inputs are
 * held or tapped. Results are read from the components' own fields and by counting trace entries.
 * Order matters throughout: fields are set before the frame in which the component uses them, and
 * a held input stays down until it is released.
 */
#include <string>

#include "engine/core/engine.h"
#include "game/world/door_open_and_close.h"
#include "game/world/doors.h"
#include "game/world/key.h"
#include "world_fixture.h"

namespace world_test {
namespace {

using Keys = WorldScene;
using Doors = WorldScene;

TEST_F(Keys, HoldingEInTheZoneTakesTheKeyAndHidesTheHint) {
    GameObject& key = obj("key1");
    GameObject& hint = obj("keyHint");
    auto& pickup = zone<game::KEY>("pickup", {0, 1, 0});
    pickup.Key = &key;
    pickup.Text = &hint;

    hold("E");  // outside: nothing
    world.frames(2);
    EXPECT_TRUE(key.activeSelf());
    EXPECT_FALSE(game::keyTaken(&key));

    // E is still down from outside, so the key is taken in the entering frame: the pickup reads
    // the held button and needs no new press.
    enter(pickup);
    EXPECT_TRUE(pickup.TheKey);
    EXPECT_FALSE(key.activeSelf());
    EXPECT_FALSE(hint.activeSelf());
    // keyTaken() has to agree with the key object being inactive, since the doors' side asks about
    // the key and not about the pickup.
    EXPECT_TRUE(game::keyTaken(&key));
}

TEST_F(Keys, LeavingBeforeThePressLeavesTheKey) {
    GameObject& key = obj("key1");
    GameObject& hint = obj("keyHint");
    auto& pickup = zone<game::KEY>("pickup");
    pickup.Key = &key;
    pickup.Text = &hint;
    enter(pickup);
    leave();
    // Entering alone takes nothing; E has not been touched so far. The hold that follows comes
    // from outside and must leave the key as well.
    EXPECT_FALSE(pickup.TheKey);
    hold("E");
    world.frames(2);
    EXPECT_TRUE(key.activeSelf());
}

TEST_F(Keys, AnUnsetKeyIsAMissingReferenceNotACrash) {
    // Key is left unset on purpose. The hint is switched off before the key is needed, so that
    // step still shows, and the failure ends up as a logged error.
    auto& pickup = zone<game::KEY>("pickup");
    GameObject& hint = obj("keyHint");
    pickup.Text = &hint;
    enter(pickup);
    hold("E");
    world.frames(2);
    EXPECT_FALSE(hint.activeSelf());  // the step up to the missing key ran
    EXPECT_GT(world.errors(), 0);
}

TEST_F(Doors, OpenerSetsTheOpenBoolAndRingsOnEveryHeldFrame) {
    GameObject& doorObj = obj("door");
    auto& an = doorAnimator(doorObj);
    auto& op = zone<game::Opener>("opener");
    dingSource(op.gameObject());
    op._animator = &an;

    hold("E");
    world.frames(2);  // outside the zone
    EXPECT_FALSE(an.getBool("open"));
    // E is already down, so the entering frame opens the door and plays the first sound. The two
    // frames after it add two more, which makes the 3 expected below.
    enter(op);
    EXPECT_TRUE(an.getBool("open"));
    world.frames(2);
    EXPECT_EQ(soundPlays("opener"), 3);  // the sound restarts in every held frame
    release("E");
    world.frames(2);
    EXPECT_EQ(soundPlays("opener"), 3);
}

// The timed doors' captions, from the press: shown from captionAt to hideAt.
struct CaptionCase {
    const char* member;
    // The doors name their caption field differently, so the row gives the name for setField().
    const char* captionField;
    const char* input;
    // Seconds since the press; in each row the caption stays for five seconds, such as from 1.6 to
    // 6.6.
    double captionAt, hideAt;
};
const CaptionCase kCaptionCases[] = {
    {"Opener_Doctor", "c1", "E", 1.6, 6.6},
    {"Past3_After4_japanDoor", "ui2", "EE", 1.6, 6.6},
    {"Past3_After5_japanDoor", "ui2", "EE", 1.1, 6.1},
};

// Follows each door from one press to well past its caption. The input stays down for half a
// second, many frames long, so a door that started a routine per held frame would be found out.
TEST_F(Doors, TimedDoorsStartOneRoutineAndShowTheirCaptionOnTime) {
    for (const CaptionCase& c : kCaptionCases) {
        SCOPED_TRACE(c.member);
        // Each row gets an empty scene, so objects with the same names from the row before cannot
        // be found. The player has to be made anew with it, tag and controller included, because
        // the fixture made one just for the first scene.
        scene = &world.emptyScene(c.member);
        player = &scene->createObject("Player");
        player->setTag("Player");
        player->transform().setPosition(kAway);
        player->addComponent<engine::CharacterController>();
        GameObject& caption = obj("caption", false);
        GameObject& ui = obj("ui", false);
        // The objects of all three doors are built for each row, though a door uses just some of
        // them. That keeps the loop free of branches.
        clips("doctor", {"walk"}).gameObject().setTag("Doctor");
        clips("couldOpen", {"japanDoor"});
        clips("Open1", {"Open1"});
        clips("Open2", {"Open2"});
        GameObject& animObj = obj("doorAnim");
        doorAnimator(animObj);
        engine::Component& door = zoneByName("zone", c.member);
        dingSource(door.gameObject());
        setField(door, c.captionField, engine::Value::object(&caption));
        setField(door, "ui", engine::Value::object(&ui));
        setField(door, "_animator", engine::Value::object(&animObj));
        world.frames(1);
        enter(door);

        // The press, then the input kept down for half a second: one routine only.
        hold(c.input);
        world.frames(1);
        // Taken after the frame that saw the press, so the times below count from the frame in
        // which the door noticed it.
        const double pressed = world.time();
        world.seconds(0.5);
        release(c.input);
        // Runs frames until t seconds after the press. The 1e-9 absorbs rounding in the summed
        // time, which could otherwise cost a frame. It cannot go back, so the calls must come in
        // rising order.
        auto at = [&](double t) {
            while (world.time() - pressed < t - 1e-9) world.frames(1);
        };
        // Each change is looked at 0.05 s before and 0.02 s after. For Opener_Doctor the caption
        // must be off at 1.55, on at 1.62, still on at 6.55 and off at 6.62.
        at(c.captionAt - 0.05);
        EXPECT_FALSE(caption.activeSelf());
        at(c.captionAt + 0.02);
        EXPECT_TRUE(caption.activeSelf());
        at(c.hideAt - 0.05);
        EXPECT_TRUE(caption.activeSelf());
        at(c.hideAt + 0.02);
        EXPECT_FALSE(caption.activeSelf());
        at(12);
        EXPECT_FALSE(caption.activeSelf()) << "a second routine would show it again";
    }
}

TEST_F(Doors, OpenerDoctorOpensOneTenthOfASecondAfterThePressAndWalksTheDoctor) {
    auto& walk = clips("doctorModel", {"doctorWalk"});
    // The tag is what marks the object as the doctor; here it is called doctorModel, while other
    // cases use other names.
    walk.gameObject().setTag("Doctor");
    GameObject& caption = obj("caption", false);
    GameObject& animObj = obj("doorAnim");
    auto& an = doorAnimator(animObj);
    auto& d = zone<game::Opener_Doctor>("zone");
    dingSource(d.gameObject());
    d._animator = &an;
    d.c1 = &caption;
    world.frames(1);
    enter(d);
    hold("E");
    world.frames(1);
    const double pressed = world.time();
    // Checks each frame up to 0.09 s, so an opening that comes too early fails in the frame where
    // it happens. The further 0.03 s lead past the 0.1 s mark.
    while (world.time() - pressed < 0.09) {
        EXPECT_FALSE(an.getBool("open"));
        world.frames(1);
    }
    world.seconds(0.03);
    EXPECT_TRUE(an.getBool("open"));
    EXPECT_TRUE(walk.isPlaying("doctorWalk")) << "the doctor's default clip";
    EXPECT_EQ(soundPlays("zone"), 1) << "opens once although E is still held";
}

TEST_F(Doors, AMissingNamedObjectStopsTheOpeningUntilItIsThere) {
    auto& egg = zone<game::Opener_Nonkey_egg1>("zone");
    world.frames(1);
    enter(egg);
    hold("E");
    world.frames(3);
    // The flag b is cleared only by an opening that succeeds. While it is set, the door goes on
    // trying in each frame that E is held.
    EXPECT_TRUE(egg.b) << "not opened: nothing named Door_Egg";
    EXPECT_GT(world.errors(), 0);
    // E has been down all along, so the next frame finds the object and opens the door without a
    // new press.
    clips("Door_Egg", {"Egg1_door"});
    world.frames(1);
    EXPECT_FALSE(egg.b);
    EXPECT_EQ(clipPlays("Door_Egg", "Egg1_door"), 1);
}

// The opening runs its steps in order and stops at a failed look-up: the gate's prompt is destroyed and the
// first fence clip plays, then the missing second fence stops it before the sound and the one-shot flag.
TEST_F(Doors, AFailedLookUpStopsTheOpeningAfterTheStepsBeforeIt) {
    GameObject& panel = obj("panel");
    // fence_gate2 is left out on purpose, so the second look-up fails between the first clip and
    // the sound.
    clips("fence_gate1", {"portWithLv1"});
    auto& gate = zone<game::Opener_Nonkey>("zone");
    dingSource(gate.gameObject());
    gate.OpenPanel = &panel;
    world.frames(1);
    enter(gate);
    hold("E");
    world.frames(2);
    EXPECT_EQ(gate.OpenPanel, nullptr) << "destroyed first";
    EXPECT_EQ(clipPlays("fence_gate1", "portWithLv1"), 1);
    EXPECT_EQ(soundPlays("zone"), 0) << "the sound comes after both clips";
    EXPECT_TRUE(gate.b) << "not cleared: the opening stopped at fence_gate2";
    EXPECT_GT(world.errors(), 0);
}

TEST_F(Doors, FloorDoorPlaysItsClipOnEveryPressAndDestroysItsDoorOnce) {
    GameObject& key = obj("key", false);  // already taken
    GameObject& ui = obj("ui");
    GameObject& doorObj = obj("glass");
    auto& rect = clips("Rectangle078", {"glassDoor"});
    auto& d = zone<game::Floor1HospitalDoor>("zone");
    d.Key = &key;
    d.ui = &ui;
    d.door = &doorObj;
    world.frames(1);
    EXPECT_FALSE(ui.activeSelf()) << "hidden when the object starts";
    enter(d);
    EXPECT_FALSE(ui.activeSelf()) << "the key is taken: the hint shows for at most the entering frame";
    tap("E");
    EXPECT_TRUE(d.c);
    // The door object is gone one frame after the press, so the Ref is read only after this.
    world.frames(1);
    EXPECT_EQ(d.door, nullptr);
    // Lets the first clip end, so the second press has to start it anew and the count of 2 stands
    // for two real plays.
    world.seconds(1.2);  // the clip ran out
    EXPECT_FALSE(rect.isPlaying());
    tap("E");
    EXPECT_EQ(clipPlays("Rectangle078", "glassDoor"), 2);
    // The second press finds the door object already gone and still plays its clip; the missing
    // object must not stop it.
    EXPECT_EQ(traced("object.destroyed", "\"name\":\"glass\""), 1);
}

TEST_F(Doors, ADoorThatDestroyedItsPromptClearsItsFlagOnLeavingAndSkipsThePrompt) {
    GameObject& ui = obj("ui");
    GameObject& doorObj = obj("doorObj");
    doorAnimator(doorObj);
    auto& d = zone<game::YingHuaDoor>("zone");
    d.ui = &ui;
    d.door = &doorObj;
    world.frames(1);
    enter(d);
    hold("E");
    world.frames(3);
    // The prompt is destroyed by the opening. The rest of the case shows that range is still kept
    // up to date and that a null prompt is passed over.
    EXPECT_EQ(d.ui, nullptr);
    EXPECT_TRUE(d.c);
    release("E");
    leave();
    EXPECT_FALSE(d.range);
    hold("E");
    world.frames(2);
    // One entry covers both checks: the three held frames inside entered the state once, and
    // holding E outside added nothing.
    EXPECT_EQ(traced("animator.state", "YingHuaDoorA"), 1);
    release("E");
    for (int i = 0; i < 3; ++i) {  // walking in and out again, as a player does
        enter(d);
        world.frames(1);
        leave();
        world.frames(1);
    }
    int missing = 0;
    for (const auto& [level, l] : world.logs()) missing += l.find("MissingReference") != std::string::npos;
    EXPECT_EQ(missing, 0) << "the destroyed prompt is skipped, not a missing reference";
}

TEST_F(Doors, TouchThenOpenOpensOnTheFirstFrameInsideWithoutAnyButton) {
    GameObject& ui = obj("ui");
    GameObject& fl = obj("fl");
    GameObject& next = obj("next");
    clips("Open1", {"Open1"});
    clips("Open2", {"Open2"});
    auto& d = zone<game::touchThenOpen>("zone");
    d.ui = &ui;
    d.fl = &fl;
    d.next = &next;
    world.frames(1);
    // Both objects were created active, so being off here shows that the door hides them when it
    // starts.
    EXPECT_FALSE(fl.activeSelf());
    EXPECT_FALSE(next.activeSelf());
    enter(d);
    EXPECT_TRUE(fl.activeSelf());
    EXPECT_TRUE(next.activeSelf());
    EXPECT_TRUE(d.c);
    EXPECT_EQ(clipPlays("Open1", "Open1"), 1);
    leave();
    // Switched off by hand, so that a second opening would give itself away by switching it on
    // again.
    fl.setActive(false);
    enter(d);
    EXPECT_FALSE(fl.activeSelf()) << "never again";
}

// doorOpenandClose: E opens, F closes, F before any E does nothing, E while open fires "Open" again.
struct OpenClose : WorldScene {
    // textO is the hint while the door can be opened, textC the one while it can be closed; at
    // most one of them is on at a time.
    GameObject* textO = nullptr;
    GameObject* textC = nullptr;
    GameObject* openSound = nullptr;
    GameObject* closeSound = nullptr;
    game::doorOpenandClose* door = nullptr;
    engine::Animator* an = nullptr;
    // The four objects are created active and wired before the frame at the end, in which the door
    // starts and switches them off. The cases therefore begin with a door that is ready.
    void SetUp() override {
        WorldScene::SetUp();
        textO = &obj("textO");
        textC = &obj("textC");
        openSound = &obj("openSound");
        closeSound = &obj("closeSound");
        door = &zone<game::doorOpenandClose>("door");
        // The animator sits on the same object as the door script, and no field is set for it.
        an = &doorAnimator(door->gameObject());
        door->textO = textO;
        door->textC = textC;
        door->doorOpenSound = openSound;
        door->doorCloseSound = closeSound;
        world.frames(1);
    }
    // Counts how often a trigger was set. Matching the value true keeps entries that clear a
    // trigger out of the count.
    int triggers(const char* name) const {
        return traced("animator.set", std::string("\"param\":\"") + name + "\",\"value\":true");
    }
};

TEST_F(OpenClose, StartsOpenableWithHintsAndSoundsOff) {
    for (GameObject* o : {textO, textC, openSound, closeSound}) EXPECT_FALSE(o->activeSelf()) << o->name();
    // The two flags are opposites: a fresh door can be opened and not closed, and each E or F that
    // works swaps them.
    EXPECT_TRUE(door->T_ActivatedOpen);
    EXPECT_FALSE(door->T_ActivatedClose);
    enter(*door);
    EXPECT_TRUE(door->activateTrigger);
    EXPECT_TRUE(textO->activeSelf());
    EXPECT_FALSE(textC->activeSelf());
}

TEST_F(OpenClose, EOpensFClosesAndFBeforeEDoesNothing) {
    enter(*door);
    // F before any E: the door is not open, so T_ActivatedClose is false and the key must have no
    // effect. It is released again so that the later F counts as a new press.
    world.input().setKey(engine::Key::F, true);
    world.frames(2);
    world.input().setKey(engine::Key::F, false);
    world.frames(1);
    EXPECT_EQ(triggers("Close"), 0);
    EXPECT_FALSE(closeSound->activeSelf());

    tapKey(engine::Key::E);
    EXPECT_EQ(triggers("Open"), 1);
    EXPECT_TRUE(door->T_ActivatedClose);
    EXPECT_FALSE(door->T_ActivatedOpen);
    EXPECT_TRUE(textC->activeSelf());
    EXPECT_FALSE(textO->activeSelf());
    EXPECT_TRUE(openSound->activeSelf());
    EXPECT_TRUE(door->isDoorOpen());

    // Held F acts on its first frame only: the door is open-able again after it.
    world.input().setKey(engine::Key::F, true);
    // Four held frames, one "Close". If F acted in each of them, the count below would be higher.
    world.frames(4);
    world.input().setKey(engine::Key::F, false);
    world.frames(1);
    EXPECT_EQ(triggers("Close"), 1);
    EXPECT_TRUE(door->T_ActivatedOpen);
    EXPECT_FALSE(door->T_ActivatedClose);
    EXPECT_TRUE(textO->activeSelf());
    EXPECT_FALSE(textC->activeSelf());
    EXPECT_TRUE(closeSound->activeSelf());
    // The two sound objects swap as the hints do: closing switches its own on and the opening one
    // off.
    EXPECT_FALSE(openSound->activeSelf());
    EXPECT_FALSE(door->isDoorOpen());
}

TEST_F(OpenClose, EWhileOpenFiresOpenAgainAndLeavingHidesBothHints) {
    enter(*door);
    tapKey(engine::Key::E);
    an->resetTrigger("Open");  // as if the animator had used it
    // The door is open already, yet E sets "Open" a second time: being open does not block E,
    // whereas F needs an open door.
    tapKey(engine::Key::E);
    EXPECT_EQ(triggers("Open"), 2);
    leave();
    EXPECT_FALSE(door->activateTrigger);
    EXPECT_FALSE(textO->activeSelf());
    EXPECT_FALSE(textC->activeSelf());
    // The zone is what stops this press, since E worked on the open door a moment before.
    tapKey(engine::Key::E);
    EXPECT_EQ(triggers("Open"), 2) << "outside the zone";
}

}  // namespace
}  // namespace world_test
