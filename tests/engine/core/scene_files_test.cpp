/*
 * Runs scene files from disk through the engine and checks both what gets built and what gets
 * refused. A World takes a scenes folder and a function that registers the probe component types;
 * loading a scene by name fills it, and the tests then look objects up by their file id.
 * SceneFiles also works alone with a Registry to validate files, and the problems it returns must
 * match the lines the engine logs for the same file. Tests that need special input write it to a
 * temporary folder first, since the files must be complete on disk before a load reads them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/scene_io/scene_loader.h"
#include "probes.h"
#include "support/world.h"

using namespace engine;
using testing_support::World;

namespace {
std::string fixtures() {
    return testing_support::sourceDir() + "/tests/engine/core/fixtures";
}
}  // namespace

TEST(SceneFiles, ObjectsFieldsReferencesAndSettingsLoad) {
    World w({.scenesDir = fixtures(), .registerTypes = probes::registerProbes});
    ASSERT_TRUE(w.load("refs"));
    Scene& s = w.scene();
    GameObject* door = s.findByFileId("door");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->tag(), "Finish");
    EXPECT_NEAR(door->transform().position().z, 3, 1e-5);
    // The angle gets a tolerance a hundred times wider than the position's, 1e-3 against 1e-5.
    EXPECT_NEAR(door->transform().eulerAngles().y, 90, 1e-3);
    EXPECT_EQ(door->getComponent<probes::Quiet>()->value, 4);
    auto* key = s.findByFileId("key")->getComponent<probes::Probe>();
    EXPECT_EQ(key->label, "key");
    // Compares addresses: the reference must lead to the very object found as "door", not to an
    // equal copy.
    EXPECT_EQ(key->other.get(), door);
    EXPECT_FLOAT_EQ(key->speed, 2.5f);
    EXPECT_TRUE(s.settings().fog);
    EXPECT_FLOAT_EQ(s.settings().fogDensity, 0.05f);
    EXPECT_FLOAT_EQ(s.settings().gravity.y, -20);
    EXPECT_EQ(s.settings().controls, (std::vector<std::string>{"E", "Jump"}));
    // Build indices count from 0, so 1 is the second scene in the build list.
    EXPECT_EQ(s.buildIndex(), 1);
    EXPECT_EQ(w.events("scene.loaded").size(), 1u);
}

TEST(SceneFiles, ChildrenAndInactiveObjectsKeepTheirHierarchy) {
    World w({.scenesDir = fixtures(), .registerTypes = probes::registerProbes});
    ASSERT_TRUE(w.load("order"));
    GameObject* c = w.scene().findByFileId("c");
    ASSERT_NE(c, nullptr);
    // The parent link goes from transform to transform, so the test steps back to the owning
    // GameObject and compares its address with the one found by id.
    EXPECT_EQ(&c->transform().parent()->gameObject(), w.scene().findByFileId("b"));
    EXPECT_FALSE(w.scene().findByFileId("off")->activeInHierarchy());
}

TEST(SceneFiles, ABrokenFileIsReportedWithItsPathAndLoadsNothing) {
    // One bad file and the report it must cause. The path points into the JSON, with list items
    // counted from 0; it is empty when the file is refused as a whole, as for bad syntax, depth or
    // size.
    struct Row {
        const char* name;
        std::string text;
        const char* path;
        const char* message;
    };
    // A 200,000-deep chain of children (the nesting limit is checked before anything recurses), and a
    // file past the size limit.
    std::string deep = R"({"objects":[)";
    // Each round opens an object and a list, so the text nests about 400,000 levels against a
    // limit of 512. The loop after it closes them all again, which keeps the JSON well formed and
    // leaves depth as the only error.
    for (int i = 0; i < 200000; ++i) deep += R"({"children":[)";
    for (int i = 0; i < 200000; ++i) deep += "]}";
    deep += "]}";
    // 17u << 20 is 17,825,792 characters, more than 16 MiB (16,777,216). The text is valid JSON
    // otherwise, so only its size can be the reason for refusal.
    std::string huge = R"({"objects":[{"name":")" + std::string(17u << 20, 'x') + R"("}]})";
    // The large numbers test two different limits. 1e39 fits a double but not a float (about
    // 3.4e38 at most), so it parses and is refused with the path of its field. 1e400 does not even
    // fit a double, so the parser rejects the whole file and the path is empty.
    const Row rows[] = {
        {"json", "{ \"objects\": [ }", "", "not valid JSON"},
        {"type", R"({"objects":[{"id":"a","components":[{"type":"NoSuch"}]}]})",
         "/objects/0/components/0/type", "unknown component type 'NoSuch'"},
        {"field", R"({"objects":[{"id":"a","components":[{"type":"Probe","colour":1}]}]})",
         "/objects/0/components/0/colour", "has no field 'colour'"},
        {"ref", R"({"objects":[{"id":"a","components":[{"type":"Probe","other":"@ghost"}]}]})",
         "/objects/0/components/0/other", "missing id '@ghost'"},
        {"kind", R"({"objects":[{"id":"a","components":[{"type":"Probe","fields":{"speed":"fast"}}]}]})",
         "/objects/0/components/0/fields/speed", "expected a number"},
        {"dup", R"({"objects":[{"id":"a"},{"id":"a"}]})", "/objects/1/id", "duplicate id 'a'"},
        {"vec", R"({"objects":[{"id":"a","position":[1,2]}]})", "/objects/0/position", "3 numbers"},
        {"child", R"({"objects":[{"id":"a","children":[{"id":"b","tag":5}]}]})", "/objects/0/children/0/tag",
         "expected a string"},
        {"float range", R"({"objects":[{"id":"a","scale":[1,1e39,1]}]})", "/objects/0/scale", "beyond"},
        {"world bound", R"({"objects":[{"id":"a"},{"id":"b","children":[{},{"position":[0,0,-2e5]}]}]})",
         "/objects/1/children/1/position", "item 2: -200000 is beyond +-100000"},
        {"rotation", R"({"objects":[{"id":"a","rotation":[0,1e300,0]}]})", "/objects/0/rotation", "beyond"},
        {"pose kind", R"({"objects":[{"id":"a","position":[0,"up",0]}]})", "/objects/0/position",
         "item 1: expected a number"},
        {"name kind", R"({"objects":[{"id":"a","name":5}]})", "/objects/0/name", "expected a string"},
        {"fog enabled", R"({"settings":{"fog":{"enabled":1}},"objects":[]})", "/settings/fog/enabled",
         "expected true or false"},
        {"fog density", R"({"settings":{"fog":{"density":1e39}},"objects":[]})", "/settings/fog/density",
         "beyond"},
        {"gravity", R"({"settings":{"gravity":[0,-1e39,0]},"objects":[]})", "/settings/gravity", "beyond"},
        {"nav", R"({"settings":{"nav":{"agentRadius":"wide"}},"objects":[]})", "/settings/nav/agentRadius",
         "expected a number"},
        {"double range", R"({"objects":[{"id":"a","position":[1e400,0,0]}]})", "", "not valid JSON"},
        {"field range", R"({"objects":[{"id":"a","components":[{"type":"Probe","speed":-1e39}]}]})",
         "/objects/0/components/0/speed", "out of range"},
        {"field list", R"({"objects":[{"id":"a","components":[{"type":"BoxCollider","size":[1,1e39,1]}]}]})",
         "/objects/0/components/0/size", "item 1: the number 1e+39 is out of range"},
        {"ref in a list",
         R"({"objects":[{"id":"a","components":[{"type":"Probe","other":[1,{"k":"@no"}]}]}]})",
         "/objects/0/components/0/other/1/k", "missing id '@no'"},
        {"deep", deep, "", "nested deeper than 512 levels"},
        {"size", huge, "", "larger than 16 MiB"},
    };
    testing_support::TempDir dir;
    std::ofstream(std::filesystem::path(dir.path()) / "build.json") << R"({"scenes":["good"]})";
    std::ofstream(std::filesystem::path(dir.path()) / "good.json")
        << R"({"objects":[{"id":"g","name":"G"}]})";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the world reads it. Opening it again in the next round truncates it, so
        // nothing of the previous row is left.
        std::ofstream(std::filesystem::path(dir.path()) / "bad.json") << r.text;
        // Each row gets its own world; the exact count of logged lines further down would not hold
        // if lines from earlier rows were still in the log.
        World w({.scenesDir = dir.path(), .registerTypes = probes::registerProbes});
        // A good scene has to be current first, otherwise there would be nothing to show that a
        // failed load leaves it in place.
        ASSERT_TRUE(w.load("good"));
        EXPECT_FALSE(w.engine().scenes().loadNow("bad"));
        EXPECT_EQ(w.scene().name(), "good") << "the current scene stays";
        bool found = false;
        // Path, message and file name must all stand in the same line. The path is searched with
        // its separators, as in ": /objects/1/id: ", so a longer path that merely starts the same
        // does not match; an empty path makes this ": : ".
        for (auto& [lv, line] : w.logs())
            if (line.find(std::string(": ") + r.path + ": ") != std::string::npos &&
                line.find(r.message) != std::string::npos && line.find("bad.json") != std::string::npos)
                found = true;
        // On failure the last log line is shown; the check for an empty log is needed because
        // back() on an empty vector is undefined.
        EXPECT_TRUE(found) << (w.logs().empty() ? "" : w.logs().back().second);

        // Reads the same file a second time without loading it, using the world's registry so that
        // both ways know the same component types.
        SceneFiles files(dir.path(), &w.runtime().registry());
        auto issues = files.validate(files.pathOf("bad"));
        ASSERT_FALSE(issues.empty());
        // Only the first issue is compared with the row; a file may give more, and those are
        // covered by the comparison with the log below.
        EXPECT_EQ(issues[0].path, r.path) << issues[0].text();
        EXPECT_NE(issues[0].message.find(r.message), std::string::npos) << issues[0].text();
        int reported = 0;  // validate and play report the same lines
        // find(...) == 0 means the line starts with the prefix, and the resulting bool adds 0 or 1
        // to the count.
        for (auto& [lv, line] : w.logs())
            reported += line.find("Scene file error: ") == 0 && line.find("bad.json") != std::string::npos;
        // The equal count catches extra lines in the log, and the loop after it catches an issue
        // that was not logged.
        EXPECT_EQ(reported, static_cast<int>(issues.size()));
        for (const SceneIssue& i : issues) EXPECT_TRUE(w.logged(i.text())) << i.text();
    }
}

TEST(SceneFiles, ValidateAllReportsEveryProblemAndMissingBuildScenes) {
    testing_support::TempDir dir;
    namespace fs = std::filesystem;
    std::ofstream(fs::path(dir.path()) / "build.json") << R"({"scenes":["a","missing"]})";
    std::ofstream(fs::path(dir.path()) / "a.json")
        << R"({"objects":[{"id":"x","components":[{"type":"Nope"},{"type":"Probe","other":"@y"}]}]})";
    std::ofstream(fs::path(dir.path()) / "clips.json") << R"({"clips":[]})";  // a library, not a scene
    // No world is needed to validate: a registry filled with the probe types is enough to tell a
    // known type from an unknown one.
    Registry reg;
    probes::registerProbes(reg);
    SceneFiles files(dir.path(), &reg);
    const auto issues = files.validateAll();
    // Expects two issues from a.json in file order, then the build entry without a file. The
    // unknown type must not stop the check of the component after it, and clips.json must add
    // nothing.
    ASSERT_EQ(issues.size(), 3u);
    EXPECT_NE(issues[0].text().find("Nope"), std::string::npos);
    EXPECT_NE(issues[1].text().find("@y"), std::string::npos);
    EXPECT_NE(issues[2].text().find("'missing' has no file"), std::string::npos);
}

// A read hook sees the file's components of the types it picks before any object is built: prefab
// instances expanded, the fields from beside the type and from "fields" (which wins, as in the build),
// and whether each starts enabled (an inactive parent or "enabled": false turns it off).
TEST(SceneFiles, AReadHookSeesTheComponentsBeforeTheObjectsAreBuilt) {
    testing_support::TempDir dir;
    namespace fs = std::filesystem;
    fs::create_directories(fs::path(dir.path()) / "prefabs");
    std::ofstream(fs::path(dir.path()) / "prefabs" / "Lamp.json")
        << R"({"name": "Lamp", "components": [{"type": "Probe", "label": "lamp"}]})";
    std::ofstream(fs::path(dir.path()) / "s.json") << R"({"objects": [
        {"id": "a", "components": [{"type": "Quiet", "value": 1},
                                   {"type": "Probe", "label": "beside", "fields": {"label": "a", "speed": 2}}]},
        {"id": "off", "active": false, "children": [{"id": "kid", "components": [{"type": "Probe", "label": "kid"}]}]},
        {"id": "lit", "prefab": "Lamp"},
        {"id": "l", "prefab": "Lamp", "set": {"Probe.enabled": false}}]})";
    World w({.scenesDir = dir.path(), .registerTypes = probes::registerProbes});
    std::vector<std::string> seen;
    // The first function picks the types the hook wants, the second receives the matching entries.
    // Object "a" also has a Quiet component, which must therefore not appear in the result.
    w.engine().service<SceneFiles>()->addReadHook(
        {[](const TypeInfo& t) { return t.name == "Probe"; },
         [&](const std::vector<ComponentEntry>& cs) {
             // Records how many probe calls have happened by now; 0 shows that no probe has run
             // yet.
             seen.push_back("calls " + std::to_string(probes::calls().size()));
             for (const ComponentEntry& c : cs) {
                 std::string line = c.type->name + (c.enabled ? " on" : " off");
                 for (const auto& [k, v] : c.fields.members) line += " " + k + "=" + v.describe();
                 seen.push_back(line);
             }
         }});
    // The call list is reached through a free function, not through the world, so entries left
    // from earlier would spoil the "calls 0" expected below.
    probes::calls().clear();
    ASSERT_TRUE(w.load("s"));
    // The hook runs once for the file, hence a single "calls" line. For "a" the label appears
    // twice, with the one from "fields" first, so a reader of the entry must take the first match
    // to agree with the built object.
    EXPECT_EQ(seen, (std::vector<std::string>{"calls 0", "Probe on label=\"a\" speed=2 label=\"beside\"",
                                              "Probe off label=\"kid\"", "Probe on label=\"lamp\"",
                                              "Probe off label=\"lamp\""}));
    EXPECT_EQ(w.scene().findByFileId("a")->getComponent<probes::Probe>()->label, "a");
    // Shows that probes do record calls once they are built, so the 0 seen by the hook means
    // something.
    EXPECT_FALSE(probes::calls().empty());
}

TEST(SceneFiles, LoadByBuildIndexAndAsynchronousLoadWithProgress) {
    testing_support::TempDir dir;
    namespace fs = std::filesystem;
    std::ofstream(fs::path(dir.path()) / "build.json") << R"({"scenes":["start","big"]})";
    std::ofstream(fs::path(dir.path()) / "start.json") << R"({"objects":[]})";
    {
        // The stream lives in its own block so that the file is closed before the world opens it.
        // Its 500 objects make the load long enough to see progress over several frames.
        std::ofstream big(fs::path(dir.path()) / "big.json");
        big << R"({"objects":[)";
        for (int i = 0; i < 500; ++i) big << (i ? "," : "") << R"({"id":"o)" << i << R"("})";
        big << "]}";
    }
    World w({.scenesDir = dir.path(), .registerTypes = probes::registerProbes});
    ASSERT_TRUE(w.load("start"));
    auto op = w.engine().scenes().loadSceneAsync(1);
    // Set before the first frame runs, so the load cannot activate the scene while progress is
    // being sampled.
    op->allowSceneActivation = false;
    std::vector<float> seen;
    for (int i = 0; i < 20; ++i) {
        w.frames(1);
        seen.push_back(op->progress);
    }
    // is_sorted accepts equal neighbours, which is needed because progress stays at 0.9 while
    // activation is held back.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.size(), 3u);
    EXPECT_LT(seen.front(), 0.5f) << "progress follows the work, it does not jump";
    EXPECT_FLOAT_EQ(seen.back(), 0.9f) << "held at 0.9 until activation is allowed";
    EXPECT_EQ(w.scene().name(), "start");
    EXPECT_FALSE(op->isDone);
    op->allowSceneActivation = true;
    w.frames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.f);
    EXPECT_EQ(w.scene().name(), "big");
    EXPECT_EQ(w.scene().buildIndex(), 1);
    EXPECT_NE(w.scene().findByFileId("o499"), nullptr);

    // The build list has two scenes, so index 7 does not exist. The call still returns an
    // operation, already marked as failed before any frame has run.
    auto bad = w.engine().scenes().loadSceneAsync(7);
    EXPECT_TRUE(bad->failed);
    w.engine().scenes().loadScene(0);
    // The scene is checked only after a frame has run following loadScene.
    w.frames(1);
    EXPECT_EQ(w.scene().name(), "start");
}
