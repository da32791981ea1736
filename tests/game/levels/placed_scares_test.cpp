// The second floor's cold store, the wing off the corridor opposite the police post: walked in, each of
// its scares in turn (the threshold, the drawers, the cold light, the body from the hatch, the wet coat,
// the specimen jar, the sweet tin that needs E, the breathing, the empty drawer, the drowned figure), and
// walked out again through the chill the wing's end leaves behind, which the thaw by the door removes, so
// the view is back at the floor's own levels. The floor's script still reaches the basement door.

#include <string>

#include "engine/core/scene.h"
#include "engine/render/components.h"
#include "levels_fixture.h"

namespace {

using levels_fixture::Lines;

TEST(ColdStoreScript, TheFloorsScriptStillReachesTheBasementDoorWithNoErrorLine) {
    const Lines trace = levels_fixture::playScript("Floor2", "Floor2.input", 40);
    EXPECT_EQ(levels_fixture::loadedScenes(trace), (Lines{"Floor2", "Past2"}));
    EXPECT_TRUE(levels_fixture::errorLines(trace).empty());
}

struct ColdStore : levels_fixture::LevelWorld {
    void SetUp() override { start("Floor2"); }
    bool on(const std::string& id) {
        engine::GameObject* o = byId(id);
        return o && o->activeInHierarchy();
    }
    bool gone(const std::string& id) { return byId(id) == nullptr; }
    void at(float x, float z = 15) { teleport({x, 1, z}); }
    float blur() { return byId("cam")->getComponent<engine::render::MotionBlur>()->blurAmount; }
    float vignette() { return byId("cam")->getComponent<engine::render::Vignette>()->intensity; }
    void expectView(float b, float v, const char* where) {
        EXPECT_FLOAT_EQ(blur(), b) << where;
        EXPECT_FLOAT_EQ(vignette(), v) << where;
    }
    std::size_t mark() const { return world.trace().size(); }
};

TEST_F(ColdStore, ItsThresholdDrawersAndColdLightAreRevealedAsThePlayerWalksIn) {
    for (const char* id : {"drawers", "coldLight", "coldCaption", "blood2", "drowned", "chill", "thawZone"})
        EXPECT_FALSE(on(id)) << id << " is hidden until the player comes";
    const std::size_t from = mark();
    at(2.6);
    EXPECT_TRUE(traced(R"("ev":"trigger.enter","trigger":"ColdStoreThreshold","other":"Player")", from));
    EXPECT_FALSE(on("drawers")) << "the threshold itself does nothing";
    at(3.6);
    EXPECT_TRUE(on("drawers")) << "the drawers stand along the wall";
    at(4.4);
    EXPECT_TRUE(on("coldLight"));
    EXPECT_TRUE(on("coldCaption"));
    world.seconds(5.9);
    EXPECT_FALSE(gone("coldCaption"));
    world.seconds(0.1);
    EXPECT_TRUE(gone("coldCaption")) << "the caption is removed 6 s after the first entry";
    at(3.6);
    at(4.4);
    EXPECT_TRUE(on("coldLight")) << "after the caption is gone the light still answers, with nothing else";
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(ColdStore, TheBodyDropsFromTheHatchAndTheWetCoatSwimsTheView) {
    std::size_t from = mark();
    at(5.2);
    world.seconds(0.15);
    EXPECT_TRUE(traced(R"("ev":"clip.play","object":"ColdStoreBody","clip":"zombieDrop2")", from));
    EXPECT_TRUE(traced(R"("ev":"sound.play","object":"ColdStoreBodyDrop")", from));
    EXPECT_FALSE(on("bodyCaption"));
    world.seconds(1.0);
    EXPECT_TRUE(on("blood2"));
    EXPECT_TRUE(on("bodyCaption"));
    world.seconds(5.1);
    EXPECT_FALSE(on("bodyCaption")) << "6.1 s after the entry";
    EXPECT_TRUE(on("blood2"));

    expectView(0.1f, 0.001f, "outside the coat's sphere");
    at(6.6);
    EXPECT_TRUE(on("uniformCaption"));
    EXPECT_TRUE(on("uniformOverlay"));
    expectView(0.8f, 0.603f, "by the wet coat");
    at(5.2);
    EXPECT_FALSE(on("uniformOverlay"));
    expectView(0.1f, 0.001f, "stepped back from the coat");
    from = mark();
    at(5.2);
    EXPECT_FALSE(traced(R"("clip":"zombieDrop2")", from)) << "the body falls once";
}

TEST_F(ColdStore, TheJarFallsOnEntryAndTheTinOnlyWhenThePlayerPressesE) {
    EXPECT_TRUE(on("draught")) << "the draught blows until the jar falls";
    std::size_t from = mark();
    at(8.6);
    world.seconds(0.1);
    EXPECT_TRUE(traced(R"("ev":"clip.play","object":"SpecimenJar","clip":"candy2")", from));
    EXPECT_FALSE(on("sweets2"));
    world.seconds(0.5);
    EXPECT_TRUE(on("sweets2"));
    EXPECT_TRUE(on("jarCaption"));
    EXPECT_FALSE(on("draught"));
    world.seconds(5.5);
    EXPECT_FALSE(on("jarCaption")) << "6.01 s after the entry";

    from = mark();
    world.input().tapButton("E");  // outside the tin's volume: nothing
    world.frames(2);
    at(10, 14.2);
    EXPECT_TRUE(on("tinHint"));
    world.seconds(1.0);
    EXPECT_FALSE(on("tinCaption")) << "standing by the tin without E does nothing";
    world.input().tapButton("E");
    world.frames(2);
    EXPECT_TRUE(on("tinCaption"));
    at(8.6);  // walking away does not stop it
    world.seconds(5.6);
    EXPECT_FALSE(on("tinCaption"));
    EXPECT_TRUE(on("tinCaption2"));
    EXPECT_TRUE(on("sweets3"));
    EXPECT_TRUE(traced(R"("ev":"clip.play","object":"CandyTin","clip":"candy3")", from));
    world.seconds(5.6);
    EXPECT_FALSE(on("tinCaption2")) << "11.01 s after the press";
}

TEST_F(ColdStore, TheBreathingTheEmptyDrawerAndTheDrownedFigureThenTheChillLeftForTheWayBack) {
    EXPECT_FALSE(on("achZone")) << "the breathing starts past the coat";
    std::size_t from = mark();
    at(9.6);
    EXPECT_TRUE(on("achZone"));
    at(11.0);
    EXPECT_TRUE(on("breathCaption"));
    EXPECT_TRUE(on("breathOverlay"));
    expectView(0.8f, 0.603f, "in the breathing");
    world.frames(3);
    int plays = 0;
    for (std::size_t i = from; i < world.trace().size(); ++i)
        plays +=
            world.trace()[i].find(R"("ev":"sound.play","object":"ColdStoreBreath")") != std::string::npos;
    EXPECT_GE(plays, 3) << "the breathing restarts every frame the player stays in it";
    at(12.4);
    EXPECT_FALSE(on("breathOverlay"));
    EXPECT_TRUE(traced(R"("ev":"sound.stop","object":"ColdStoreBreath")", from));
    EXPECT_TRUE(on("goneCaption"));
    at(13.0);
    EXPECT_TRUE(on("drowned"));
    EXPECT_TRUE(traced(R"("ev":"fog","enabled":true,"r":0,"g":0,"b":1,"density":0.01)", from));
    world.seconds(6.0);
    EXPECT_TRUE(gone("goneCaption"));

    at(13.6);
    EXPECT_TRUE(on("chill")) << "the wing's end leaves a chill on the way back";
    EXPECT_TRUE(on("thawZone"));
    expectView(0.5f, 0.3f, "the chill's outside levels");
    at(7.8);
    expectView(1.0f, 0.7f, "in the chill");
    at(5.2);
    expectView(0.5f, 0.3f, "past the chill");
    at(3.1);
    world.frames(1);
    EXPECT_TRUE(gone("chill")) << "the thaw by the door removes the chill";
    expectView(0.1f, 0.001f, "back at the floor's own levels");
    at(0);
    expectView(0.1f, 0.001f, "in the corridor");
    EXPECT_EQ(world.errors(), 0);
}

}  // namespace
