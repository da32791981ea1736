// Direct scene switches, one table row per member: prompt exits, overlay exits, the slideshow exits and
// the two fall zones. Loads are seen as scene requests in the trace.

#include <string>
#include <vector>

#include "flow_fixture.h"

namespace {

using engine::GameObject;
using flow_test::FlowScene;
using Names = std::vector<std::string>;

// How an exit uses its objects. Prompt shows ui inside the zone and ui2 on the press. Locked also
// has a Key and shows ui only while that key is still active. Title has no ui2: ui stays hidden
// inside the zone and appears on the press.
enum class Kind { Prompt, Locked, Title };

// One exit: its registered type name, its kind, the virtual button it reads and the scene it must
// request.
struct PromptRow {
    const char* type;
    Kind kind;
    const char* button;
    const char* scene;
};

const PromptRow kPromptRows[] = {
    {"toFloor1", Kind::Prompt, "E", "Floor1_New"},         {"backFloor1", Kind::Prompt, "EE", "Floor1_After"},
    {"backFloor2", Kind::Prompt, "E", "Floor2_After"},     {"toPast2", Kind::Locked, "E", "Past2"},
    {"backTitle", Kind::Title, "E", "MainTitle_Hospital"},
};

struct OverlayRow {
    const char* type;
    const char* button;
    // True if the exit acts for as long as the button is down, false if it needs a new press while
    // the player is inside.
    bool held;
    const char* scene;
};

// clang-format off
const OverlayRow kOverlayRows[] = {
    {"toPast3",          "E",  true,  "Past3"},
    {"backToFloor3",     "E",  true,  "Floor3_After"},
    {"toOutSide",        "EE", false, "OutSide"},
    {"toPast3_AfterNew", "EE", true,  "Past3_After"},
    {"toPast3_After2",   "EE", false, "Past3_After2"},
    {"toPast3_After3",   "EE", false, "Past3_After3"},
    {"toPast3_After5",   "EE", true,  "Past3_After5"},
    {"toPast3_After6",   "EE", true,  "Past3_After6"},
    {"toPast3_After6_5", "EE", false, "Past3_After6_5"},
    {"toPast3_After7",   "EE", false, "Past3_After7"},
    {"toPast3_After8",   "EE", true,  "Past3_After8"},
    {"toPast3_After9",   "EE", true,  "Past3_After9"},
};
// clang-format on

using DirectExits = FlowScene;

// Gives the button an exit must ignore. The std::string makes this a comparison of text; two const
// char* would be compared by address.
const char* otherButton(const char* b) {
    return std::string(b) == "E" ? "EE" : "E";
}

// Takes each exit through its whole course: hidden at start, a press outside, entry, wrong inputs,
// then the right button. Requests must stay empty until that last step.
TEST_F(DirectExits, PromptExitsShowTheirPromptInsideAndLoadOnThePress) {
    for (const PromptRow& r : kPromptRows) {
        SCOPED_TRACE(r.type);
        // Starts every row from a fresh scene. The check for no requests further down relies on
        // this, since the previous row ended with one.
        SetUp();
        engine::Component& exit = make(r.type);
        GameObject& ui = obj("ui");
        GameObject* ui2 = nullptr;
        set(exit, "ui", ui);
        // Wires the field and keeps the pointer in one go; ui2 stays null for a Title exit, and
        // the later checks are skipped on that null.
        if (r.kind != Kind::Title) set(exit, "ui2", *(ui2 = &obj("ui2")));
        GameObject* key = nullptr;
        // An inactive key counts as taken, so this row tests the unlocked path; the locked one has
        // its own test below.
        if (r.kind == Kind::Locked) set(exit, "Key", *(key = &obj("Key", false)));  // already taken
        world.frames(1);
        // The expected names follow the order of declaration: a Locked exit gives range, ui, ui2,
        // Key, a Title exit only range and ui.
        Names fields{"range", "ui"};
        if (r.kind != Kind::Title) fields.push_back("ui2");
        if (r.kind == Kind::Locked) fields.push_back("Key");
        EXPECT_EQ(fieldNames(r.type), fields);
        EXPECT_FALSE(ui.activeSelf());
        if (ui2) {
            EXPECT_FALSE(ui2->activeSelf());
        }

        // This press must not be remembered: if it were, the exit would load on entry and the
        // empty check below would fail.
        world.input().tapButton(r.button);  // outside
        world.frames(1);
        enter();
        EXPECT_TRUE(flag(exit, "range"));
        EXPECT_EQ(ui.activeSelf(), r.kind == Kind::Prompt) << "toPast2 hides it once the key is taken";
        // Neither the other virtual button nor the physical E key may trigger the exit, which
        // reads only its own virtual button.
        world.input().tapButton(otherButton(r.button));
        world.input().tapKey(engine::Key::E);
        world.frames(1);
        EXPECT_TRUE(requests().empty());

        world.input().tapButton(r.button);
        world.frames(1);
        EXPECT_EQ(requests(), Names{r.scene});
        EXPECT_EQ(ui.activeSelf(), r.kind == Kind::Title) << "the title exit shows ui as its overlay";
        if (ui2) {
            EXPECT_TRUE(ui2->activeSelf());
        }
        // Drops leftover input so that no tap or hold reaches the next row.
        world.input().clear();
    }
}

TEST_F(DirectExits, PromptExitsHideThePromptOnLeavingAndLoadNothingAfterwards) {
    for (const PromptRow& r : kPromptRows) {
        SCOPED_TRACE(r.type);
        SetUp();
        engine::Component& exit = make(r.type);
        GameObject& ui = obj("ui");
        set(exit, "ui", ui);
        if (r.kind != Kind::Title) set(exit, "ui2", obj("ui2"));
        if (r.kind == Kind::Locked) set(exit, "Key", obj("Key", false));
        world.frames(1);
        enter();
        // Inside the zone the Locked and Title exits keep ui hidden. Turning it on by hand makes
        // sure that leaving is what hides it in every row.
        ui.setActive(true);
        leave();
        EXPECT_FALSE(ui.activeSelf());
        EXPECT_FALSE(flag(exit, "range"));
        world.input().tapButton(r.button);
        world.frames(1);
        EXPECT_TRUE(requests().empty());
    }
}

// Follows one stay in the zone from locked to unlocked: with the key active, presses only keep the
// message up; once the key goes inactive, the same button loads the scene.
TEST_F(DirectExits, toPast2KeepsItsLockedMessageUpWhileTheKeyIsActive) {
    engine::Component& exit = make("toPast2");
    GameObject& ui = obj("ui");
    GameObject& ui2 = obj("ui2");
    GameObject& key = obj("Key");
    set(exit, "ui", ui);
    set(exit, "ui2", ui2);
    set(exit, "Key", key);
    world.frames(1);
    enter();
    for (int i = 0; i < 3; ++i) {
        world.input().tapButton("E");
        world.frames(1);
        EXPECT_TRUE(ui.activeSelf());
        ui.setActive(false);  // put up again every frame while inside
    }
    // A frame without any press: the message returns because the player is inside, not because E
    // was tapped.
    world.frames(1);
    EXPECT_TRUE(ui.activeSelf());
    EXPECT_TRUE(requests().empty());
    EXPECT_FALSE(ui2.activeSelf());

    // The player does not leave and enter again, so the exit has to look at the key on every frame
    // rather than once on entry.
    key.setActive(false);
    world.frames(1);
    EXPECT_FALSE(ui.activeSelf());
    world.input().tapButton("E");
    world.frames(1);
    EXPECT_EQ(requests(), Names{"Past2"});
    EXPECT_TRUE(ui2.activeSelf());
}

// Holds the button across the entry to tell the two input styles apart, then releases it and tries
// the wrong inputs and a fresh tap, which must add one request for either style.
TEST_F(DirectExits, OverlayExitsShowTheirOverlayAndLoadOnTheirInput) {
    for (const OverlayRow& r : kOverlayRows) {
        SCOPED_TRACE(r.type);
        SetUp();
        engine::Component& exit = make(r.type);
        GameObject& load = obj("load");
        set(exit, "load", load);
        world.frames(1);
        EXPECT_EQ(fieldNames(r.type), (Names{"load", "range"}));
        EXPECT_FALSE(load.activeSelf());

        // The button held down since before the entry: a held exit loads in the first frame inside,
        // a pressed one waits for a fresh press.
        world.input().setButton(r.button, true);
        world.frames(1);
        EXPECT_TRUE(requests().empty()) << "outside";
        enter();
        EXPECT_EQ(requests().size(), r.held ? 1u : 0u);
        // The release gets a frame of its own, so the tap further down counts as a new press.
        world.input().setButton(r.button, false);
        world.frames(1);

        world.input().tapButton(otherButton(r.button));
        world.input().tapKey(engine::Key::E);
        world.frames(1);
        // The count so far depends on the style: a held exit goes from 1 to 2 with the tap, a
        // pressed one from 0 to 1.
        const std::size_t before = requests().size();
        EXPECT_EQ(before, r.held ? 1u : 0u);
        world.input().tapButton(r.button);
        world.frames(1);
        EXPECT_EQ(requests().size(), before + 1);
        EXPECT_EQ(requests().back(), r.scene);
        EXPECT_TRUE(load.activeSelf());
    }
}

TEST_F(DirectExits, AnEmptyOverlayStopsTheExitBeforeItsLoad) {
    // The load field is left unset on purpose. Showing the overlay comes before the request, so
    // the failure there is logged as an error and the scene is never asked for.
    make("toPast3_After2");
    world.frames(1);
    enter();
    world.input().tapButton("EE");
    world.frames(1);
    EXPECT_TRUE(requests().empty());
    EXPECT_GE(errors(), 1);
}

// --- slideshow exits --------------------------------------------------------------------------------

struct Slideshow : FlowScene {
    engine::Component* exit = nullptr;
    GameObject* theComb = nullptr;
    GameObject* slides[4] = {};
    GameObject* mobile1 = nullptr;
    GameObject* mobile2 = nullptr;
    GameObject* load = nullptr;
    engine::Animation* tra = nullptr;

