// The game run from a pack (the form its data takes in an app package) plays a level's script exactly as
// from the scenes folder: the same trace, byte for byte, scene switch included.
#include <fstream>

#include "engine/assets/assets.h"
#include "engine/runtime/runtime.h"
#include "levels_fixture.h"

namespace {

TEST(DataPack, ALevelPlaysFromThePackAsFromTheFolder) {
    testing_support::TempDir tmp;
    const std::string pack = tmp.path() + "/scenes.wfpak";
    std::string err;
    auto sum = engine::assets::writePack(levels_fixture::scenesDir(), pack, {}, &err);
    ASSERT_TRUE(sum) << err;
    EXPECT_FALSE(engine::assets::isFile(pack + "/Floor4_New.input")) << "input scripts stay out of the pack";

    const auto fromFolder = levels_fixture::playScript("Floor4_New", "Floor4_New.input", 28);
    const auto fromPack = levels_fixture::playScript("Floor4_New", "Floor4_New.input", 28, "", pack);
    EXPECT_TRUE(engine::assets::inPack(pack + "/Floor4_New.json"));
    EXPECT_EQ(levels_fixture::loadedScenes(fromPack), (levels_fixture::Lines{"Floor4_New", "Floor3"}));
    EXPECT_TRUE(levels_fixture::errorLines(fromPack).empty());
    ASSERT_EQ(fromPack.size(), fromFolder.size());
    for (std::size_t i = 0; i < fromPack.size(); ++i) ASSERT_EQ(fromPack[i], fromFolder[i]) << "line " << i;
}

// `wardfive pack` bakes every scene's nav mesh into the pack: the level plays with them as from the folder
// (where each load builds its mesh); a damaged baked mesh is noted in the log and built again, the play
// otherwise the same.
TEST(DataPack, ALevelPlaysWithThePacksBakedNavMeshesAsFromTheFolder) {
    testing_support::TempDir tmp;
    const auto baked =
        engine::bakeNavMeshes(levels_fixture::gameOptions(tmp.path() + "/prefs"), tmp.path() + "/nav");
    auto has = [&](const std::string& name) {
        return std::any_of(baked.begin(), baked.end(), [&](auto& f) { return f.first == name; });
    };
    ASSERT_TRUE(has("navmesh/Floor4_New.navmesh"));
    ASSERT_TRUE(has("navmesh/Floor3.navmesh"));
    std::string err;
    engine::assets::PackOptions o;
    o.extra = baked;
    const std::string pack = tmp.path() + "/baked.wfpak";
    ASSERT_TRUE(engine::assets::writePack(levels_fixture::scenesDir(), pack, o, &err)) << err;
    const std::string damagedFile = tmp.path() + "/damaged.navmesh";
    std::ofstream(damagedFile, std::ios::binary) << "nothing that reads as a nav mesh";
    for (auto& [name, path] : o.extra)
        if (name == "navmesh/Floor4_New.navmesh") path = damagedFile;
    const std::string damagedPack = tmp.path() + "/damaged.wfpak";
    ASSERT_TRUE(engine::assets::writePack(levels_fixture::scenesDir(), damagedPack, o, &err)) << err;

    const auto fromFolder = levels_fixture::playScript("Floor4_New", "Floor4_New.input", 28);
    const auto fromPack = levels_fixture::playScript("Floor4_New", "Floor4_New.input", 28, "", pack);
    EXPECT_EQ(levels_fixture::loadedScenes(fromPack), (levels_fixture::Lines{"Floor4_New", "Floor3"}));
    EXPECT_EQ(fromPack, fromFolder);
    auto damaged = levels_fixture::playScript("Floor4_New", "Floor4_New.input", 28, "", damagedPack);
    const auto note = std::find_if(damaged.begin(), damaged.end(), [](const std::string& l) {
        return l.find("cached mesh of scene 'Floor4_New'") != std::string::npos &&
               l.find("is not used (damaged") != std::string::npos;
    });
    ASSERT_NE(note, damaged.end());
    damaged.erase(note);
    EXPECT_EQ(damaged, fromFolder);
}

}  // namespace
