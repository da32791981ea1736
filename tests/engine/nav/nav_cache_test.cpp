// The nav-mesh cache: a mesh built once is taken from the cache on the next load of the same colliders
// and settings, and gives the same paths and agent moves; a stale or damaged cache file is noted in the log
// and built again, never trusted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/scene.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "support/world.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

// A 30 x 30 floor with a wall across it (gaps at both ends) at `wallZ`, built for `settings`.
void writeScene(const std::string& dir, float wallZ = 5, const std::string& settings = "") {
    // Each stream is a temporary that flushes and closes at the end of its statement, so both
    // files are complete on disk before play() loads them. A second call replaces the earlier
    // scene. `settings` is spliced between the braces, so it has to be bare JSON members or empty.
    std::ofstream(dir + "/build.json") << R"({"scenes": ["nav"]})";
    std::ofstream(dir + "/nav.json") << R"({"scene": "nav", "settings": {)" << settings << R"(},
      "objects": [
        {"id": "floor", "name": "Floor", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "size": [30, 1, 30]}]},
        {"id": "wall", "name": "Wall", "position": [0, 1, )"
                                     << wallZ << R"(],
         "components": [{"type": "BoxCollider", "size": [12, 2, 1]}]}]})";
}

// Binary mode keeps the bytes exact for the comparison with the kept file. A file that cannot be
// opened reads as an empty string, not as an error.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// What a mesh gives: its polygons, a path round the wall, and where an agent walking it is after 3 s.
struct Outcome {
    int polygons = 0;
    std::vector<Vec3> path;
    Vec3 agentAt{0.f};
    // Floats are compared exactly, with no tolerance: a cached mesh has to lead to the same path
    // points and the same agent position as a built one, not merely close ones.
    bool operator==(const Outcome&) const = default;
};

// The world stays alive with the result because noted() and anyWarningOrError() read its log after
// play() has returned.
struct Load {
    std::unique_ptr<testing_support::World> world;
    Outcome outcome;
    bool fromCache = false;
    // Only Info lines count, so a message logged at another level does not satisfy the tests that
    // look for it.
    bool noted(const std::string& text) const {
        for (auto& [level, line] : world->logs())
            if (level == LogLevel::Info && line.find(text) != std::string::npos) return true;
        return false;
    }
    bool anyWarningOrError() const {
        for (auto& [level, line] : world->logs())
            if (level != LogLevel::Info) return true;
        return false;
    }
};

// Each call makes a new world, so only the files in the two folders carry over from one load to
// the next. An empty `cache` means no cache folder. The agent covers at most 4 x 3 = 12 units
// while the way round the wall is over 16, so it is compared in mid-walk, where a difference in
// steering would show.
Load play(const std::string& scenes, const std::string& cache) {
    Load r;
    r.world = std::make_unique<testing_support::World>(
        testing_support::WorldOptions{.scenesDir = scenes, .cacheDir = cache});
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // be used in a function that returns a Load.
    EXPECT_TRUE(r.world->load("nav"));
    NavMesh& nav = *r.world->engine().service<NavMesh>();
    r.fromCache = nav.lastFromCache();
    r.outcome.polygons = nav.polygonCount();
    r.outcome.path = nav.findPath({0, 0, 0}, {0, 0, 10});
    GameObject& o = r.world->scene().createObject("Walker");
    auto& agent = o.addComponent<NavMeshAgent>();
    agent.setSpeed(4);
    agent.setDestination({0, 0, 10});
    r.world->seconds(3);
    r.outcome.agentAt = o.transform().position();
    return r;
}

// gtest makes a new fixture for each test, so each one begins with its own empty scene and cache
// folders.
struct NavCache : ::testing::Test {
    testing_support::TempDir scenes, cache;
    std::string file() const { return cache.path() + "/navmesh/nav.navmesh"; }
};

TEST_F(NavCache, AMissBuildsAndKeepsTheMeshAndTheNextLoadTakesItWithTheSameResults) {
    writeScene(scenes.path());
    const Load uncached = play(scenes.path(), "");
    const Load first = play(scenes.path(), cache.path());
    EXPECT_FALSE(first.fromCache);
    ASSERT_TRUE(fs::is_regular_file(file()));
    const Load second = play(scenes.path(), cache.path());
    EXPECT_TRUE(second.fromCache);
    ASSERT_GT(uncached.outcome.polygons, 0);
    ASSERT_GE(uncached.outcome.path.size(), 3u);  // round the wall
    EXPECT_EQ(first.outcome, uncached.outcome);
    EXPECT_EQ(second.outcome, uncached.outcome);
    for (const Load* r : {&first, &second}) {
        EXPECT_FALSE(r->anyWarningOrError());
        // A missing file is an ordinary miss and a hit is the normal case, so neither is mentioned
        // in the log.
        EXPECT_FALSE(r->noted("cached mesh"));
    }
    // Nothing is kept without a cache folder.
    EXPECT_FALSE(uncached.fromCache);
}

