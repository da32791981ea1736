// Collectibles and the two counters, driven through zones, "EE", touching colliders and the score
// display; the counters are statics, so each case starts from resetSharedStatics().
#include <string>
#include <vector>

#include "engine/physics/rigidbody.h"
#include "engine/ui/components.h"
#include "game/world/collectibles.h"
#include "world_fixture.h"

namespace world_test {
namespace {

// Cases about the score display call buildBoard(); the touching and pause cases do without it and
// build their own objects.
struct Score : WorldScene {
    game::score* board = nullptr;
    engine::ui::Text* text = nullptr;
    std::vector<GameObject*> m;
    GameObject *five = nullptr, *newRange = nullptr, *c3 = nullptr, *mm = nullptr;

    void SetUp() override { WorldScene::SetUp(); }
    // Wires all the fields before any frame runs, so the board finds them set when it starts. Call
    // it before the first world.frames().
    void buildBoard() {
        GameObject& t = obj("scoreText");
        text = &t.addComponent<engine::ui::Text>();
        five = &obj("five");
        newRange = &obj("newRange");
        c3 = &obj("c3");
        mm = &obj("mm");
        GameObject& b = obj("board");
        dingSource(b);
        board = &b.addComponent<game::score>();
        board->scoreText = &t;
        board->five = five;
        board->newRange = newRange;
        board->c3 = c3;
        board->mm = mm;
        // The board has ten separate fields instead of an array. Pointers to them let one loop
        // fill m0 to m9 in order.
        engine::Ref<GameObject>* ms[] = {&board->m0, &board->m1, &board->m2, &board->m3, &board->m4,
                                         &board->m5, &board->m6, &board->m7, &board->m8, &board->m9};
        for (int i = 0; i < 10; ++i) {
            m.push_back(&obj("m" + std::to_string(i)));
            *ms[i] = m.back();
        }
        // The clip's name, "shoot", is what rewardSounds() searches for in the trace, so the two
        // must stay the same.
        engine::SynthParams synth;
        board->shootAC =
            engine::AudioClipRef(std::make_shared<engine::AudioClip>(engine::synthesize("shoot", synth)));
    }
    // Items stand 5 units apart along x, item 0 at x = 0 and item 3 at x = 15, so that the player
    // standing at one is not in reach of the next.
    game::collection& item(int i) {
        return zone<game::collection>("item" + std::to_string(i), {i * 5.f, 1, 10});
    }
    int rewardSounds() const { return traced("sound.play", "\"clip\":\"shoot\""); }
};

TEST_F(Score, FourItemsCountUpAndTheRewardRunsOnce) {
    buildBoard();
    // A Ref turns null when its object is destroyed, which is how the loop below sees that an item
    // was taken. A plain pointer would be left dangling.
    std::vector<engine::Ref<GameObject>> items;
    for (int i = 0; i < 5; ++i) items.push_back(&item(i).gameObject());
    world.frames(1);
    EXPECT_EQ(text->text, "0");
    for (GameObject* o : {five, newRange, c3, mm}) EXPECT_FALSE(o->activeSelf()) << o->name();

    tap("EE");  // outside every item
    EXPECT_EQ(game::score::theScore, 0);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        moveTo(items[i]->transform().position());
        tap("EE");
        // The display takes the new count over in a later frame than the press, hence the extra
        // frame before the text is compared.
        world.frames(1);
        EXPECT_EQ(items[i], nullptr) << "taken items vanish";
        EXPECT_EQ(text->text, std::to_string(i + 1));
        // The first three items must leave the reward alone; the fourth, at i = 3, sets it off.
        if (i < 3) {
            EXPECT_FALSE(five->activeSelf());
            EXPECT_EQ(rewardSounds(), 0);
        }
    }
    EXPECT_TRUE(board->rewardStarted());
    EXPECT_TRUE(five->activeSelf());
    EXPECT_TRUE(newRange->activeSelf());
    EXPECT_TRUE(c3->activeSelf());
    EXPECT_FALSE(mm->activeSelf());
    EXPECT_EQ(rewardSounds(), 1);
    // The search text has no closing quote after m, so it matches all of m0 to m9. It would match
    // mm too, so exactly ten also shows that mm was not destroyed.
    EXPECT_EQ(traced("object.destroyed", "\"name\":\"m"), 10);

