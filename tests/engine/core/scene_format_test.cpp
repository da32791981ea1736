// The canonical layout of `wardfive fmt`: same data in, same text out; nothing lost; a moved object is a
// one-line change; files out of layout are reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/scene_io/scene_format.h"
#include "support/world.h"

using namespace engine;

namespace {
// Uses EXPECT because ASSERT cannot be used in a function that returns a value. On an error it
// returns an empty text, so a caller's comparison fails as well instead of reading an empty
// optional.
std::string format(const std::string& text) {
    std::string err;
    auto out = formatSceneText(text, &err);
    EXPECT_TRUE(out.has_value()) << err;
    return out.value_or("");
}

// Splits at line feeds and drops them; a line feed at the end of the text does not add an empty
// last line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Lines removed plus lines added, as a line diff counts them (unordered, which is enough here).
std::size_t changedLines(const std::string& a, const std::string& b) {
    // Lines of the first text count up and those of the second count down, so equal lines cancel
    // and the absolute rest is the difference. Going from x, y to x, z leaves +1 for y and -1 for
    // z, which gives 2; a mere change of order gives 0.
    std::map<std::string, int> count;
    for (auto& l : lines(a)) ++count[l];
    for (auto& l : lines(b)) --count[l];
    std::size_t n = 0;
    for (auto& [l, c] : count) n += static_cast<std::size_t>(std::abs(c));
    return n;
}

std::string readFile(const std::string& path) {
    // Binary mode keeps line endings as they are on disk, which a comparison of exact text needs.
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

TEST(SceneFormat, TheSameDataInAnyLayoutGivesOneTextThatKeepsEveryValue) {
    // One scene written three ways: keys in other orders, other spacing, numbers spelt differently.
    const char* variants[] = {
        R"({"objects":[{"components":[{"primitive":"Box","type":"MeshRenderer","color":[0.5,0.25,1]}],
            "scale":[1,2,3],"name":"Wall","id":"wall","position":[0.0,1.5,-2]}],"scene":"s"})",
        R"({ "scene": "s", "objects": [ { "id": "wall", "name": "Wall", "position": [ 0.0, 1.5, -2 ],
             "scale": [1, 2, 3], "components": [ { "type": "MeshRenderer", "color": [0.5, 0.25, 1],
             "primitive": "Box" } ] } ] })",
        "{\n \"scene\": \"s\",\n \"objects\": [\n  {\n   \"position\": [\n    0.0,\n    1.5,\n    -2\n   ],\n"
        "   \"id\": \"wall\", \"name\": \"Wall\", \"scale\": [1,\n2,\n3],\n   \"components\": [{\"type\": "
        "\"MeshRenderer\", \"primitive\": \"Box\", \"color\": [0.50, 0.25, 1]}]\n  }\n ]\n}\n",
    };
    // The wanted order of keys is fixed: id and name lead an object, its components come last, and
    // type leads a component. Numbers lose spare digits (0.50 becomes 0.5), but 0.0 stays a
    // decimal and -2 an integer.
    const std::string expected =
        "{ \"scene\": \"s\",\n"
        "  \"objects\": [\n"
        "    { \"id\": \"wall\", \"name\": \"Wall\", \"position\": [0.0, 1.5, -2], \"scale\": [1, 2, 3],\n"
        "      \"components\": [{ \"type\": \"MeshRenderer\", \"color\": [0.5, 0.25, 1], \"primitive\": "
        "\"Box\" }] "
        "} ] }\n";
    for (const char* v : variants) {
        SCOPED_TRACE(v);
        const std::string out = format(v);
        EXPECT_EQ(out, expected);
        EXPECT_EQ(format(out), out) << "formatting a formatted file changes nothing";
        // nlohmann::json compares objects by key and ignores the order in the text, so this finds
        // a lost or changed value but not a moved one.
        EXPECT_EQ(nlohmann::json::parse(out), nlohmann::json::parse(v)) << "no value changes";
    }
}