TEST_F(NavCache, AStaleFileIsNotedAndBuiltAgainForTheNewCollidersOrSettings) {
    struct Case {
        const char* what;
        float wallZ;
        const char* settings;
    };
    // The first case changes only the colliders. The second keeps the wall at z = 5 and changes
    // only the settings, so each kind of change has to make the file stale by itself.
    const Case cases[] = {
        {"the wall moved", 8, ""},
        {"another agent radius", 5, R"("nav": {"agentRadius": 0.3})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the second case would start from the file the first one left, built for the
        // wall at z = 8.
        fs::remove_all(cache.path() + "/navmesh");
        writeScene(scenes.path());
        play(scenes.path(), cache.path());  // keeps the mesh of the first layout
        writeScene(scenes.path(), c.wallZ, c.settings);
        // Built with no cache from the changed scene, this is the reference: a stale mesh taken by
        // mistake would be measured against the new layout.
        const Load fresh = play(scenes.path(), "");
        const Load stale = play(scenes.path(), cache.path());
        EXPECT_FALSE(stale.fromCache);
        EXPECT_TRUE(stale.noted("is not used (stale"));
        EXPECT_FALSE(stale.anyWarningOrError());
        EXPECT_EQ(stale.outcome, fresh.outcome);
        // The rebuilt mesh replaced the stale one.
        const Load again = play(scenes.path(), cache.path());
        EXPECT_TRUE(again.fromCache);
        EXPECT_FALSE(again.noted("cached mesh"));
        EXPECT_EQ(again.outcome, fresh.outcome);
    }
}

TEST_F(NavCache, ADamagedFileIsNotedAndBuiltAgainNeverTrusted) {
    writeScene(scenes.path());
    const Load fresh = play(scenes.path(), "");
    play(scenes.path(), cache.path());
    const std::string good = readAll(file());
    // The damage below cuts at byte 20, drops the last 7 bytes and changes the middle one; the
    // file has to be long enough for these to be different places.
    ASSERT_GT(good.size(), 200u);
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string flipped = good;
    // XOR with a nonzero value changes the byte whatever it was, and the length stays the same, so
    // a size check alone cannot notice it.
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x5A);
    std::string badMagic = good;
    badMagic[0] = 'X';
    const Case cases[] = {
        {"empty", ""},
        {"cut short in the header", good.substr(0, 20)},
        {"cut short in the mesh", good.substr(0, good.size() - 7)},
        {"longer than its header says", good + "extra"},
        {"a byte of the mesh changed", flipped},
        {"not a cache file", badMagic},
        {"text", "{\"scene\": \"nav\"}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeAll(file(), c.bytes);
        const Load damaged = play(scenes.path(), cache.path());
        EXPECT_FALSE(damaged.fromCache);
        EXPECT_TRUE(damaged.noted("is not used (damaged"));
        EXPECT_FALSE(damaged.anyWarningOrError());
        EXPECT_EQ(damaged.outcome, fresh.outcome);
        // Equal bytes also require that two builds from the same input write identical files. Each
        // row therefore starts from a good file again.
        EXPECT_EQ(readAll(file()), good);  // written again as built
    }
}

TEST_F(NavCache, ACacheFolderThatCannotBeWrittenLeavesTheMeshBuilt) {
    writeScene(scenes.path());
    const Load fresh = play(scenes.path(), "");
    // A plain file stands where the folder should be, so nothing can be created beneath it,
    // whatever rights the test runs with.
    const std::string notAFolder = cache.path() + "/plain-file";
    writeAll(notAFolder, "x");
    const Load r = play(scenes.path(), notAFolder);
    EXPECT_FALSE(r.fromCache);
    EXPECT_TRUE(r.noted("is not kept"));
    EXPECT_FALSE(r.anyWarningOrError());
    EXPECT_EQ(r.outcome, fresh.outcome);
}

}  // namespace
