// The fade2 family, one table row per member: inputs, zone, key lock, prompt removal, loading overlay and
// the clip asked of the "panelFoo" panel. Driven through the engine: the capsule walks into the zone,
// presses go through the input layer, frames are stepped.

#include <string>
#include <vector>

#include "flow_fixture.h"

namespace {

using engine::GameObject;
using flow_test::FlowScene;

// EHeld stands for the named button "E", an input apart from the key E of KeyE: pressOthers sends
// the one to a member that listens to the other and expects no fade.
enum class In { KeyE, EHeld, Space };

// The flags drive both sides of the tests: build wires objects by them, and the field test derives
// the expected declaration from them. A new member therefore needs flags that match its fields
// exactly, and in this table key and panel2 go only with zone.
struct Row {
    const char* type;
    In input;
    bool zone;
    bool key;
    bool panel2;
    bool overlay;
    // The one clip build puts on the panel. A member that asks for another name leaves asked()
    // false, so the row also pins the exact clip name.
    const char* clip;
};

// clang-format off
const Row kRows[] = {
    {"fade2",                     In::KeyE,  true,  true,  true,  false, "FadeOut_12"},
    {"fade2_needKey_BackToLv1",   In::KeyE,  true,  true,  true,  false, "FadeOut_B1"},
    {"fade2_needKey_ToLv4",       In::KeyE,  true,  true,  true,  false, "FadeOut_34"},
    {"fade2_nonKey",              In::EHeld, true,  false, true,  false, "FadeOut_01"},
    {"fade2_nonKey_Cemetery",     In::KeyE,  true,  false, true,  false, "FadeOut_mt"},
    {"fade2_nonKey_ToCave",       In::KeyE,  true,  false, true,  false, "FadeOut_23"},
    {"fade2_nonKey_ToAltar",      In::KeyE,  true,  false, false, false, "FadeOut_45"},
    {"fade2_nonKey_ToBasement",   In::EHeld, true,  false, false, false, "FadeOut_1B"},
    {"fade2_nonKey_ToHouse",      In::KeyE,  true,  false, false, false, "FadeOut_56"},
    {"fade2_nonKey_D0",           In::Space, false, false, false, true,  "FadeOut_caveD"},
    {"fade2_nonKey_D4",           In::Space, false, false, false, true,  "FadeOut_D4"},
    {"fade2_nonKey_D5",           In::Space, false, false, false, true,  "FadeOut_D5"},
    {"fade2_nonKey_Mountain",     In::Space, false, false, false, true,  "FadeOut_dm"},
    {"fade2_nonKey_backBasement", In::Space, false, false, false, true,  "FadeOut_Dbasement"},
    {"fade2_nonKey_backCave",     In::Space, false, false, false, true,  "FadeOut_Dcave"},
    {"fade2_nonKey_backCemetery", In::Space, false, false, false, true,  "FadeOut_DC"},
    {"fade2_nonKey_StoryToMain",  In::Space, false, false, false, false, "FadeOut_SM"},
};
// clang-format on

struct FadeExits : FlowScene {
    engine::Component* exit = nullptr;
    engine::Animation* fade = nullptr;
    // Only the pointers chosen by the row's flags are set in build. The table tests reuse one
    // fixture for all rows, so the others may still hold an object of an earlier row; use each one
    // under the same flag that sets it.
    GameObject* key = nullptr;
    GameObject* prompt = nullptr;
    GameObject* prompt2 = nullptr;
    GameObject* overlay = nullptr;