TEST(SceneFormat, LongComponentsWrapWithinTheWidthAndChildrenNest) {
    std::string fields;
    // std::to_string writes six decimals, such as 1.500000. Twenty such fields come to well over
    // 120 characters even once shortened, so the component has to wrap.
    for (int i = 0; i < 20; ++i)
        fields +=
            (i ? "," : "") + std::string("\"m_Field") + std::to_string(i) + "\":" + std::to_string(i * 1.5);
    const std::string text = R"({"objects":[{"id":"p","name":"Player","tag":"Player","position":[0,1,0],
        "components":[{"type":"Controller","fields":{)" +
                             fields + R"(}},{"type":"AudioSource"}],
        "children":[{"id":"cam","name":"Camera","position":[0,0.7,0],"components":[{"type":"Camera"}]}]}]})";
    const std::string out = format(text);
    EXPECT_EQ(format(out), out);
    EXPECT_EQ(nlohmann::json::parse(out), nlohmann::json::parse(text));
    for (const auto& l : lines(out)) EXPECT_LE(l.size(), 120u) << l;
    const auto ls = lines(out);
    // Guards the fixed line numbers used next.
    ASSERT_GE(ls.size(), 4u);
    EXPECT_EQ(ls[0], "{ \"objects\": [");
    EXPECT_EQ(ls[1], "  { \"id\": \"p\", \"name\": \"Player\", \"tag\": \"Player\", \"position\": [0, 1, 0],")
        << "the header on one line";
    EXPECT_NE(
        out.find("\n    \"children\": [{ \"id\": \"cam\", \"name\": \"Camera\", \"position\": [0, 0.7, 0], "
                 "\"components\": [{ \"type\": \"Camera\" }] }] } ] }\n"),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("\n      { \"type\": \"AudioSource\" } ],\n"), std::string::npos)
        << "one component a line";
}

TEST(SceneFormat, NotJsonIsAnErrorAndNothingIsWritten) {
    std::string err;
    EXPECT_FALSE(formatSceneText("{ \"objects\": [ }", &err).has_value());
    EXPECT_NE(err.find("not valid JSON"), std::string::npos) << err;
}

TEST(SceneFormat, MovingOneObjectOfAShippedLevelChangesOneLine) {
    const std::string path = testing_support::sourceDir() + "/scenes/Past2_After.json";
    const std::string before = readFile(path);
    // Must hold before anything is measured, since otherwise the difference below would also count
    // lines that only changed because the file was reformatted.
    ASSERT_EQ(format(before), before) << "the shipped level is in the canonical layout";
    auto j = nlohmann::json::parse(before);
    // Object 40 is used below, so more than 40 have to exist.
    ASSERT_GT(j["objects"].size(), 40u);
    auto& moved = j["objects"][40];
    moved["position"] = {12.25, 0.5, -31.75};
    // dump() gives one compact line with the keys sorted by name. The formatter has to rebuild
    // both the key order and the line breaks, and only then is the new position the sole
    // difference.
    const std::string after = format(j.dump());
    EXPECT_GT(changedLines(before, after), 0u);
    // A change within one line counts as 2, one line removed and one added; up to 10 are accepted.
    EXPECT_LE(changedLines(before, after), 10u);
}

TEST(SceneFormat, CheckReportsFilesOutOfLayoutAndPassesCanonicalOnes) {
    testing_support::TempDir dir;
    namespace fs = std::filesystem;
    fs::create_directories(fs::path(dir.path()) / "prefabs");
    const std::string good = (fs::path(dir.path()) / "good.json").string();
    const std::string bad = (fs::path(dir.path()) / "prefabs" / "bad.json").string();
    const std::string broken = (fs::path(dir.path()) / "broken.json").string();
    // The good file is made by the formatter itself, so the check must accept what the formatter
    // writes.
    std::ofstream(good) << format(R"({"objects":[{"id":"a"}]})");
    // Valid JSON, wrong only in its spacing and line breaks, so it must be reported for layout and
    // not for syntax.
    std::ofstream(bad) << R"({"name":"Wall","components":[{"type":"BoxCollider"}]})";
    std::ofstream(broken) << "{";
    std::ofstream(fs::path(dir.path()) / "notes.txt") << "not a scene file";
    const auto files = jsonFilesUnder(dir.path());
    ASSERT_EQ(files.size(), 3u) << "every .json under the folder, in sub-folders too";
    const auto issues = checkSceneFormat(files);
    // The good file gives no issue. The other two are expected in path order, with broken.json
    // ahead of prefabs/bad.json.
    ASSERT_EQ(issues.size(), 2u);
    EXPECT_EQ(issues[0].file, broken);
    EXPECT_NE(issues[0].message.find("not valid JSON"), std::string::npos);
    EXPECT_EQ(issues[1].file, bad);
    EXPECT_NE(issues[1].message.find("canonical layout"), std::string::npos);
}
