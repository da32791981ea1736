// The dream chain, one table row per twirl member: the prompt, the press accepted from the frame after
// the entry, "twirl" on the player, and the fade asked for once, no sooner than 3 s after the entry.
// d35ToD4 is the chain's bare continue screen.

#include <string>
#include <vector>

#include "flow_fixture.h"

namespace {

using engine::GameObject;
using flow_test::FlowScene;

struct Row {
    const char* type;
    const char* tag;
    const char* clip;
    bool keyAndKill;
    const char* panelField;
    const char* animField;
};

// clang-format off
const Row kRows[] = {
    {"d1ToD2",             "paneld1d2", "FadeOut_d1d2",   false, "paneld1d2", "anim_d1d2"},
    {"d2ToD3",             "paneld1d2", "FadeOut_d2d3",   false, "paneld1d2", "anim_d1d2"},
    {"d3ToD4",             "paneld1d2", "FadeOut_d3d4",   false, "paneld1d2", "anim_d1d2"},
    {"d4ToD5",             "paneld1d2", "FadeOut_d4d5",   false, "paneld1d2", "anim_d1d2"},
    {"d5ToD6",             "paneld1d2", "FadeOut_d5d6",   false, "paneld1d2", "anim_d1d2"},
    {"d6ToReal",           "paneld1d2", "FadeOut_d6real", true,  "paneld1d2", "anim_d1d2"},
    {"altarToD1",          "panelad1",  "FadeOut_ad1",    false, "panelad1",  "anim_ad1"},
    {"cemeteryToHouse",    "panelhm",   "FadeOut_CH",     false, "panelad1",  "anim_ad1"},
    {"houseToMountain",    "panelhm",   "FadeOut_hm",     false, "panelad1",  "anim_ad1"},
    {"mountainToCemetery", "panelhm",   "FadeOut_mt",     false, "panelad1",  "anim_ad1"},
};
// clang-format on

struct DreamChain : FlowScene {
    engine::Component* exit = nullptr;
    engine::Animation* fade = nullptr;
    engine::Animation* body = nullptr;  // the player's animation with "twirl"
    GameObject* prompt = nullptr;
    GameObject* key = nullptr;
    GameObject* kill = nullptr;

    void build(const Row& r) {
        body = &player->addComponent<engine::Animation>();
        body->playAutomatically = false;
        body->addClip(flow_test::holdClip("twirl", 1.5f));
        fade = &panel(r.tag, {r.clip});
        exit = &make(r.type);
        set(*exit, "Panel", *(prompt = &obj("Prompt")));
        if (r.keyAndKill) {
            set(*exit, "Key", *(key = &obj("Key")));
            set(*exit, "kill", *(kill = &obj("Kill")));
        }
        world.frames(1);
    }
    void keyE() {
        world.input().tapKey(engine::Key::E);
        world.frames(1);
    }
    bool twirling() { return body->isPlaying("twirl"); }
    bool fading(const Row& r) { return fade->isPlaying(r.clip); }
};

TEST_F(DreamChain, EachMemberDeclaresItsFieldsInOrder) {
    for (const Row& r : kRows) {
        std::vector<std::string> want{"Panel"};
        if (r.keyAndKill) want.insert(want.end(), {"Key", "kill"});
        want.insert(want.end(),
                    {"d1", "dd1", "a", "b", "c", "magic", r.panelField, r.animField, "d", "e", "f"});
        EXPECT_EQ(fieldNames(r.type), want) << r.type;
    }
}

TEST_F(DreamChain, APressAfterTheEntryTwirlsAtOnceAndTheFadeFollowsThreeSecondsAfterTheEntry) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.type);
        SetUp();
        build(r);
        if (r.keyAndKill) key->setActive(false);
        EXPECT_FALSE(prompt->activeSelf());
        EXPECT_EQ(get(*exit, "d1").ref, player) << "the player is found by its tag";
        EXPECT_TRUE(flag(*exit, "b"));
        EXPECT_TRUE(flag(*exit, "f"));

        // The frame of the entry: the press is not accepted yet.
        player->transform().setPosition(flow_test::kInside);
        world.input().tapKey(engine::Key::E);
        world.frames(1);
        const double entered = world.time();
        EXPECT_TRUE(prompt->activeSelf());
        EXPECT_TRUE(flag(*exit, "magic"));
        EXPECT_TRUE(flag(*exit, "a"));
        EXPECT_TRUE(flag(*exit, "c")) << "set at the end of the entry frame";
        EXPECT_FALSE(twirling());

        keyE();
        EXPECT_TRUE(twirling());
        EXPECT_FALSE(prompt->activeSelf());
        EXPECT_TRUE(flag(*exit, "d"));
        if (r.keyAndKill) {
            EXPECT_EQ(scene->find("Kill"), nullptr);
        }

        // The fade waits for 3 s from the entry, then comes once.
        while (world.time() - entered < 3.0 - 1e-9) {
            EXPECT_FALSE(fading(r)) << "at " << world.time() - entered << " s";
            world.frames(1);
        }
        world.frames(1);
        EXPECT_TRUE(fading(r));
        EXPECT_FALSE(flag(*exit, "f"));
        EXPECT_LE(world.time() - entered, 3.0 + 2.5 / 60.0);

        // Later presses still twirl; no second fade is asked for.
        fade->stop();
        body->stop();
        keyE();
        EXPECT_TRUE(twirling());
        world.frames(5);
        EXPECT_FALSE(fading(r));
        EXPECT_EQ(errors(), 0);
    }
}

TEST_F(DreamChain, APressAfterTheWaitFadesAtOnceEvenAfterLeavingAndReEnteringNeverDelaysIt) {
    const Row& r = kRows[0];
    build(r);
    enter();
    world.seconds(1.0);
    leave();
    keyE();  // outside: ignored only because the zone flag is clear
    EXPECT_FALSE(twirling());
    world.seconds(1.0);
    enter();  // a second run of `menu` starts; the first one still decides
    world.seconds(1.2);
    EXPECT_TRUE(flag(*exit, "e"));
    EXPECT_FALSE(fading(r));
    keyE();
    EXPECT_TRUE(twirling());
    world.frames(1);
    EXPECT_TRUE(fading(r));
    leave();  // once pressed the fade stays asked for even outside
    EXPECT_TRUE(fading(r));
}

TEST_F(DreamChain, d6ToRealIgnoresThePressWhileItsKeyIsActive) {
    const Row& r = kRows[5];
    build(r);
    enter();
    world.frames(1);
    keyE();
    EXPECT_FALSE(twirling());
    EXPECT_NE(scene->find("Kill"), nullptr);
    EXPECT_TRUE(prompt->activeSelf());
    world.seconds(3.5);
    EXPECT_FALSE(fading(r));
    key->setActive(false);
    keyE();
    EXPECT_TRUE(twirling());
    world.frames(1);
    EXPECT_TRUE(fading(r));
}

TEST_F(DreamChain, d35ToD4FadesOnSpaceAnywhere) {
    engine::Animation& fade = panel("paneld1d2", {"FadeOut_d35d4"});
    make("d35ToD4", false);
    world.frames(1);
    world.input().tapKey(engine::Key::E);
    world.input().tapButton("E");
    world.frames(1);
    EXPECT_FALSE(fade.isPlaying());
    world.input().tapKey(engine::Key::Space);
    world.frames(1);
    EXPECT_TRUE(fade.isPlaying("FadeOut_d35d4"));
    EXPECT_EQ(fieldNames("d35ToD4"), (std::vector<std::string>{"paneld1d2", "anim_d1d2"}));
}

}  // namespace
