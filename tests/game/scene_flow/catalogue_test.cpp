// The game's scene data as the scene flow sees it: the catalogue and the build list, every fade clip
// ending in a switch to a catalogue scene, the title and chapter menus leading where they say, and every
// placeholder scene offering the way back to the title.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/module.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/scene_io/scene_loader.h"
#include "game/register.h"
#include "game/scene_flow/scene_catalogue.h"
#include "support/world.h"

namespace {

using Names = std::vector<std::string>;

// The game's own scene folder rather than a test fixture, so a change to the shipped scene files
// can break these tests.
std::string scenesDir() {
    return std::string(WF_SOURCE_DIR) + "/scenes";
}

// A world over the real scenes with no scene loaded up front: each test loads what it needs, and
// the looping tests load again for every row because the row before has usually ended in another
// scene.
struct GameScenes : ::testing::Test {
    testing_support::World world{testing_support::WorldOptions{scenesDir(), game::registerGameTypes, ""}};

    std::string active() { return world.scene().name(); }
    /// Steps frames until the active scene is no longer `from` (at most `seconds`).
    void runUntilSwitchFrom(const std::string& from, double seconds) {
        const double end = world.time() + seconds;
        while (active() == from && world.time() < end) world.frames(1);
    }
};

// Scenes no switch names (the walkable chapter hall) come after the catalogue's, so its build indices stay.
TEST_F(GameScenes, TheBuildListHoldsTheWholeCatalogueOnceTitleFirstThenMain) {
    std::vector<engine::SceneIssue> issues;
    const Names build = world.runtime().files().readBuildList(&issues);
    EXPECT_TRUE(issues.empty());
    // The list must hold two entries before it is indexed; a fatal check ends the test here
    // instead of reading past the end.
    ASSERT_GE(build.size(), 2u);
    EXPECT_EQ(build[0], "MainTitle_Hospital");
    EXPECT_EQ(build[1], "Main");
    std::set<std::string> catalogue;
    for (const game::CatalogueEntry& e : game::kSceneCatalogue) catalogue.insert(std::string(e.name));
    // The names are collected in a set, so 31 means 31 different names; a duplicate in the
    // catalogue would lower the count.
    EXPECT_EQ(catalogue.size(), 31u);
    // Keeps the range of the first 31 entries below within the list.
    ASSERT_GE(build.size(), catalogue.size());
    // Compared as sets, so the order of the catalogue's scenes in the build list is free apart
    // from the first two, which are pinned above.
    EXPECT_EQ(std::set<std::string>(build.begin(), build.begin() + 31), catalogue);
    for (std::size_t i = catalogue.size(); i < build.size(); ++i)
        EXPECT_EQ(catalogue.count(build[i]), 0u) << build[i] << " after the catalogue";
    // A set drops repeats, so the sizes match only if no scene is listed twice.
    EXPECT_EQ(std::set<std::string>(build.begin(), build.end()).size(), build.size()) << "each scene once";
}

TEST_F(GameScenes, EverySceneOfTheBuildListLoadsWithoutErrors) {
    for (const std::string& name : world.runtime().files().readBuildList()) {
        SCOPED_TRACE(name);
        // The error count keeps running across loads, so each scene is judged by the difference;
        // one bad scene is then not blamed on those after it.
        const int before = world.errors();
        ASSERT_TRUE(world.load(name));
        world.frames(3);
        EXPECT_EQ(world.errors(), before);
        EXPECT_EQ(active(), name);
    }
}

// Every fade clip the scripts start on a fade panel.
const char* const kFadeClips[] = {
    "FadeOut_01",     "FadeOut_12",        "FadeOut_1B",    "FadeOut_23",   "FadeOut_34",
    "FadeOut_45",     "FadeOut_56",        "FadeOut_67",    "FadeOut_7M",   "FadeOut_B1",
    "FadeOut_CH",     "FadeOut_CM",        "FadeOut_CD",    "FadeOut_DC",   "FadeOut_D4",
    "FadeOut_D5",     "FadeOut_Dbasement", "FadeOut_Dcave", "FadeOut_SM",   "FadeOut_ad1",
    "FadeOut_caveD",  "FadeOut_basementD", "FadeOut_4D",    "FadeOut_5D",   "FadeOut_d1d2",
    "FadeOut_d2d3",   "FadeOut_d35d4",     "FadeOut_d3d4",  "FadeOut_d4d5", "FadeOut_d5d6",
    "FadeOut_d6real", "FadeOut_dm",        "FadeOut_hm",    "FadeOut_md",   "FadeOut_mt",
};

// Checks each clip twice: first as data, where its last event has to name a known scene or a
// reload, then by playing it in Floor3 and watching the trace and the active scene around the
// clip's end.
TEST_F(GameScenes, EveryFadeClipEndsInASwitchToACatalogueScene) {
    const engine::ClipLibrary& lib = world.engine().service<engine::AnimSystem>()->clips();
    const std::string from = "Floor3";
    for (const char* name : kFadeClips) {
        SCOPED_TRACE(name);
        auto clip = lib.find(name);
        ASSERT_NE(clip, nullptr);
        ASSERT_FALSE(clip->events.empty());
        const engine::ClipEvent& last = clip->events.back();
        EXPECT_FLOAT_EQ(last.time, clip->length) << "the switch comes at the end of the fade";
        // A reload names no scene, so the expected target stays the starting scene unless the
        // event is a LoadScene.
        std::string to = from;
        if (last.function == "LoadScene") {
            to = last.arg.s;
            EXPECT_TRUE(game::inCatalogue(to)) << to;
        } else {
            EXPECT_EQ(last.function, "ReloadScene") << "the chapter starts again";
        }

        // Played on a fade panel of a live scene, the clip's end makes the switch.
        ASSERT_TRUE(world.load(from));
        engine::GameObject& panel = world.scene().createObject("FadePanel");
        auto& anim = panel.addComponent<engine::Animation>();
        // Playback must begin with the explicit play() below, since the timing checks count from
        // there.
        anim.playAutomatically = false;
        anim.addClip(clip);
        // The clip's events name functions to call, LoadScene or ReloadScene; this component sits
        // beside the animation to carry them out.
        panel.addComponent<engine::SceneSwitch>();
        world.frames(1);
        anim.play(name);
        // Marks where the trace stands now, so the load of Floor3 just above is not taken for the
        // switch under test.
        const std::size_t traced = world.trace().size();
        // Stops 0.1 s short of the end; the 0.2 s step further down then lands 0.1 s past it, so
        // the switch is bracketed from both sides.
        world.seconds(clip->length - 0.1);
        EXPECT_TRUE(
            std::none_of(world.trace().begin() + traced, world.trace().end(),
                         [](const std::string& l) { return l.find("scene.request") != std::string::npos; }))
            << "no switch before the end";
        EXPECT_EQ(active(), from);
        world.seconds(0.2);
        EXPECT_EQ(active(), to);
        // For a reload the target equals the starting scene, so the active name alone would pass
        // even if nothing happened. Only a new scene.loaded line after the mark proves the switch.
        EXPECT_NE(std::find_if(world.trace().begin() + traced, world.trace().end(),
                               [&](const std::string& l) {
                                   return l.find("\"scene.loaded\",\"name\":\"" + to + "\"") !=
                                          std::string::npos;
                               }),
                  world.trace().end());
    }
}

TEST_F(GameScenes, TheTitleMenuPlaysTheSceneAfterItAndOpensTheChapterMenu) {
    ASSERT_TRUE(world.load("MainTitle_Hospital"));
    world.frames(2);
    world.input().click("play");
    world.frames(2);
    EXPECT_EQ(active(), "Main") << "the scene after the title in the build list";

    // The play button has left the title, so it is loaded again before the other button is tried.
    ASSERT_TRUE(world.load("MainTitle_Hospital"));
    world.frames(2);
    world.input().click("chapters");
    world.frames(2);
    EXPECT_EQ(active(), "Memoirs");
    world.input().click("back");
    world.frames(2);
    EXPECT_EQ(active(), "MainTitle_Hospital");
}

TEST_F(GameScenes, EveryChapterButtonLoadsItsChapterAndEveryPlaceholderLeadsBackToTheTitle) {
    // (button's operation, chapter scene), in the menu's order.
    const std::pair<const char*, const char*> chapters[] = {
        {"one_floor5", "Main"},
        {"two_floor3", "Floor3"},
        {"three_past", "Past"},
        {"four_past_after", "Past_After"},
        {"five_floor3_After", "Floor3_After"},
        {"six_floor2", "Floor2"},
        {"seven_past2", "Past2"},
        {"eight_past2_after", "Past2_After"},
        {"nine_past2_after2", "Past2_After2"},
        {"ten_floor1", "Floor1_New"},
        {"eleven_floor4", "Floor4_New"},
        {"twelve_past3", "Past3"},
        {"thirteen_past3_after", "Past3_After"},
        {"fourteen_past3_after2", "Past3_After2"},
        {"fifthteen_past3_after3", "Past3_After3"},
        {"sixteen_past3_after4", "Past3_After4"},
        {"seventeen_past3_after6", "Past3_After6"},
        {"eighteen_past3_after7", "Past3_After7"},
        {"nineteen_floor1After", "Floor1_After"},
        {"twenty_outside", "OutSide"},
        {"twentyone_final", "FinalStory1"},
        {"JingYe", "Past3_After6_5"},
        {"weather", "OutSide2"},
    };
    // Each row goes from the chapter menu to its chapter and then, by the way back, to the title.
    // Row "two_floor3", for example, clicks "ch_two_floor3", expects Floor3 and presses E there.
    for (auto [op, scene] : chapters) {
        SCOPED_TRACE(op);
        ASSERT_TRUE(world.load("Memoirs"));
        world.frames(2);
        world.input().click(std::string("ch_") + op);
        world.frames(1);
        // Fatal on a mismatch, because the E press below would otherwise be tried in the wrong
        // scene.
        ASSERT_EQ(active(), scene);
        if (active() == "Main") continue;  // the real fifth floor has its own exits
        // Gives the new scene time to start and to notice the player standing in the exit's zone
        // before the button is tapped.
        world.frames(2);
        world.input().tapButton("E");  // the player starts on the way back
        world.frames(2);
        EXPECT_EQ(active(), "MainTitle_Hospital");
    }
}

}  // namespace
