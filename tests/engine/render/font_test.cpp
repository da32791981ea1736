// The font texts are drawn with: the one wanted ($WF_FONT, else DejaVu Sans from the data or the system)
// when it can be read and opened; else another of the platform's fonts, with an error naming both; and
// with none at all the window's play stops with exit code 3 and says why, instead of playing on blank.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/core/scene.h"
#include "engine/play/play.h"
#include "engine/render/display.h"
#include "engine/ui/components.h"
#include "support/world.h"
#include "text.h"

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;

// Sets an environment variable for the test's length and puts the old value back.
class ScopedEnv {
public:
    // No value means that the variable is unset for the scope, which is not the same as setting it
    // to an empty string. The old value is copied into a string first, because the pointer from
    // getenv may not survive the change.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // A variable that did not exist before is removed again instead of being left empty. Nested
    // scopes undo themselves in reverse order, as locals are destroyed.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// A folder with a copy of the system's DejaVu Sans (as a platform font folder), a file that is no font
// and an empty file.
struct Fonts : ::testing::Test {
    testing_support::TempDir dir;
    std::string real, platform, broken, empty, none;
    std::vector<std::pair<LogLevel, std::string>> lines;
    void SetUp() override {
        {
            // Both variables are cleared for this lookup, so the result does not depend on the
            // environment the tests run in. The block ends right after it and puts them back.
            ScopedEnv noFont("WF_FONT", std::nullopt);
            ScopedEnv noDirs("WF_FONT_DIRS", std::nullopt);
            real = engine::render::systemFontFile();
        }
        // Skipping returns from SetUp here and the test body does not run. TearDown still does,
        // and clearing a capture that was not set changes nothing in the fixture.
        if (real.empty()) GTEST_SKIP() << "no system font to copy (fonts-dejavu-core)";
        platform = dir.path() + "/platform";
        fs::create_directories(platform + "/dejavu");
        // The copy keeps its file name, because the search tells the wanted font from other faces
        // by name.
        fs::copy_file(real, platform + "/dejavu/" + fs::path(real).filename().string());
        broken = dir.path() + "/broken.ttf";
        std::ofstream(broken) << "this is no TrueType font";
        empty = dir.path() + "/empty.ttf";
        // Opening the stream creates the file with nothing in it. The braces matter: with
        // parentheses this would declare a new variable called empty and create no file.
        std::ofstream{empty};
        // This path is only named and never created, to stand for a missing font.
        none = dir.path() + "/none.ttf";
        // The log writes into this fixture's own list, so TearDown has to end the capture before
        // the fixture is destroyed.
        engine::log::setCapture(&lines);
    }
    void TearDown() override { engine::log::setCapture(nullptr); }
    // Picks out the texts of the error lines only, so tests can count errors without being upset
    // by other log output.
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const auto& [level, text] : lines)
            if (level == LogLevel::Error) out.push_back(text);
        return out;
    }
    std::string copied() const { return platform + "/dejavu/" + fs::path(real).filename().string(); }
};

TEST_F(Fonts, AMissingOrUnreadableFontFallsBackToAnInstalledOneWithAnErrorNamingBoth) {
    // The platform folder holds a single font, so the fallback can only be the copied file.
    ScopedEnv dirs("WF_FONT_DIRS", platform);
    const struct {
        const char* what;
        std::string wanted;
        const char* why;
    } cases[] = {
        {"missing", none, "cannot open"},
        {"no font", broken, "is no font SDL_ttf can open"},
        {"empty", empty, "is no font SDL_ttf can open"},
        {"a folder", dir.path(), "it is a folder"},
    };
    for (const auto& c : cases) {
        // Without this, the errors of earlier cases would add up and the check for exactly one
        // would fail from the second case on.
        lines.clear();
        ScopedEnv font("WF_FONT", c.wanted);
        engine::render::detail::TextRenderer text;
        std::string err;
        // Falling back still counts as success: init returns true and the trouble shows only in
        // the log.
        ASSERT_TRUE(text.init(&err)) << c.what << ": " << err;
        EXPECT_EQ(text.fontFile(), copied()) << c.what;
        const auto e = errors();
        ASSERT_EQ(e.size(), 1u) << c.what;
        EXPECT_NE(e[0].find("'" + c.wanted + "' cannot be used"), std::string::npos) << e[0];
        EXPECT_NE(e[0].find(c.why), std::string::npos) << e[0];
        EXPECT_NE(e[0].find("drawn with '" + copied() + "' instead"), std::string::npos) << e[0];
    }
}