    // Panel and references must be in place before the frame at the end, in which the member's
    // start step runs. The panel itself is not handed over: the member finds it by its tag and
    // fills panel_Foo on its own.
    void build(const Row& r) {
        fade = &panel("panelFoo", {r.clip});
        exit = &make(r.type, r.zone);
        if (r.key) set(*exit, "Key", *(key = &obj("Key")));
        if (r.zone) set(*exit, "Panel", *(prompt = &obj("Prompt")));
        if (r.panel2) set(*exit, "Panel2", *(prompt2 = &obj("Prompt2")));
        if (r.overlay) set(*exit, "load", *(overlay = &obj("Load")));
        world.frames(1);
    }
    /// One press of the member's own input (a tap counts as held for that frame).
    void press(In in) {
        switch (in) {
            case In::KeyE:
                world.input().tapKey(engine::Key::E);
                break;
            case In::EHeld:
                world.input().tapButton("E");
                break;
            case In::Space:
                world.input().tapKey(engine::Key::Space);
                break;
        }
        // Steps the frame in which the tap counts, so callers can check the outcome as soon as
        // press returns.
        world.frames(1);
    }
    /// Holds the member's input down (or lets it go).
    void hold(In in, bool down) {
        // Unlike press, this steps no frame: the caller does, and the input stays down over later
        // frames and later rows until it is let go.
        switch (in) {
            case In::KeyE:
                world.input().setKey(engine::Key::E, down);
                break;
            case In::EHeld:
                world.input().setButton("E", down);
                break;
            case In::Space:
                world.input().setKey(engine::Key::Space, down);
                break;
        }
    }
    /// Every input of the family except the member's own.
    void pressOthers(In own) {
        // All the wrong inputs go into one frame, so a single check afterwards covers them
        // together.
        if (own != In::KeyE) world.input().tapKey(engine::Key::E);
        if (own != In::EHeld) world.input().tapButton("E");
        if (own != In::Space) world.input().tapKey(engine::Key::Space);
        // The button "EE" is the own input of no row, so it is sent for every member.
        world.input().tapButton("EE");
        world.frames(1);
    }
    // Tells that the clip is playing, not that it was asked for in this frame. To see a new
    // request, a test first calls fade->stop().
    bool asked(const Row& r) { return fade->isPlaying(r.clip); }
};

// For example fade2 must give Door, Key, Panel, Panel2, panel_Foo, anim_Foo, while
// fade2_nonKey_StoryToMain has just the last two.
TEST_F(FadeExits, EachMemberDeclaresTheFamilysFieldsItUsesInOrder) {
    for (const Row& r : kRows) {
        std::vector<std::string> want;
        if (r.zone) want.push_back("Door");
        if (r.key) want.push_back("Key");
        if (r.zone) want.push_back("Panel");
        if (r.panel2) want.push_back("Panel2");
        want.insert(want.end(), {"panel_Foo", "anim_Foo"});
        if (r.overlay) want.push_back("load");
        EXPECT_EQ(fieldNames(r.type), want) << r.type;
    }
}

TEST_F(FadeExits, ZoneMembersFadeOnTheirInputInsideOnceTheKeyIsTaken) {
    for (const Row& r : kRows) {
        if (!r.zone) continue;
        SCOPED_TRACE(r.type);
        // Starts a new scene with a new player and takes new baselines for the trace and the error
        // count, so the checks on requests() and errors() speak for this row alone.
        SetUp();
        build(r);
        EXPECT_EQ(get(*exit, "panel_Foo").ref, &fade->gameObject());

        press(r.input);  // outside the zone
        EXPECT_FALSE(asked(r));
        // The press made outside must not be kept: the fade still has to be absent after the entry
        // and the wrong inputs.
        enter();
        EXPECT_TRUE(flag(*exit, "Door"));
        pressOthers(r.input);  // the wrong inputs do nothing
        EXPECT_FALSE(asked(r));
        if (r.key) {
            press(r.input);  // locked while the key object is active
            EXPECT_FALSE(asked(r));
            EXPECT_TRUE(prompt->activeSelf());
            key->setActive(false);  // the key is taken
        }
        press(r.input);
        EXPECT_TRUE(asked(r));
        // The prompts go at the end of the frame of the press.
        EXPECT_EQ(scene->find("Prompt"), nullptr);
        if (r.panel2) {
            EXPECT_EQ(scene->find("Prompt2"), nullptr);
        }
        EXPECT_TRUE(requests().empty()) << "the clip's end makes the switch, not the exit";

        // The zone stays armed: a later press asks for the clip again.
        fade->stop();
        world.frames(1);
        press(r.input);
        EXPECT_TRUE(asked(r));
        // The second press came when the prompts were already gone, so this also shows that
        // removing them is not tried again in a way that logs an error.
        EXPECT_EQ(errors(), 0);

        // Leaving disarms it.
        fade->stop();
        // The clip was stopped first, so a fade seen after the next press could only be a new
        // request.
        leave();
        EXPECT_FALSE(flag(*exit, "Door"));
        press(r.input);
        EXPECT_FALSE(asked(r));
    }
}

// Each input goes down once and stays down over three frames. The first frame must start the fade
// for every member; what happens after the stop tells a press from a hold.
TEST_F(FadeExits, PressedMembersActOncePerPressHeldMembersEveryFrame) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.type);
        SetUp();
        build(r);
        // With the lock lifted before the entry, the first frame of the hold can already act.
        if (r.key) key->setActive(false);
        if (r.zone) enter();
        hold(r.input, true);
        world.frames(1);
        EXPECT_TRUE(asked(r));
        fade->stop();
        world.frames(2);  // still held
        // The two EHeld rows, fade2_nonKey and fade2_nonKey_ToBasement, play again without a new
        // press; the KeyE and Space rows stay stopped.
        EXPECT_EQ(asked(r), r.input == In::EHeld);
        // The world and its input live on into the next row, where an input still held would act
        // in the wrong place.
        hold(r.input, false);
        world.frames(1);
    }
}