    void build(const char* type) {
        tra = &panel("Tra", {"Lv1WhiteToBlack"});
        exit = &make(type);
        set(*exit, "theComb", *(theComb = &obj("theComb")));
        // The first slide's field carries no number, so Panel is index 0 and Panel3 is index 3.
        const char* names[] = {"Panel", "Panel1", "Panel2", "Panel3"};
        for (int i = 0; i < 4; ++i) set(*exit, names[i], *(slides[i] = &obj(names[i])));
        set(*exit, "load", *(load = &obj("load")));
        set(*exit, "mobile1", *(mobile1 = &obj("mobile1")));
        set(*exit, "mobile2", *(mobile2 = &obj("mobile2")));
        world.frames(1);
    }
    // Returns the index of the active slide, or -1 if none is up, and reports a failure when more
    // than one is.
    int shownSlide() {
        int shown = -1;
        for (int i = 0; i < 4; ++i)
            if (slides[i]->activeSelf()) {
                EXPECT_EQ(shown, -1) << "two slides at once";
                shown = i;
            }
        return shown;
    }
};

// The slides change 2.5, 7.5, 12.5 and 17.5 s after the press, and the load follows at 22.5. The
// timeline samples 0.1 s either side of each change, so a shift of more than that in any step
// shows up.
TEST_F(Slideshow, EachMemberDarkensShowsFourSlidesAndLoadsAfterTwentyTwoAndAHalfSeconds) {
    struct Row {
        const char* type;
        bool takesComb;
        const char* scene;
    };
    const Row rows[] = {{"comb", true, "Past"}, {"comb2", false, "Past_After"}};
    // (seconds after the press, the slide shown: -1 none)
    const std::pair<double, int> timeline[] = {{0.4, -1}, {2.4, -1}, {2.6, 0},  {7.4, 0},  {7.6, 1},
                                               {12.4, 1}, {12.6, 2}, {17.4, 2}, {17.6, 3}, {22.4, 3}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        SetUp();
        build(r.type);
        for (GameObject* s : slides) EXPECT_FALSE(s->activeSelf());
        EXPECT_FALSE(load->activeSelf());
        enter();
        world.input().tapButton("E");
        world.frames(1);
        // The clock starts after the frame that handled the press; all times in the timeline count
        // from here.
        const double pressed = world.time();
        // Only comb removes the comb object; comb2 leaves it in place.
        EXPECT_EQ(theComb->activeSelf(), !r.takesComb);
        EXPECT_TRUE(flag(*exit, "g"));
        leave();  // the slideshow goes on wherever the player is
        world.input().tapButton("E");

        bool darkened = false;
        for (auto [at, slide] : timeline) {
            while (world.time() - pressed < at) world.frames(1);
            EXPECT_EQ(shownSlide(), slide) << "at " << at << " s";
            // Checked once, at the 2.4 s sample: by then the screen is darkening and both mobile
            // objects are hidden. Later samples skip it, as the clip need not still be playing.
            if (at > 0.6 && !darkened) {
                EXPECT_TRUE(tra->isPlaying("Lv1WhiteToBlack"));
                EXPECT_FALSE(mobile1->activeSelf());
                EXPECT_FALSE(mobile2->activeSelf());
                darkened = true;
            }
            EXPECT_TRUE(requests().empty());
        }
        // Moves from 22.4 to about 22.6 s, just past the load.
        world.seconds(0.2);
        EXPECT_EQ(shownSlide(), -1);
        EXPECT_EQ(requests(), Names{r.scene}) << "once";
        EXPECT_TRUE(load->activeSelf());
        EXPECT_TRUE(mobile1->activeSelf());
        EXPECT_TRUE(mobile2->activeSelf());
        // Leaves time for a repeated request to appear; the load must be asked for once, not on
        // every following frame.
        world.seconds(0.5);
        EXPECT_EQ(requests().size(), 1u);
    }
}

TEST_F(Slideshow, ASecondPressDuringTheSlideshowChangesNothing) {
    build("comb2");
    enter();
    world.input().tapButton("E");
    world.frames(1);
    const double pressed = world.time();
    // A press that restarted the show here would move the load to about 10 + 22.5 = 32.5 s, and
    // there would be no request yet at 22.55 s.
    world.seconds(10);
    world.input().tapButton("E");
    world.frames(1);
    while (world.time() - pressed < 22.55) world.frames(1);
    EXPECT_EQ(requests().size(), 1u) << "the first run decides the time of the load";
}

// --- fall zones ---------------------------------------------------------------------------------------

using FallZones = FlowScene;

TEST_F(FallZones, EarthboundLatchesOnTheFirstEntryAndAsksForItsFadeEveryFrame) {
    engine::Animation& fade = panel("4D", {"FadeOut_CD"});
    engine::Component& z = make("Earthbound_Collider");
    world.frames(3);
    EXPECT_FALSE(fade.isPlaying());
    enter();
    EXPECT_TRUE(fade.isPlaying("FadeOut_CD"));
    leave();
    EXPECT_TRUE(flag(z, "a")) << "never cleared";
    // Stopping the clip by hand shows the repeated asking: one frame later it plays again,
    // although the player has left.
    fade.stop();
    world.frames(1);
    EXPECT_TRUE(fade.isPlaying("FadeOut_CD")) << "still asked for after leaving";
    EXPECT_TRUE(requests().empty());
}

TEST_F(FallZones, FallToDeathAsksForItsFadeAndHidesThePanelOnlyWhileInside) {
    engine::Animation& fade = panel("panel", {"FadeOut_md"});
    engine::Component& z = make("fallToDeath");
    GameObject& p = obj("Panel");
    set(z, "Panel", p);
    world.frames(1);
    EXPECT_EQ(fieldNames("fallToDeath"), (Names{"magic", "panelmd", "Panel", "anim_md"}));
    EXPECT_TRUE(p.activeSelf());
    enter();
    EXPECT_TRUE(fade.isPlaying("FadeOut_md"));
    EXPECT_FALSE(p.activeSelf());
    world.frames(10);
    // The flag is cleared on leaving, unlike the latch above, so the zone stops asking for its
    // fade.
    leave();  // the fade already playing goes on
    p.setActive(true);
    world.frames(10);
    EXPECT_TRUE(fade.isPlaying("FadeOut_md"));
    // 10 frames, one for leave() and 10 more make 21 frames of 1/60 s. Had the repeated requests
    // inside the zone rewound the clip, the time would be shorter.
    EXPECT_NEAR(fade.state("FadeOut_md")->time, 21.0 / 60.0, 1e-6);
    EXPECT_TRUE(p.activeSelf()) << "no more requests outside";
    // With the player outside, nothing starts the fade again once it is stopped.
    fade.stop();
    world.frames(1);
    EXPECT_FALSE(fade.isPlaying());
    EXPECT_FALSE(flag(z, "magic"));
}

}  // namespace
