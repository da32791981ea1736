#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/prefs/prefs.h"
#include "support/world.h"

using namespace engine;
namespace fs = std::filesystem;

TEST(Prefs, DefaultsWhenAbsentAndValuesSurviveASave) {
    testing_support::TempDir dir;
    {
        Prefs p(dir.path());
        EXPECT_EQ(p.getFloat("MyPositionX"), 0.f);
        EXPECT_EQ(p.getFloat("MyPositionX", 2.5f), 2.5f);
        p.setFloat("MyPositionX", 3.f);
        p.setFloat("MyRotationY", 90.1f);
        p.setInt("level", 4);
        p.setString("name", "Ward \"5\"");
        EXPECT_TRUE(p.save());
    }
    Prefs q(dir.path());
    EXPECT_EQ(q.getFloat("MyPositionX"), 3.f);
    EXPECT_EQ(q.getFloat("MyRotationY"), 90.1f) << "floats come back bit for bit";
    EXPECT_EQ(q.getInt("level"), 4);
    EXPECT_EQ(q.getString("name"), "Ward \"5\"");
    EXPECT_EQ(q.getInt("name", -1), -1) << "a key of another kind reads as absent";
    EXPECT_FALSE(fs::exists(q.path() + ".tmp"));
}

TEST(Prefs, ACorruptFileIsMovedAsideAndTheStoreStartsEmpty) {
    for (const char* text : {"{ \"values\": { \"a\": ", "not json at all", "[1,2,3]",
                             "{\"values\":{\"a\":{\"t\":\"x\",\"v\":1}}}"}) {
        SCOPED_TRACE(text);
        testing_support::TempDir dir;
        std::ofstream(fs::path(dir.path()) / "prefs.json") << text;
        std::vector<std::pair<LogLevel, std::string>> lines;
        log::setConsole(false);
        log::setCapture(&lines);
        Prefs p(dir.path());
        log::setCapture(nullptr);
        log::setConsole(true);
        EXPECT_FALSE(p.hasKey("a"));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].second.find("moved to"), std::string::npos);
        int aside = 0;
        for (auto& e : fs::directory_iterator(dir.path()))
            aside += e.path().filename().string().find("prefs.json.corrupt-") == 0;
        EXPECT_EQ(aside, 1) << "the damaged file is kept, never deleted";
    }
}

TEST(Prefs, SavesAtMostOncePerIntervalWhileChangingAndOnSceneSwitch) {
    testing_support::World w;
    Prefs& p = w.runtime().prefs();
    w.emptyScene();
    const int start = p.writes();
    for (int i = 0; i < 120; ++i) {  // two seconds of a value written every frame
        p.setFloat("MyPositionX", static_cast<float>(i));
        w.frames(1);
    }
    EXPECT_GE(p.writes() - start, 2);
    EXPECT_LE(p.writes() - start, 3);
    p.setFloat("MyPositionX", -1);
    w.emptyScene("again");
    EXPECT_FALSE(p.dirty()) << "a scene switch saves";
    EXPECT_EQ(Prefs(w.prefsDir()).getFloat("MyPositionX"), -1.f);
}
