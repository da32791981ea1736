// The chapter, floor, restart and ending-continue operations, one table row per operation: called by
// name as the scenes' buttons and clip events call them, each switches its objects on and asks for its
// scene; the restarts that touch shared values do so.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "flow_fixture.h"
#include "game/common/shared_statics.h"

namespace {

using engine::GameObject;
using flow_test::FlowScene;
using Names = std::vector<std::string>;

// The names in before serve twice, as the fields to fill and as the type's complete field list in
// declaration order. An added field therefore needs a change in every row of its type.
struct OpRow {
    const char* type;
    const char* op;
    const char* scene;
    /// Objects switched on before the load: "load", or "m1".."m3".
    Names before;
};

// These lists must stay above kRows: objects at namespace scope in one source file are built in
// order of definition, and kRows copies them.
const Names kM12{"m1", "m2"};
const Names kM123{"m1", "m2", "m3"};
const Names kLoad{"load"};

// clang-format off
const std::vector<OpRow> kRows = {
    {"chooseChapter", "one_floor5", "Main", kLoad},
    {"chooseChapter", "two_floor3", "Floor3", kLoad},
    {"chooseChapter", "three_past", "Past", kLoad},
    {"chooseChapter", "four_past_after", "Past_After", kLoad},
    {"chooseChapter", "five_floor3_After", "Floor3_After", kLoad},
    {"chooseChapter", "six_floor2", "Floor2", kLoad},
    {"chooseChapter", "seven_past2", "Past2", kLoad},
    {"chooseChapter", "eight_past2_after", "Past2_After", kLoad},
    {"chooseChapter", "nine_past2_after2", "Past2_After2", kLoad},
    {"chooseChapter", "ten_floor1", "Floor1_New", kLoad},
    {"chooseChapter", "eleven_floor4", "Floor4_New", kLoad},
    {"chooseChapter", "twelve_past3", "Past3", kLoad},
    {"chooseChapter", "thirteen_past3_after", "Past3_After", kLoad},
    {"chooseChapter", "fourteen_past3_after2", "Past3_After2", kLoad},
    {"chooseChapter", "fifthteen_past3_after3", "Past3_After3", kLoad},
    {"chooseChapter", "sixteen_past3_after4", "Past3_After4", kLoad},
    {"chooseChapter", "seventeen_past3_after6", "Past3_After6", kLoad},
    {"chooseChapter", "eighteen_past3_after7", "Past3_After7", kLoad},
    {"chooseChapter", "nineteen_floor1After", "Floor1_After", kLoad},
    {"chooseChapter", "twenty_outside", "OutSide", kLoad},
    {"chooseChapter", "twentyone_final", "FinalStory1", kLoad},
    {"chooseChapter", "JingYe", "Past3_After6_5", kLoad},
    {"chooseChapter", "weather", "OutSide2", kLoad},
    {"SelectFloor", "Floor5", "Main", {}},
    {"SelectFloor", "Floor4", "Floor4_New", {}},
    {"SelectFloor", "Floor3", "Floor3", {}},
    {"SelectFloor", "Floor2", "Floor2", {}},
    {"SelectFloor", "Floor1", "Floor1", {}},
    {"P3Restart", "Restart0", "Floor3", kM123},
    {"P3Restart", "Restart1", "Past3", kM123},
    {"P3Restart", "Restart2", "Past3_After", kM123},
    {"P3Restart", "Restart3", "Past3_After2", kM123},
    {"P3Restart", "Restart4", "Past3_After6", kM123},
    {"P3Restart", "Restart5", "Floor1_After", kM123},
    {"P3Restart", "Restart6", "Floor1_New", kM123},
    {"P3Restart", "Restart7", "Past3_After6_5", kM123},
    {"ForestRestart", "Restart", "Past2", kM123},
    {"YingHuaRestart", "Restart", "Past_After", kM12},
    {"P2AfterRestart", "Restart", "Past2_After", kM123},
    {"oneStoryEndingContinue", "Floor3End", "Floor3_After2", {}},
    {"twoStoryEndingContinue", "Floor3End", "Past2_After2", kM12},
    {"threeStoryEndingContinue", "Floor3End", "Past3_After4", kM12},
    {"fourStoryEndingContinue", "Floor1End", "OutSide2", {}},
    {"finalEndingContinue", "Menu", "MainTitle_Hospital", {}},
    {"finalEndingContinue", "Memoirs", "Memoirs", {}},
};
// clang-format on

using Menus = FlowScene;

// One pass per row covers the field list, the switching on, the requested scene and a repeated
// call.
TEST_F(Menus, EachOperationSwitchesItsObjectsOnThenAsksForItsScene) {
    for (const OpRow& r : kRows) {
        SCOPED_TRACE(std::string(r.type) + "." + r.op);
        SetUp();
        // No trigger box is needed, as the operations are called by name and do not depend on
        // where the player is.
        engine::Component& menu = make(r.type, false);
        std::vector<GameObject*> objs;
        for (const std::string& f : r.before) {
            // Created switched off, so finding it active later proves that the operation did it.
            objs.push_back(&obj(f, false));
            set(menu, f, *objs.back());
        }
        world.frames(1);
        EXPECT_EQ(fieldNames(r.type), r.before);
        // False would mean that nothing on the object has an operation of this name, and the
        // checks below would then say little about the row.
        ASSERT_TRUE(call(menu, r.op));
        // Checked before the next frame: the objects must come on within the call itself, not with
        // the load.
        for (GameObject* o : objs) EXPECT_TRUE(o->activeSelf()) << o->name();
        world.frames(1);
        // The list starts at this row's SetUp, so one call must give exactly one name. For
        // one_floor5 that is Main, and after the second call Main twice.
        EXPECT_EQ(requests(), Names{r.scene});
        // No state: a second call asks again.
        ASSERT_TRUE(call(menu, r.op));
        world.frames(1);
        EXPECT_EQ(requests(), (Names{r.scene, r.scene}));
    }
}

TEST_F(Menus, AnEmptyObjectReferenceStopsTheOperationBeforeItsLoad) {
    for (const OpRow& r : kRows) {
        // Rows without objects have no reference that could be empty. In the others the last one
        // is left out: P3Restart gets m1 and m2 but no m3, and chooseChapter, with load as its
        // only field, gets nothing.
        if (r.before.empty()) continue;
        SCOPED_TRACE(std::string(r.type) + "." + r.op);
        SetUp();
        engine::Component& menu = make(r.type, false);
        // Every object but the last is filled.
        for (std::size_t i = 0; i + 1 < r.before.size(); ++i) set(menu, r.before[i], obj(r.before[i], false));
        world.frames(1);
        // Taken after the first frame, so only errors from the call itself count below.
        const int before = errors();
        call(menu, r.op);
        world.frames(1);
        // The objects come before the request, so a failure at the last of them must leave no
        // request behind.
        EXPECT_TRUE(requests().empty());
        EXPECT_GT(errors(), before);
    }
}

TEST_F(Menus, ForestRestartResetsOnlyTheCollectibleCounter) {
    // Both counters are statics that outlive a scene, so each gets a known value other than zero;
    // the second is the control that must stay as it is.
    game::ScoreCounter::theScore = 5;
    game::KillCounter::theScore = 2;
    engine::Component& menu = make("ForestRestart", false);
    for (const char* m : {"m1", "m2", "m3"}) set(menu, m, obj(m, false));
    world.frames(1);
    call(menu, "Restart");
    // No frame is stepped after the call: the reset happens inside the operation and does not wait
    // for the scene switch.
    EXPECT_EQ(game::ScoreCounter::theScore, 0);
    EXPECT_EQ(game::KillCounter::theScore, 2);
}

// The two restarts run one after the other on the same shared values, so each check shows what the
// call just before it changed or left alone.
TEST_F(Menus, OtherRestartsKeepTheCountersAndP2AfterRestartSetsTheRunSpeedForLaterScenes) {
    game::ScoreCounter::theScore = 5;
    engine::Component& p3 = make("P3Restart", false);
    for (const char* m : {"m1", "m2", "m3"}) set(p3, m, obj(m, false));
    // The second set of objects repeats the names m1 to m3. That does no harm, since each field is
    // given its object directly and not looked up by name.
    engine::Component& p2 = make("P2AfterRestart", false);
    for (const char* m : {"m1", "m2", "m3"}) set(p2, m, obj(m, false));
    world.frames(1);
    call(p3, "Restart1");
    EXPECT_EQ(game::ScoreCounter::theScore, 5);
    // Has to be read before P2AfterRestart runs, which replaces the 8 with 7.
    EXPECT_FLOAT_EQ(game::SharedRunSpeed::m_RunSpeed, 8.f);
    call(p2, "Restart");
    EXPECT_FLOAT_EQ(game::SharedRunSpeed::m_RunSpeed, 7.f);
    // The value outlives the scene.
    world.emptyScene("later");
    world.frames(2);
    EXPECT_FLOAT_EQ(game::SharedRunSpeed::m_RunSpeed, 7.f);
    EXPECT_EQ(game::ScoreCounter::theScore, 5);
}

// None of the three fields is filled, so the operation already fails at its first object. Moving
// the speed below the objects in the operation would break this test.
TEST_F(Menus, P2AfterRestartSetsTheRunSpeedEvenWhenAnObjectIsMissing) {
    engine::Component& p2 = make("P2AfterRestart", false);
    world.frames(1);
    call(p2, "Restart");
    world.frames(1);
    EXPECT_FLOAT_EQ(game::SharedRunSpeed::m_RunSpeed, 7.f) << "the speed is set before the objects";
    // The speed changes although no scene is asked for, so a failed restart still leaves its mark
    // on the shared value.
    EXPECT_TRUE(requests().empty());
}

// A restart may load the scene that is already active: it starts again as its file gives it (a taken
// key back on the desk, the objects the restart switched on off again), while the shared counter stays.
TEST(MenusFromFiles, ARestartOfTheActiveSceneStartsItAgainAndKeepsTheCounter) {
    // Declared before the world, so it is destroyed after it and the scene files exist for as long
    // as the world does.
    testing_support::TempDir dir;
    const std::filesystem::path d(dir.path());
    // The stream is a temporary that closes at the end of its statement, so the file is complete
    // before the world reads it. Floor3 is the only scene listed and also the one Restart0 asks
    // for.
    std::ofstream(d / "build.json") << R"({"scenes": ["Floor3"]})";
    std::ofstream(d / "Floor3.json") << R"({ "scene": "Floor3", "objects": [
        { "id": "key", "name": "Key" },
        { "id": "m1", "name": "Retry1", "active": false },
        { "id": "m2", "name": "Retry2", "active": false },
        { "id": "m3", "name": "Retry3", "active": false },
        { "id": "restart", "name": "Restart",
          "components": [ { "type": "P3Restart", "m1": "@m1", "m2": "@m2", "m3": "@m3" } ] } ] })";
    // This test has no fixture to prepare the shared values, so it resets them itself here, and
    // again at its end to leave nothing to later tests.
    game::resetSharedStatics();
    testing_support::World world{testing_support::WorldOptions{dir.path(), game::registerGameTypes, ""}};
    ASSERT_TRUE(world.load("Floor3"));
    world.frames(1);
    // Departs from the file on purpose: the key is on there, so finding it on again after the
    // restart shows that the scene was rebuilt.
    world.scene().findByFileId("key")->setActive(false);
    // Set after the first load, so the 3 found at the end must have come through the second one.
    game::ScoreCounter::theScore = 3;
    engine::GameObject* restart = world.scene().findByFileId("restart");
    // The count is of receivers: one component on the object has the operation.
    ASSERT_EQ(world.runtime().registry().sendMessage(*restart, "Restart0"), 1);
    EXPECT_TRUE(world.scene().findByFileId("m1")->activeSelf())
        << "on until the switch at the end of the frame";
    world.frames(1);
    ASSERT_EQ(world.scene().name(), "Floor3");
    // The first load and the restart make two; a restart skipped because the scene is already
    // active would leave one.
    EXPECT_EQ(world.events("scene.loaded").size(), 2u) << "built again from its file";
    // Looked up anew, because pointers taken before the switch belong to the scene that was
    // replaced.
    EXPECT_TRUE(world.scene().findByFileId("key")->activeSelf());
    for (const char* m : {"m1", "m2", "m3"}) EXPECT_FALSE(world.scene().findByFileId(m)->activeSelf()) << m;
    EXPECT_EQ(game::ScoreCounter::theScore, 3);
    EXPECT_EQ(world.errors(), 0);
    game::resetSharedStatics();
}

}  // namespace