TEST_F(Fonts, TheDataFontIsTakenWithoutAnErrorAndAnotherPlatformFaceOnlyWithOne) {
    ScopedEnv font("WF_FONT", std::nullopt);
    {
        // The platform search is sent to a folder that does not exist, so the font can only come
        // from the data folder.
        ScopedEnv dirs("WF_FONT_DIRS", dir.path() + "/nothing-here");
        engine::render::detail::TextRenderer text;
        // The data folder must be set before init, which is where the font is chosen.
        text.setFontDir(platform + "/dejavu");
        std::string err;
        ASSERT_TRUE(text.init(&err)) << err;
        EXPECT_EQ(text.fontFile(), copied());
        EXPECT_TRUE(errors().empty()) << "the data's own font is the one wanted";
    }
    // A platform without DejaVu Sans: another face, named in the error beside the one wanted.
    fs::create_directories(dir.path() + "/other");
    // The same font under another name: it opens without trouble but is not the face wanted, so it
    // is used and an error is logged.
    fs::copy_file(real, dir.path() + "/other/SomeSans.ttf");
    // WF_FONT is still unset from the top of the test, so the wanted font is the default one,
    // which the error gives by file name alone.
    ScopedEnv dirs("WF_FONT_DIRS", dir.path() + "/other");
    engine::render::detail::TextRenderer text;
    std::string err;
    ASSERT_TRUE(text.init(&err)) << err;
    EXPECT_EQ(text.fontFile(), dir.path() + "/other/SomeSans.ttf");
    const auto e = errors();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_NE(e[0].find("'DejaVuSans.ttf' cannot be used"), std::string::npos) << e[0];
    EXPECT_NE(e[0].find("SomeSans.ttf"), std::string::npos) << e[0];
}

TEST_F(Fonts, WithNoFontThatCanBeUsedInitSaysWhatWasTriedAndWhy) {
    fs::create_directories(dir.path() + "/bad");
    fs::copy_file(broken, dir.path() + "/bad/Broken.ttf");
    // The wanted file is missing and the only platform candidate is no font, so every choice
    // fails. The message must name both paths, to show what was tried.
    ScopedEnv dirs("WF_FONT_DIRS", dir.path() + "/bad");
    ScopedEnv font("WF_FONT", none);
    engine::render::detail::TextRenderer text;
    std::string err;
    EXPECT_FALSE(text.init(&err));
    EXPECT_FALSE(text.ready());
    EXPECT_NE(err.find(none), std::string::npos) << err;
    EXPECT_NE(err.find(dir.path() + "/bad/Broken.ttf"), std::string::npos) << err;
    EXPECT_NE(err.find("install fonts-dejavu-core or set WF_FONT"), std::string::npos) << err;
}

// The whole window: a fallback font draws the caption; no font at all stops play with exit code 3.
TEST_F(Fonts, PlayDrawsTextsWithTheFallbackAndStopsWithExitCodeThreeWithoutAnyFont) {
    testing_support::World world(testing_support::WorldOptions{.scenesDir = testing_support::sourceDir() +
                                                                            "/tests/engine/render/fixtures"});
    engine::log::setCapture(&lines);  // the world took the capture for itself
    // The broken font stays the wanted one for both halves of the test; only the platform folders
    // change between them.
    ScopedEnv font("WF_FONT", broken);
    {
        ScopedEnv dirs("WF_FONT_DIRS", platform);
        std::string err;
        auto display = engine::render::Display::open(world.engine(),
                                                     {.width = 320, .height = 180, .offscreen = true}, &err);
        ASSERT_TRUE(display) << err;
        EXPECT_EQ(display->textError(), "");
        ASSERT_TRUE(world.load("frame"));
        // Runs one frame and counts the nearly white pixels, those with red, green and blue all
        // above 0.8.
        auto whitePixels = [&] {
            display->pollEvents();
            world.frames(1);
            const engine::render::Image img = display->capture();
            int n = 0;
            for (int y = 0; y < img.height; ++y)
                for (int x = 0; x < img.width; ++x) {
                    const engine::Color c = img.pixel(x, y);
                    n += c.r > 0.8f && c.g > 0.8f && c.b > 0.8f;
                }
            return n;
        };
        // Counted before the caption gets its text, so anything white in the scene itself is part
        // of the baseline; the text must then add more than 50 pixels.
        const int blank = whitePixels();
        world.scene().find("Caption")->getComponent<engine::ui::Text>()->text = "WWWW WWWW";
        EXPECT_GT(whitePixels(), blank + 50) << "the caption is drawn with the fallback font";
    }
    // The display and the earlier folder setting ended with the block above. Now neither the
    // wanted font nor the platform offers anything usable.
    ScopedEnv dirs("WF_FONT_DIRS", dir.path() + "/nothing-here");
    engine::PlayOptions o;
    o.scene = "frame";
    o.display.width = 160;
    o.display.height = 90;
    o.screenshot = dir.path() + "/shot.png";
    // The screenshot is due after 0.1 s of play, so its absence afterwards shows that play never
    // got that far.
    o.screenshotAt = 0.1;
    // Drops the fallback error logged in the first half, so the search below sees only what this
    // call to play reports.
    lines.clear();
    EXPECT_EQ(engine::play(world.runtime(), o), 3);
    EXPECT_FALSE(fs::exists(o.screenshot)) << "nothing was played";
    bool said = false;
    // The match at position 0 means that the line must begin with this sentence, and the same line
    // must also name the font that was tried.
    for (const std::string& e : errors())
        said = said || (e.find("Cannot play without a font for the texts: no font could be used") == 0 &&
                        e.find(broken) != std::string::npos);
    EXPECT_TRUE(said) << "the reason, with the font tried";
}

}  // namespace
