// The asset layer: a folder and a pack written from it read the same (files, listings, folders, errors),
// a pack repeats byte for byte, leaves development files out, and a bad pack or target is an error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/assets/assets.h"
#include "sdl_api.h"
#include "support/world.h"

namespace {

namespace assets = engine::assets;
namespace fs = std::filesystem;

// Makes the parent folders first, as opening a stream does not create them. Binary mode writes the
// text byte for byte.
void put(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Reads the whole file without text conversion; a file that cannot be opened gives an empty
// string.
std::string bytesOf(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Gives each test its own data folder and a path for the pack, which no test finds already
// written. The members are initialised in the order they are declared, so the temporary folder
// must stay above the two paths built from it.
struct AssetsTest : ::testing::Test {
    testing_support::TempDir tmp;
    std::string dir = tmp.path() + "/data";
    std::string pack = tmp.path() + "/data.wfpak";
    // A binary file with every byte value, so nothing is read as text.
    std::string binary = [] {
        std::string s;
        // Runs through the values 0 to 255 twice, so zero bytes and line ends are included.
        for (int i = 0; i < 512; ++i) s += static_cast<char>(i % 256);
        return s;
    }();

    void SetUp() override {
        put(dir + "/build.json", R"({"scenes": ["A"]})");
        put(dir + "/A.json", "{\"scene\": \"A\", \"objects\": []}\n");
        put(dir + "/A.input", "0 quit\n");
        put(dir + "/sounds/one.json", "{}");
        put(dir + "/sounds/b.wav", binary);
        put(dir + "/clips/deep/x.json", "[1, 2]");
        put(dir + "/empty.txt", "");
    }
    // A mounted pack is not tied to the fixture object, so it is unmounted here, before the
    // temporary folder that holds its file is removed. Tests that mounted nothing come through
    // here too.
    void TearDown() override { assets::unmountPack(pack); }
};

TEST_F(AssetsTest, APackReadsLikeTheFolderItWasWrittenFrom) {
    std::string err;
    auto sum = assets::writePack(dir, pack, {}, &err);
    ASSERT_TRUE(sum) << err;
    // SetUp writes seven files, and the default options leave out the input script.
    EXPECT_EQ(sum->files, 6);  // A.input is a development file
    ASSERT_TRUE(assets::mountPack(pack, &err)) << err;
    EXPECT_TRUE(assets::inPack(pack + "/A.json"));
    EXPECT_FALSE(assets::inPack(dir + "/A.json"));
    // A path that merely begins with the same letters is not inside the pack: the name must end
    // where the pack's does.
    EXPECT_FALSE(assets::inPack(pack + "x/A.json"));

    struct Case {
        const char* name;
        bool file, folder;
    };
    // Each name is asked for in the folder and in the pack, and both must agree with the row. The
    // rows include folders that exist in the pack only through the files below them, an empty
    // file, and missing names at the top and in a subfolder.
    for (const Case& c :
         {Case{"build.json", true, false}, Case{"A.json", true, false}, Case{"sounds", false, true},
          Case{"sounds/b.wav", true, false}, Case{"clips/deep/x.json", true, false},
          Case{"clips/deep", false, true}, Case{"empty.txt", true, false}, Case{"missing.json", false, false},
          Case{"sounds/missing.wav", false, false}}) {
        SCOPED_TRACE(c.name);
        const std::string inFolder = dir + "/" + c.name, inPack = pack + "/" + c.name;
        EXPECT_EQ(assets::isFile(inFolder), c.file);
        EXPECT_EQ(assets::isFile(inPack), c.file);
        EXPECT_EQ(assets::isFolder(inFolder), c.folder);
        EXPECT_EQ(assets::isFolder(inPack), c.folder);
        auto a = assets::read(inFolder), b = assets::read(inPack);
        EXPECT_EQ(a.has_value(), c.file);
        EXPECT_EQ(b.has_value(), c.file);
        // The contents are compared only where both reads gave a value; the lines above have
        // already checked whether they should.
        if (a && b) {
            EXPECT_EQ(*a, *b);
        }
    }
    EXPECT_EQ(*assets::read(pack + "/sounds/b.wav"), binary);
    // Paths joined with "." and ".." segments name the same entries.
    EXPECT_EQ(*assets::read(pack + "/sounds/../A.json"), *assets::read(dir + "/A.json"));
    EXPECT_EQ(*assets::read(pack + "/./clips/deep/x.json"), "[1, 2]");

    // A listing gives the direct children only, files and folders together, in byte order, so the
    // capital letter comes first. The input script is absent.
    EXPECT_EQ(assets::list(pack),
              (std::vector<std::string>{"A.json", "build.json", "clips", "empty.txt", "sounds"}));
    EXPECT_EQ(assets::list(pack + "/sounds"), assets::list(dir + "/sounds"));
    EXPECT_TRUE(assets::list(pack + "/nothing").empty());
    EXPECT_TRUE(assets::isFolder(pack));

    err.clear();
    EXPECT_FALSE(assets::read(pack + "/missing.json", &err));
    EXPECT_NE(err.find("missing.json"), std::string::npos) << err;
    err.clear();
    EXPECT_FALSE(assets::read(dir + "/sounds", &err)) << "a folder is not a file";
    EXPECT_FALSE(err.empty());
}

TEST_F(AssetsTest, TheSameFolderGivesTheSamePackAndExtraFilesGoIn) {
    std::string err;
    assets::PackOptions o;
    // With the exclusions cleared, the development files go in as well. An extra entry pairs the
    // name inside the pack with the file its bytes come from, which may have quite another name.
    o.exclude.clear();
    o.extra.emplace_back("fonts/F.ttf", dir + "/sounds/b.wav");
    ASSERT_TRUE(assets::writePack(dir, pack, o, &err)) << err;
    const std::string first = bytesOf(pack);
    // The second write replaces the pack of the first. Equal bytes mean that nothing that varies
    // between runs, such as the time of writing, ends up in the file.
    ASSERT_TRUE(assets::writePack(dir, pack, o, &err)) << err;
    EXPECT_EQ(bytesOf(pack), first);
    // The temporary name beside the target must be gone once the write has succeeded.
    EXPECT_FALSE(fs::exists(pack + ".tmp"));
    ASSERT_TRUE(assets::mountPack(pack, &err)) << err;
    EXPECT_EQ(*assets::read(pack + "/fonts/F.ttf"), binary);
    EXPECT_EQ(*assets::read(pack + "/A.input"), "0 quit\n") << "nothing excluded this time";
}

TEST_F(AssetsTest, BadPacksAndTargetsAreErrors) {
    std::string err;
    EXPECT_FALSE(assets::mountPack(tmp.path() + "/none.wfpak", &err));
    EXPECT_NE(err.find("none.wfpak"), std::string::npos) << err;
    put(tmp.path() + "/junk.wfpak", "not a zip at all");
    err.clear();
    EXPECT_FALSE(assets::mountPack(tmp.path() + "/junk.wfpak", &err));
    EXPECT_NE(err.find("not a pack"), std::string::npos) << err;
    // A failed mount leaves nothing behind: paths below that file do not count as being in a pack.
    EXPECT_FALSE(assets::inPack(tmp.path() + "/junk.wfpak/A.json"));

    err.clear();
    EXPECT_FALSE(assets::writePack(dir, tmp.path() + "/no/such/folder/out.wfpak", {}, &err));
    EXPECT_FALSE(err.empty());
    // The writer reports a missing target folder and does not create it.
    EXPECT_FALSE(fs::exists(tmp.path() + "/no"));
    err.clear();
    EXPECT_FALSE(assets::writePack(tmp.path() + "/missing", pack, {}, &err));
    EXPECT_FALSE(fs::exists(pack));
    assets::PackOptions o;
    o.extra.emplace_back("x", tmp.path() + "/gone.bin");
    err.clear();
    // The folder itself is fine here, but one extra file is missing. That fails the whole write,
    // and no partial pack may appear under the final name.
    EXPECT_FALSE(assets::writePack(dir, pack, o, &err));
    EXPECT_NE(err.find("gone.bin"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(pack));
}

// The folder the preferences and the log default to must stay where SDL's preference path has always put
// them, or a player's saved settings and progress would be lost: the asset layer makes it without SDL on
// Linux, and each case is compared with SDL's own answer.
TEST(PlatformFolders, WritableFilesAreInSdlsPreferencePath) {
    testing_support::TempDir tmp;
    struct Case {
        const char* what;
        std::optional<std::string> xdg, home;
        std::string expected;  // "" when there is no such folder
    };
    const std::string root = tmp.path();
    const Case cases[] = {
        {"XDG_DATA_HOME", root + "/xdg", root + "/home", root + "/xdg/wardfive"},
        {"XDG_DATA_HOME ending in a slash", root + "/xdg2/", root + "/home", root + "/xdg2/wardfive"},
        {"HOME only, no .local/share yet", std::nullopt, root + "/home",
         root + "/home/.local/share/wardfive"},
        {"neither", std::nullopt, std::nullopt, ""},
    };
    // Null when the library cannot be loaded. The expected paths are checked in any case; only the
    // comparison with SDL is left out, and the test then ends as skipped.
    const engine::SdlApi* sdl = engine::loadSdl();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty optional removes the variable, which is not the same as setting it to an empty
        // text.
        const auto set = [](const char* name, const std::optional<std::string>& v) {
            if (v)
                setenv(name, v->c_str(), 1);
            else
                unsetenv(name);
        };
        // Copied into a string, because the pointer from getenv may no longer be valid once the
        // variable is changed.
        const std::optional<std::string> oldHome =
            getenv("HOME") ? std::optional(getenv("HOME")) : std::nullopt;
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        // Both answers are taken while the case's variables are in force. The environment is put
        // back before anything is checked.
        const std::string d = assets::writableDir();
        std::optional<std::string> bySdl;
        if (sdl) {
            if (char* p = sdl->GetPrefPath("", "wardfive")) {
                bySdl = p;
                // The path was allocated by SDL, so it goes back through SDL's own free, after it
                // has been copied.
                sdl->free(p);
            }
        }
        set("XDG_DATA_HOME", std::nullopt);
        set("HOME", oldHome);
        EXPECT_EQ(d, c.expected);
        if (!c.expected.empty()) {
            EXPECT_TRUE(fs::is_directory(d));
        }
        if (sdl) {
            // SDL ends its path with a slash and writableDir does not, so one is added before
            // comparing. With no folder at all, both sides are empty.
            EXPECT_EQ(d.empty() ? std::string() : d + "/", bySdl.value_or("")) << "SDL's preference path";
        }
    }
    if (!sdl) GTEST_SKIP() << "SDL2 cannot be loaded here: the folders were not compared with SDL's";
}

}  // namespace