TEST_F(FadeExits, ContinueScreensFadeOnSpaceAnywhereAndShowTheirOverlay) {
    for (const Row& r : kRows) {
        // The rows without a zone have no trigger box and the player never moves here, so Space
        // alone has to be enough.
        if (r.zone) continue;
        SCOPED_TRACE(r.type);
        SetUp();
        build(r);
        if (r.overlay) {
            EXPECT_FALSE(overlay->activeSelf()) << "hidden at start";
        }
        pressOthers(In::Space);
        EXPECT_FALSE(asked(r));
        press(In::Space);
        EXPECT_TRUE(asked(r));
        if (r.overlay) {
            EXPECT_TRUE(overlay->activeSelf());
        }
        // A second press asks again and shows the overlay again; a playing fade is not restarted.
        const double before = fade->state(r.clip)->time;
        world.frames(5);
        press(In::Space);
        // Six frames lie between the two readings, about 0.1 s of a clip that lasts 1 s. A rewind
        // at the second press would bring the time back to its first value and fail the strict
        // comparison.
        EXPECT_GT(fade->state(r.clip)->time, before);
        if (r.overlay) {
            EXPECT_TRUE(overlay->activeSelf());
        }
    }
}

TEST_F(FadeExits, HoldingTheActionButtonDoesNotRestartTheFadeAndRemovesThePanelInTheFirstFrame) {
    // Picked by position: a row inserted higher up in the table would silently change the member
    // under test.
    const Row& r = kRows[3];  // fade2_nonKey
    build(r);
    enter();
    hold(In::EHeld, true);
    world.frames(1);
    EXPECT_EQ(scene->find("Prompt"), nullptr);
    EXPECT_EQ(scene->find("Prompt2"), nullptr);
    world.frames(20);
    // The first frame starts the clip at 0 and the next 20 add 1/60 s each, which gives 0.333 s. A
    // restart on each held frame would keep the time near 0.
    EXPECT_NEAR(fade->state(r.clip)->time, 20.0 / 60.0, 1e-6) << "asked every frame, never rewound";
    EXPECT_EQ(errors(), 0) << "the prompts removed once are not removed again";
}

TEST_F(FadeExits, WithoutAPanelTaggedPanelFooTheZoneStillWorksAndEveryRequestIsLogged) {
    // Wired by hand, because build would create the tagged panel that this test has to do without.
    exit = &make("fade2_nonKey_ToCave");
    set(*exit, "Panel", *(prompt = &obj("Prompt")));
    set(*exit, "Panel2", *(prompt2 = &obj("Prompt2")));
    world.frames(1);
    EXPECT_GE(errors(), 1) << "the start step fails";
    enter();
    EXPECT_TRUE(flag(*exit, "Door"));
    // Counted after the entry, so the errors of the failed start step cannot pass for the one the
    // press must add.
    const int before = errors();
    world.input().tapKey(engine::Key::E);
    world.frames(1);
    EXPECT_GT(errors(), before);
}

TEST_F(FadeExits, AnEmptyKeyReferenceStopsTheStepBeforeTheFade) {
    const Row& r = kRows[0];  // fade2
    // Also wired by hand, as build would fill Key for this row; here it stays empty while
    // everything else is in place.
    fade = &panel("panelFoo", {r.clip});
    exit = &make(r.type);
    set(*exit, "Panel", *(prompt = &obj("Prompt")));
    set(*exit, "Panel2", *(prompt2 = &obj("Prompt2")));
    world.frames(1);
    enter();
    press(r.input);
    EXPECT_FALSE(asked(r));
    // The prompt is still there, so the step broke off at the key, before the prompts are removed
    // as well as before the fade.
    EXPECT_TRUE(prompt->activeSelf());
    EXPECT_GE(errors(), 1);
}

}  // namespace