    // 4.8 s and then 0.3 s more bracket the five seconds that c3 stays up: still on shortly
    // before, gone and replaced by mm shortly after.
    world.seconds(4.8);
    EXPECT_TRUE(c3->activeSelf());
    world.seconds(0.3);
    EXPECT_FALSE(c3->activeSelf());
    EXPECT_TRUE(mm->activeSelf());

    // A fifth item lifts the count past the threshold. The reward must not run again: there is
    // still one sound, and c3 stays off.
    moveTo(items[4]->transform().position());
    tap("EE");
    world.frames(1);
    EXPECT_EQ(text->text, "5");
    EXPECT_EQ(rewardSounds(), 1);
    EXPECT_FALSE(c3->activeSelf());
}

TEST_F(Score, AnItemCountsOncePerPressAndNotAfterLeaving) {
    buildBoard();
    auto& it = item(0);
    auto& other = item(1);
    world.frames(1);
    // The player has been inside item 0 but is out again before the press, so having been there
    // once must not count.
    enter(it);
    leave();
    tap("EE");
    EXPECT_EQ(game::score::theScore, 0);
    enter(other);
    hold("EE");
    world.frames(5);  // held: one press
    EXPECT_EQ(game::score::theScore, 1);
}

TEST_F(Score, ACountCarriedFromAnEarlierSceneRewardsOnTheFirstFrame) {
    // Set before the board exists, as if brought along from another scene. 6 is above 4 and was
    // never equal to it here, so the reward has to test for "at least four".
    game::score::theScore = 6;
    buildBoard();
    world.frames(1);
    EXPECT_EQ(text->text, "6");
    EXPECT_TRUE(five->activeSelf());
    EXPECT_EQ(rewardSounds(), 1);
}

TEST_F(Score, TheRewardSkipsUnsetPieces) {
    buildBoard();
    // With one piece unset, nine objects are destroyed instead of ten, and the reward still has to
    // reach its last step, mm after five seconds.
    board->m7 = nullptr;
    game::score::theScore = 4;
    world.frames(1);
    EXPECT_EQ(traced("object.destroyed", "\"name\":\"m"), 9);
    world.seconds(5.1);
    EXPECT_TRUE(mm->activeSelf());
}

// Anything touching a Past2After item counts it; two colliders in the same step count it once.
TEST_F(Score, TouchedItemsCountForAnyColliderOnce) {
    struct Case {
        const char* name;
        int bodies;
        const char* tag;
    };
    const Case cases[] = {
        {"a thrown prop", 1, "Untagged"}, {"two props at once", 2, "Untagged"}, {"the player", 1, "Player"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is set up once for the whole loop, so without this reset the static score
        // would read 1, 2, 3 over the three rows.
        game::resetSharedStatics();
        scene = &world.emptyScene(c.name);
        GameObject& itemObj = scene->createObject("item");
        itemObj.transform().setPosition({0, 1, 0});
        itemObj.addComponent<engine::SphereCollider>().setTrigger(true);
        itemObj.addComponent<game::collection_Past2After>();
        engine::Ref<GameObject> itemRef = &itemObj;
        world.frames(1);
        for (int i = 0; i < c.bodies; ++i) {
            GameObject& prop = scene->createObject("prop");
            prop.setTag(c.tag);
            // Two props stand 0.1 apart at x = 0 and x = 0.1, so both overlap the item when the
            // physics first sees them. Counting per contact would give 2.
            prop.transform().setPosition({0.1f * i, 1, 0});
            prop.addComponent<engine::SphereCollider>();
            // Kinematic bodies are not moved by gravity, so the props stay where they touch the
            // item.
            prop.addComponent<engine::Rigidbody>().setKinematic(true);
        }
        world.frames(2);
        EXPECT_EQ(game::score::theScore, 1);
        EXPECT_EQ(itemRef, nullptr);
    }
}

TEST_F(Score, SpecialItemsPausesWithThePanelAndResumes) {
    GameObject& panel = obj("StoryPanel", false);
    auto& si = obj("items").addComponent<game::specialItems>();
    si.StoryPanel = &panel;
    world.frames(1);
    tap("item");
    EXPECT_TRUE(si.c);
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_EQ(world.engine().time().timeScale(), 0.f);
    // Time stands still at scale 0, but frames and input go on. The second tap therefore has to be
    // noticed without game time passing, or the pause could not be ended.
    tap("item");
    EXPECT_FALSE(si.c);
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_EQ(world.engine().time().timeScale(), 1.f);
}

}  // namespace
}  // namespace world_test
