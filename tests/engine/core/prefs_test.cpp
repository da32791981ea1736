/*
 * Checks that the preferences store keeps its values through saves, damaged files and failing
 * disks, and that player settings repair bad stored values. A test usually writes through one
 * Prefs, then builds a second on the same folder, because construction reads the file and so shows
 * what really reached the disk. Changes mark the store dirty; save() writes at once, while tick()
 * hands a write to a worker at most once per interval, and finishWrites() must run before its
 * outcome can be checked. Damaged files are moved aside under new names, which the tests count
 * along with the captured log lines.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <limits>

#include "engine/prefs/prefs.h"
#include "engine/prefs/settings.h"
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
    // 90.1 has no exact binary form, so plain equality fails if the text in the file loses even
    // the last bit.
    EXPECT_EQ(q.getFloat("MyRotationY"), 90.1f) << "floats come back bit for bit";
    EXPECT_EQ(q.getInt("level"), 4);
    EXPECT_EQ(q.getString("name"), "Ward \"5\"");
    EXPECT_EQ(q.getInt("name", -1), -1) << "a key of another kind reads as absent";
    // Saving goes through a temporary file, and a completed save must not leave it behind.
    EXPECT_FALSE(fs::exists(q.path() + ".tmp"));
}

TEST(Prefs, ACorruptFileIsMovedAsideAndTheStoreStartsEmpty) {
    // The texts fail at different depths: cut off in the middle, not JSON, a root that is no
    // object, "values" that is no object, and a number too large even for a double.
    for (const char* text : {"{ \"values\": { \"a\": ", "not json at all", "[1,2,3]", "{\"values\":[]}",
                             "{\"values\":{\"a\":1e400}}"}) {
        SCOPED_TRACE(text);
        testing_support::TempDir dir;
        std::ofstream(fs::path(dir.path()) / "prefs.json") << text;
        std::vector<std::pair<LogLevel, std::string>> lines;
        log::setConsole(false);
        // Reading happens in the constructor, so the capture has to be on before it. It is
        // switched off straight after, because the logger holds a pointer to this local list.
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
    // Counted after the scene is opened, since a scene switch may itself write.
    const int start = p.writes();
    for (int i = 0; i < 120; ++i) {  // two seconds of a value written every frame
        p.setFloat("MyPositionX", static_cast<float>(i));
        w.frames(1);
    }
    // 120 frames are two seconds, so one write per second gives 2, or 3 when the first change is
    // written at once and the span touches a third interval. A write for every change would give
    // 120.
    EXPECT_GE(p.writes() - start, 2);
    EXPECT_LE(p.writes() - start, 3);
    p.setFloat("MyPositionX", -1);
    w.emptyScene("again");
    EXPECT_FALSE(p.dirty()) << "a scene switch saves";
    // A second store reads the folder afresh, so this proves the value is on disk and not just in
    // memory.
    EXPECT_EQ(Prefs(w.prefsDir()).getFloat("MyPositionX"), -1.f);
}

namespace {
// Captures the log lines of one scope.
struct LogCapture {
    std::vector<std::pair<LogLevel, std::string>> lines;
    LogCapture() {
        // The console is silenced because the tests provoke these errors on purpose.
        log::setConsole(false);
        log::setCapture(&lines);
    }
    // Detaches the list before it is destroyed. This clears the capture rather than restoring an
    // earlier one, so two captures must not overlap.
    ~LogCapture() {
        log::setCapture(nullptr);
        log::setConsole(true);
    }
    // Counts lines, not occurrences: a line holding the text twice counts once.
    int count(const std::string& part) const {
        int n = 0;
        for (auto& [lv, s] : lines) n += s.find(part) != std::string::npos;
        return n;
    }
};

// Counts the entries whose name begins with the prefix that damaged files get when they are moved
// aside.
int asideFiles(const std::string& dir) {
    int n = 0;
    for (auto& e : fs::directory_iterator(dir))
        n += e.path().filename().string().find("prefs.json.corrupt-") == 0;
    return n;
}
}  // namespace

TEST(Prefs, ANonFiniteFloatIsRefusedAtSetAndTheOldValueKept) {
    // JSON has no form for NaN or infinity, so such a value must be stopped before it reaches the
    // file, where it could cost the other keys at the next start.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bad);
        testing_support::TempDir dir;
        {
            Prefs p(dir.path());
            p.setFloat("volume", 0.5f);
            p.setInt("level", 3);
            LogCapture log;
            p.setFloat("volume", bad);
            // A refused value must not create the key either, so a later read still gives its
            // default.
            p.setFloat("fresh", bad);
            EXPECT_EQ(p.getFloat("volume"), 0.5f);
            EXPECT_FALSE(p.hasKey("fresh"));
            EXPECT_EQ(log.count("'volume'"), 1) << "the refusal is logged by key";
            EXPECT_TRUE(p.save());
        }
        Prefs q(dir.path());
        EXPECT_EQ(q.getFloat("volume"), 0.5f) << "the next start keeps every key";
        EXPECT_EQ(q.getInt("level"), 3);
        EXPECT_EQ(asideFiles(dir.path()), 0);
    }
}

TEST(Prefs, ReadingKeepsEveryValidEntryAndSetsAsideOnlyTheBadOnes) {
    testing_support::TempDir dir;
    const std::string file = (fs::path(dir.path()) / "prefs.json").string();
    // Three entries are valid and eight are not. "huge" fits a double but not a float, whose limit
    // is about 3.4e38. "wide" is beyond 64 bits, and "big" is beyond the 32-bit limit of
    // 2147483647. "frac" is not whole, "null" and "kind" hold the wrong JSON type, "type" names an
    // unknown kind, and "bare" lacks the object with "t" and "v".
    const std::string text = R"({"version":1,"values":{
        "good": {"t":"float","v":2.5}, "level": {"t":"int","v":4}, "name": {"t":"string","v":"Ward"},
        "huge": {"t":"float","v":1e300}, "wide": {"t":"int","v":1e20}, "big": {"t":"int","v":3000000000},
        "null": {"t":"float","v":null}, "kind": {"t":"int","v":"four"}, "type": {"t":"double","v":1},
        "bare": 7, "frac": {"t":"int","v":1.5}}})";
    std::ofstream(file) << text;
    LogCapture log;
    {
        Prefs p(dir.path());
        EXPECT_EQ(p.getFloat("good"), 2.5f);
        EXPECT_EQ(p.getInt("level"), 4);
        EXPECT_EQ(p.getString("name"), "Ward");
        for (const char* bad : {"huge", "wide", "big", "null", "kind", "type", "bare", "frac"}) {
            SCOPED_TRACE(bad);
            EXPECT_FALSE(p.hasKey(bad));
            // The quotes are part of the search, so a key is not matched inside some other word of
            // a log line.
            EXPECT_EQ(log.count(std::string("'") + bad + "'"), 1) << "each bad entry is logged by its key";
        }
        EXPECT_EQ(log.count("'good'"), 0);
        ASSERT_EQ(asideFiles(dir.path()), 1) << "the bad entries are kept beside the file";
        for (auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename().string().find("prefs.json.corrupt-") == 0) {
                std::ifstream f(e.path());
                // The file kept aside is the whole original, byte for byte, with the good entries
                // too.
                EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), text) << "nothing lost";
            }
        // Writes only the entries that were accepted, which is why the next store finds nothing to
        // complain about.
        EXPECT_TRUE(p.save());
    }
    Prefs q(dir.path());
    EXPECT_EQ(q.getFloat("good"), 2.5f);
    EXPECT_EQ(q.getString("name"), "Ward");
    EXPECT_EQ(asideFiles(dir.path()), 1) << "the rewritten file has no bad entry left to set aside";
}

TEST(Prefs, EveryBadFileIsKeptUnderItsOwnName) {
    testing_support::TempDir dir;
    LogCapture log;
    // A name made from the time in seconds alone would repeat here. Each constructor moves
    // prefs.json away, so the next round starts with a new file.
    for (int i = 0; i < 3; ++i) {  // well within one second
        std::ofstream(fs::path(dir.path()) / "prefs.json") << "broken " << i;
        Prefs p(dir.path());
    }
    EXPECT_EQ(asideFiles(dir.path()), 3) << "a second bad file never overwrites the first";
    EXPECT_EQ(log.count("moved to"), 3);
}

// Opening a fifo for reading normally waits for a writer, and a directory cannot be read as a
// file. Neither may hang the start or stand in the way of the next save.
TEST(Prefs, AFileThatIsNotARegularFileNeitherBlocksNorStopsTheNextSave) {
    for (const char* kind : {"fifo", "directory"}) {
        SCOPED_TRACE(kind);
        testing_support::TempDir dir;
        const std::string file = (fs::path(dir.path()) / "prefs.json").string();
        if (std::string(kind) == "fifo")
            ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
        else
            fs::create_directory(file);
        LogCapture log;
        // Built on another thread, so that a blocked read shows up as a timeout instead of hanging
        // the whole test run.
        auto made = std::async(std::launch::async, [&] { return std::make_unique<Prefs>(dir.path()); });
        if (made.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "reading the preferences blocked";
            // Without this a blocked constructor would never return, and made.get() below would
            // wait forever. O_NONBLOCK keeps this open from blocking in turn if no reader is
            // there.
            const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);  // let the reader see an end
            if (fd >= 0) ::close(fd);
        }
        auto p = made.get();
        EXPECT_EQ(log.count("not a regular file"), 1);
        p->setInt("level", 2);
        EXPECT_TRUE(p->save());
        // Reading the value back shows that a regular file now stands where the fifo or directory
        // was.
        EXPECT_EQ(Prefs(dir.path()).getInt("level"), 2);
    }
}

TEST(Prefs, ADirectoryInTheTemporaryFilesPlaceDoesNotStopSaving) {
    testing_support::TempDir dir;
    // Takes the name the save uses for its temporary file, which cannot be opened for writing
    // while it is a directory.
    fs::create_directory(fs::path(dir.path()) / "prefs.json.tmp");
    Prefs p(dir.path());
    p.setInt("level", 5);
    LogCapture log;
    EXPECT_TRUE(p.save());
    EXPECT_EQ(Prefs(dir.path()).getInt("level"), 5);
}

TEST(Prefs, ASaveThatCannotCompleteIsReportedAndRetried) {
    testing_support::TempDir dir;
    const fs::path folder = fs::path(dir.path()) / "prefs";
    // A regular file under the folder's name makes it impossible to create the folder or anything
    // in it, whichever user runs the test.
    std::ofstream(folder) << "a file where the folder should be";
    Prefs p(folder.string());
    p.setInt("level", 6);
    {
        LogCapture log;
        EXPECT_FALSE(p.save());
        EXPECT_EQ(log.count("Cannot save preferences"), 1);
    }
    EXPECT_TRUE(p.dirty()) << "the value is still to be written";
    fs::remove(folder);
    // Far beyond any interval since the last attempt, so the retry is due. The write runs on the
    // worker, so finishWrites() has to come before the checks.
    p.tick(100.0);
    p.finishWrites();
    EXPECT_FALSE(p.dirty());
    EXPECT_EQ(Prefs(folder.string()).getInt("level"), 6);
}

// The scheduled write goes to disk on the worker: its failure is logged at a later tick, which makes the
// store dirty again, and the tick after the interval writes it.
TEST(Prefs, AScheduledWriteThatFailsOnTheWorkerIsReportedAndRetried) {
    testing_support::TempDir dir;
    const fs::path folder = fs::path(dir.path()) / "prefs";
    std::ofstream(folder) << "a file where the folder should be";
    Prefs p(folder.string());
    p.setInt("level", 6);
    {
        LogCapture log;
        p.tick(10.0);
        EXPECT_FALSE(p.dirty()) << "handed to the worker";
        // Writes are counted when they are handed over, not when they succeed, so the failed one
        // counts too.
        EXPECT_EQ(p.writes(), 1);
        p.finishWrites();
        EXPECT_EQ(log.count("Cannot save preferences"), 1);
        EXPECT_TRUE(p.dirty()) << "the value is still to be written";
        // Half a second after the attempt at 10.0: the store is dirty, but the one-second interval
        // has not passed.
        p.tick(10.5);
        p.finishWrites();
        EXPECT_EQ(p.writes(), 1) << "not again within the interval";
    }
    fs::remove(folder);
    // Changed while the failed value 6 is still waiting; the retry must write the newest value,
    // not the one that failed.
    p.setInt("level", 7);
    // One full second after the attempt at 10.0, so the write is due again.
    p.tick(11.0);
    p.finishWrites();
    EXPECT_FALSE(p.dirty());
    EXPECT_EQ(Prefs(folder.string()).getInt("level"), 7);
    p.setInt("level", 8);
    p.tick(12.0);
    // The tick may have left a write running on the worker. If save() returned before it ended,
    // the read below could still find the old file, and the temporary file might still exist.
    EXPECT_TRUE(p.save()) << "a save waits for the scheduled write";
    EXPECT_EQ(Prefs(folder.string()).getInt("level"), 8);
    EXPECT_FALSE(fs::exists(folder / "prefs.json.tmp"));
}

// A folder that cannot be written: rename fails, and the log says so instead of "moved to".
TEST(Prefs, AFailedMoveAsideIsLoggedAsAFailure) {
    testing_support::TempDir dir;
    std::ofstream(fs::path(dir.path()) / "prefs.json") << "broken";
    // Renaming a file needs write permission on its folder, so read and execute alone let the
    // store read the file but not move it.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // Root writes to any folder: the check runs as an unprivileged user in a child process.
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && ::setuid(65534) != 0) std::_Exit(3);
            LogCapture log;
            Prefs p(dir.path());
            const bool ok = log.count("moved to") == 0 && log.count("could not be moved aside") == 1 &&
                            fs::exists(fs::path(dir.path()) / "prefs.json");
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    // Write permission comes back so that the folder's contents can be deleted afterwards.
    fs::permissions(dir.path(), fs::perms::owner_all);
}

// The player's settings: missing keys read as the defaults (neutral brightness and look, the post
// effects on, the right hand); a stored value of the wrong type or out of its range goes back to its
// default at repair with one error naming its key, and valid ones stay as they are.
TEST(PlayerSettings, ABadStoredValueGoesBackToItsDefaultWithALoggedError) {
    testing_support::TempDir dir;
    Prefs p(dir.path());
    const PlayerSettings defaults = readSettings(p);
    EXPECT_EQ(defaults, PlayerSettings{});
    EXPECT_EQ(defaults.brightness, 1.f);
    EXPECT_EQ(defaults.lookSensitivity, 1.f);
    EXPECT_TRUE(defaults.postEffects);
    EXPECT_FALSE(defaults.leftHanded);

    // Each row stores one value straight through Prefs, past the clamping of writeSetting, and
    // says whether repair should object to it.
    const struct {
        const char* key;
        std::function<void(Prefs&)> store;
        bool bad;
    } rows[] = {
        {"lookSensitivity", [](Prefs& q) { q.setFloat("lookSensitivity", 9.f); }, true},
        {"brightness", [](Prefs& q) { q.setString("brightness", "bright"); }, true},
        {"captionSize", [](Prefs& q) { q.setFloat("captionSize", 0.1f); }, true},
        {"leftHanded", [](Prefs& q) { q.setInt("leftHanded", 3); }, true},
        {"lookInvert", [](Prefs& q) { q.setFloat("lookInvert", 1.f); }, true},  // a flag is an int
        {"postEffects", [](Prefs& q) { q.setInt("postEffects", 0); }, false},
        {"musicVolume", [](Prefs& q) { q.setFloat("musicVolume", -20.f); }, false},
        {"effectsVolume", [](Prefs& q) { q.setInt("effectsVolume", -80); },
         false},  // an int reads as a float
        {"effectsVolume", [](Prefs& q) { q.setFloat("effectsVolume", 3.f); }, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.key);
        Prefs q(dir.path());
        // The rows share one folder, so whatever an earlier row left there is cleared first;
        // otherwise repair could count more than this row's value.
        q.deleteAll();
        r.store(q);
        LogCapture log;
        EXPECT_EQ(repairSettings(q), r.bad ? 1 : 0);
        EXPECT_EQ(log.count(std::string("\"") + r.key + "\""), r.bad ? 1 : 0);
        // An empty log stands for Info here, so one comparison serves both kinds of row: a bad
        // value must be logged as an error.
        EXPECT_EQ(log.lines.empty() ? LogLevel::Info : log.lines[0].first,
                  r.bad ? LogLevel::Error : LogLevel::Info);
        const SettingInfo* info = settingInfo(r.key);
        ASSERT_NE(info, nullptr);
        if (r.bad) {
            // The fallback of -1000 would show up if repair had merely deleted the key. Reading as
            // a float also works for flags, since a stored int reads as a float.
            EXPECT_EQ(q.getFloat(r.key, -1000.f), info->def) << "the default is stored in its place";
        }
        EXPECT_EQ(repairSettings(q), 0) << "repaired once, quiet afterwards";
    }
    // Writes clamp to the range; a flag is stored 0 or 1; an unknown key or a non-finite value is refused.
    EXPECT_TRUE(writeSetting(p, "brightness", 7.f));
    // 7 is above the range of brightness and is clamped to its upper end, 2.
    EXPECT_EQ(readSettings(p).brightness, 2.f);
    EXPECT_TRUE(writeSetting(p, "leftHanded", 1.f));
    // Read with getInt, because a flag stored as a float would count as bad at the next repair.
    EXPECT_EQ(p.getInt("leftHanded", -1), 1);
    EXPECT_TRUE(readSettings(p).leftHanded);
    // A valid preferences key, but not one of the player's settings, so writeSetting refuses it.
    EXPECT_FALSE(writeSetting(p, "MyPositionX", 1.f));
    EXPECT_FALSE(writeSetting(p, "brightness", std::numeric_limits<float>::quiet_NaN()));
    // Still the clamped 2: the refused NaN changed nothing.
    EXPECT_EQ(readSettings(p).brightness, 2.f);
}
