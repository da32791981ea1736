// Trytext: the caption player driven by text.txt in the data folder.
#include <filesystem>
#include <fstream>
#include <locale>
#include <optional>
#include <string>

#include "engine/core/routine_scheduler.h"
#include "game/story/trytext.h"
#include "story_fixture.h"

namespace story_test {
namespace {

/// A number format with a decimal comma, as some devices have.
struct DecimalComma : std::numpunct<char> {
    // Stands in for a device whose number format writes 1.5 as 1,5. Installed as the global
    // locale, it would upset any parser that reads numbers by locale.
    char do_decimal_point() const override { return ','; }
};

// Call write() before begin(), because the routine reads text.txt in the frame that begin() runs.
// A case that leaves write() out tests the missing file.
struct TrytextTest : StoryStage {
    engine::ui::Text* titles = nullptr;

    // Binary mode keeps the bytes as given: text mode could translate line ends on some platforms,
    // and the cases with "\r\n" would then test something else.
    void write(const std::string& bytes) {
        std::ofstream(data.path() + "/text.txt", std::ios::binary) << bytes;
    }
    /// Builds the player with its text element showing "initial"; its routine starts in the first frame.
    void begin() {
        GameObject& t = scene->createObject("Titles");
        titles = &t.addComponent<engine::ui::Text>();
        titles->text = "initial";
        auto& player = scene->createObject("Trytext").addComponent<game::Trytext>();
        player.Titles = titles;
        world.frames(1);
        started();
    }
    // Counts the routines of the whole engine, so 0 means that the player's routine has ended and
    // left nothing else running.
    int running() { return static_cast<int>(world.engine().routines().count()); }
};

TEST_F(TrytextTest, EmptyFileLeavesTheTitleAndEnds) {
    write("");
    begin();
    EXPECT_EQ(titles->text, "initial");
    EXPECT_EQ(running(), 0);
}

TEST_F(TrytextTest, MissingFileEndsAtOnceAndShowsNothing) {
    begin();
    EXPECT_EQ(titles->text, "initial");
    EXPECT_EQ(running(), 0);
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(TrytextTest, AFolderNamedTextTxtShowsNothing) {
    // Opening a folder may succeed on some systems; reading it gives no line either way.
    std::filesystem::create_directory(data.path() + "/text.txt");
    begin();
    EXPECT_EQ(titles->text, "initial");
    EXPECT_EQ(running(), 0);
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(TrytextTest, SingleLineIsShownEndsAfterItsSecondsAndStays) {
    write("Hello$2");
    begin();
    EXPECT_EQ(titles->text, "Hello");
    EXPECT_TRUE(world.logged("Hello"));
    // The last frame before the two seconds are up: the routine must still be waiting here and be
    // gone one frame later.
    runTo(frameOf(2.0, -1));
    EXPECT_EQ(running(), 1);
    runTo(frameOf(2.0));
    EXPECT_EQ(running(), 0);
    EXPECT_EQ(titles->text, "Hello");
}

TEST_F(TrytextTest, LinesWithoutSecondsAreReplacedInTheSameFrame) {
    // A byte-order mark, CRLF line ends, a comma decimal, a line without "$", a second "$" part.
    write(
        "\xEF\xBB\xBF"
        "First$1.5\r\nSecond$2,5\r\nThird\r\nFourth$0.5$99\r\nLast");
    // The locale object takes ownership of the facet, so the bare new needs no delete. With the
    // comma in force, "1.5" must still wait 1.5 s and "2,5" must still count as no number.
    std::locale::global(std::locale(std::locale::classic(), new DecimalComma));
    begin();
    EXPECT_EQ(titles->text, "First");
    runTo(frameOf(1.5, -1));
    EXPECT_EQ(titles->text, "First");
    // At 1.5 s the player moves on from First. Second's "2,5" is not a number and Third has no
    // "$", so neither waits, and the same frame reaches Fourth. Its 0.5 s end at 2.0 s; the "99"
    // after the second "$" is ignored.
    world.frames(1);
    EXPECT_EQ(titles->text, "Fourth") << "Second and Third have no wait";
    for (const char* t : {"Second", "Third"}) EXPECT_TRUE(world.logged(t)) << t;
    runTo(frameOf(2.0));
    EXPECT_EQ(titles->text, "Last");
    EXPECT_EQ(running(), 0);
    // The global locale belongs to the whole process, so later cases would inherit the comma
    // without this reset.
    std::locale::global(std::locale::classic());
}

TEST_F(TrytextTest, InvalidBytesAreReplacedAndLongLinesAreCut) {
    const std::string longTitle(100000, 'x');
    // 0xFF cannot occur in UTF-8, and 0xC3 opens a two-byte character that "$" does not complete,
    // so each becomes U+FFFD, the bytes EF BF BD. The literal is split before "B" because a hex
    // escape would take that letter as another digit.
    write(
        "A\xFF"
        "B\xC3$0.5\n" +
        longTitle + "$1\nend");
    begin();
    EXPECT_EQ(titles->text,
              "A\xEF\xBF\xBD"
              "B\xEF\xBF\xBD");
    runTo(frameOf(0.5));
    EXPECT_EQ(titles->text.size(), game::CaptionReader::kMaxLineBytes);
    // The cut line came up at 0.5 s and its "$1" lies behind 100000 letters, far past the cut.
    // Still being shown just before 1.5 s proves that its seconds were read.
    runTo(frameOf(1.5, -1));
    EXPECT_EQ(titles->text.size(), game::CaptionReader::kMaxLineBytes) << "the long line keeps its seconds";
    world.frames(1);
    EXPECT_EQ(titles->text, "end");
}

TEST_F(TrytextTest, HugeFilesAreReadOnlyUpToTheLimits) {
    std::string many;
    // No line has seconds, so the lines that are read all pass in the first frame, and the title
    // left standing is the last one read: number kMaxLines, not kMaxLines + 50.
    for (int i = 1; i <= game::Trytext::kMaxLines + 50; ++i) many += "L" + std::to_string(i) + "\n";
    write(many);
    begin();
    EXPECT_EQ(titles->text, "L" + std::to_string(game::Trytext::kMaxLines));
    EXPECT_TRUE(world.logged("longer than the caption player reads"));
}

TEST_F(TrytextTest, AFileOverTheByteLimitIsCut) {
    // The "$1" comes after three times the byte limit, so the reader stops before reaching it.
    // What remains is a title without seconds, cut to the line limit, and the routine ends at
    // once.
    write(std::string(3 * game::CaptionReader::kMaxBytes, 'y') + "$1\n");
    begin();
    EXPECT_EQ(titles->text.size(), game::CaptionReader::kMaxLineBytes);
    EXPECT_EQ(running(), 0) << "the seconds lie past the byte limit";
    EXPECT_TRUE(world.logged("longer than the caption player reads"));
}

TEST(TrytextSeconds, ParsedWithAFixedDecimalPoint) {
    struct Case {
        const char* text;
        std::optional<double> seconds;
    };
    const Case cases[] = {
        {"2", 2.0},
        {"1.5", 1.5},
        {" 0.25 ", 0.25},
        {"+3", 3.0},
        {".5", 0.5},
        {"-1", -1.0},
        {"1e1", 10.0},
        {"1,5", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"2s", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"1e400", std::nullopt},
        {"+-1", std::nullopt},
    };
    // The whole text must be one finite number: "2s" and "1,5" are refused rather than read as 2
    // and 1, and "1e400", too large for a double, is refused rather than turned into infinity. A
    // negative number still parses.
    for (const Case& c : cases) EXPECT_EQ(game::parseSeconds(c.text), c.seconds) << '"' << c.text << '"';
    const game::Caption cap = game::parseCaption("Title$1.25$ignored");
    EXPECT_EQ(cap.title, "Title");
    EXPECT_EQ(cap.seconds, 1.25);
    EXPECT_EQ(game::parseCaption("No seconds").seconds, std::nullopt);
}

}  // namespace
}  // namespace story_test
