// The text table: "@text:KEY" fields read the chosen language, English for a key it lacks, and a key in
// neither shows as itself, is logged on load and is a validate error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/scene_io/text_table.h"
#include "probes.h"
#include "support/world.h"

using namespace engine;
using testing_support::World;

namespace {
namespace fs = std::filesystem;

// A scenes folder with three probes that cover the cases of a key: hall.greet is in both
// languages, hall.bye only in English, and hall.nope in neither. The folder belongs to the
// fixture, so the fixture has to outlive the world that reads from it.
struct TextFixture {
    testing_support::TempDir dir;
    TextFixture() {
        fs::create_directories(fs::path(dir.path()) / "text");
        std::ofstream(fs::path(dir.path()) / "build.json") << R"({"scenes":["s"]})";
        std::ofstream(fs::path(dir.path()) / "text" / "en.json")
            << R"({"texts":{"hall.greet":"Hello","hall.bye":"Goodbye, \"friend\""}})";
        std::ofstream(fs::path(dir.path()) / "text" / "fr.json") << R"({"texts":{"hall.greet":"Bonjour"}})";
        std::ofstream(fs::path(dir.path()) / "s.json") << R"({"objects":[
            {"id":"a","components":[{"type":"Probe","label":"@text:hall.greet"}]},
            {"id":"b","components":[{"type":"Probe","fields":{"label":"@text:hall.bye"}}]},
            {"id":"c","components":[{"type":"Probe","label":"@text:hall.nope"}]}]})";
    }
    // Follows the lookups without null checks, so the id must name an object of the loaded scene
    // that has a Probe.
    std::string label(World& w, const char* id) {
        return w.scene().findByFileId(id)->getComponent<probes::Probe>()->label;
    }
};
}  // namespace

TEST(TextTable, EachLanguageFallsBackToEnglishPerKeyAndAMissingKeyShowsItself) {
    struct Row {
        const char* lang;
        const char* a;
        const char* b;
        bool loggedLanguage;  // the language itself is a logged problem
    };
    // A language without a file and a string that is no language code both end in English for
    // every key, and both must leave a line in the log.
    const Row rows[] = {
        {"en", "Hello", "Goodbye, \"friend\"", false},
        {"fr", "Bonjour", "Goodbye, \"friend\"", false},
        {"de", "Hello", "Goodbye, \"friend\"", true},     // no text/de.json
        {"../en", "Hello", "Goodbye, \"friend\"", true},  // not a language code: never a path
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.lang);
        TextFixture f;
        World w({.scenesDir = f.dir.path(), .registerTypes = probes::registerProbes});
        // The language is chosen before the load, because the labels are compared right after it.
        w.runtime().files().setLanguage(r.lang);
        ASSERT_TRUE(w.load("s")) << "a missing key does not stop the scene";
        EXPECT_EQ(f.label(w, "a"), r.a);
        EXPECT_EQ(f.label(w, "b"), r.b);
        EXPECT_EQ(f.label(w, "c"), "hall.nope");
        EXPECT_TRUE(w.logged("text key 'hall.nope' is not in the text table"));
        // The first message belongs to the missing file and the second to the malformed code; for
        // "en" and "fr" neither may appear. That French lacks hall.bye is not a problem with the
        // language.
        EXPECT_EQ(w.logged("de.json") || w.logged("Unknown language code"), r.loggedLanguage);
    }
}

TEST(TextTable, ValidateReportsAMissingKeyWithItsPathAndABrokenTextFile) {
    TextFixture f;
    // The value is a number where a text is expected, so the file parses but its entry is wrong.
    std::ofstream(fs::path(f.dir.path()) / "text" / "it.json") << R"({"texts":{"hall.greet":3}})";
    Registry reg;
    probes::registerProbes(reg);
    SceneFiles files(f.dir.path(), &reg);
    const auto issues = files.validateAll();
    // Two issues, with the text file's ahead of the scene's. The key that fr.json lacks is not
    // among them, since English has it.
    ASSERT_EQ(issues.size(), 2u);
    EXPECT_EQ(issues[0].path, "/texts/hall.greet");
    EXPECT_NE(issues[0].file.find("it.json"), std::string::npos);
    EXPECT_EQ(issues[1].path, "/objects/2/components/0/label");
    EXPECT_NE(issues[1].message.find("text key 'hall.nope'"), std::string::npos) << issues[1].text();
}

TEST(TextTable, TheShippedTableReadsCleanly) {
    TextTable t;
    std::vector<SceneIssue> issues;
    t.load(testing_support::sourceDir() + "/scenes", "en", &issues);
    EXPECT_TRUE(issues.empty());
    EXPECT_GT(t.keys().size(), 100u);
    // find returns null for an unknown key, so this has to pass before the pointer is read.
    ASSERT_NE(t.find("common.loadingText"), nullptr);
    EXPECT_EQ(*t.find("common.loadingText"), "Loading...");
}

// A text names a control by a token the table fills in for the player's controls.
TEST(TextTable, TokensNameTheControlsOfTheModeInUse) {
    testing_support::TempDir dir;
    fs::create_directories(fs::path(dir.path()) / "text");
    // The name in braces is looked up as controls.MODE.NAME. {E} and {EE} are separate names, so
    // one must not be taken for a prefix of the other, and {brace} has no entry and is left as
    // written.
    std::ofstream(fs::path(dir.path()) / "text" / "en.json") << R"({"texts":{
        "controls.desktop.E":"E", "controls.touch.E":"the action button",
        "controls.desktop.EE":"Q", "controls.touch.EE":"the action button",
        "door":"The door. Press {E} to open it.", "back":"The way out. {E}: leave.", "start":"{EE}: go.",
        "ask":"Ready? {E}", "other":"A {brace} stays."}})";
    struct Row {
        const char* mode;
        const char* key;
        const char* text;
    };
    // A control's name gets a capital letter where it opens a sentence: at the start of the text,
    // or after a full stop or question mark. In the middle, as in "Press the action button", it
    // stays as the table has it.
    const Row rows[] = {
        {"desktop", "door", "The door. Press E to open it."},
        {"touch", "door", "The door. Press the action button to open it."},
        {"touch", "back", "The way out. The action button: leave."},
        {"desktop", "start", "Q: go."},
        {"touch", "start", "The action button: go."},
        {"touch", "ask", "Ready? The action button"},
        {"touch", "other", "A {brace} stays."},
    };
    for (const Row& r : rows) {
        TextTable t;
        t.setControls(r.mode);
        // The list for issues is optional; null is passed here because only the texts matter.
        t.load(dir.path(), "en", nullptr);
        const std::string* s = t.find(r.key);
        ASSERT_NE(s, nullptr) << r.key;
        EXPECT_EQ(*s, r.text) << r.mode << " " << r.key;
    }
    // Switching the mode after loading refills the texts.
    TextTable t;
    // Loaded without choosing a mode first, so the touch wording below can come only from the
    // switch.
    t.load(dir.path(), "en", nullptr);
    t.setControls("touch");
    EXPECT_EQ(*t.find("door"), "The door. Press the action button to open it.");
}
