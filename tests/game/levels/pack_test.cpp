// The game run from a pack (the form its data takes in an app package) plays a level's script exactly as
// from the scenes folder: the same trace, byte for byte, scene switch included.
#include "engine/assets/assets.h"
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

}  // namespace
