// The one on-screen action button, driven by fingers on the touch screen input scripts use: in a zone
// that reads the hardware key E it sends key E, in one that reads a virtual button held it holds that
// button, outside every zone it is the virtual button "E"; its label follows the zone the player is in.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/input/touch_screen.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/render/components.h"
#include "game/common/named_input.h"
#include "game/common/zone.h"
#include "support/world.h"

namespace {

using engine::GameObject;
using engine::Key;
using engine::Vec3;
using game::InputTrigger;
using game::ZoneKind;

// A zone as the game writes them, with its action declared: counts the frames its input fired.
class ActionZone : public game::Zone {
public:
    ActionZone(InputTrigger t, std::string_view label) : Zone(ZoneKind::Flag), input_(t), label_(label) {}
    bool range = false;
    int acted = 0;
    void update() override {
        if (acts(input_)) ++acted;
    }

protected:
    bool* zoneFlag() override { return &range; }
    std::optional<game::ZoneAction> zoneAction() override { return game::ZoneAction{input_, label_}; }

private:
    InputTrigger input_;
    std::string_view label_;
};

const Vec3 kAway{0, 1.1f, -40}, kAtStairs{0, 1.1f, 0}, kAtKey{10, 1.1f, 0};
constexpr int kFinger = 7;

struct ActionButton : ::testing::Test {
    testing_support::World world;
    engine::Scene* scene = nullptr;
    GameObject* player = nullptr;
    ActionZone* stairs = nullptr;  // key E, pressed: "Go down" from its own ActionLabel
    ActionZone* key = nullptr;     // the virtual button "EE", held: the family's word "Take"
    engine::TouchScreen* screen = nullptr;

    void SetUp() override {
        const std::filesystem::path texts = std::filesystem::path(world.runtime().files().dir()) / "text";
        std::filesystem::create_directories(texts);
        std::ofstream(texts / "en.json") << R"({"texts": {"action.take": "Take", "action.go": "Go"}})";
        scene = &world.emptyScene();
        scene->settings().controls = {"stick", "touchpad", "action"};
        player = &scene->createObject("Player");
        player->setTag("Player");
        player->transform().setPosition(kAway);
        auto& cc = player->addComponent<engine::CharacterController>();
        cc.setRadius(0.4f);
        cc.setHeight(1.8f);
        stairs = &zone(kAtStairs, game::inputs::KeyE.pressed(), "action.go");
        stairs->gameObject().addComponent<engine::render::ActionLabel>().label = "Go down";
        key = &zone(kAtKey, game::inputs::EE.held(), "action.take");
        screen = world.engine().service<engine::TouchScreen>();
        ASSERT_NE(screen, nullptr);
        world.frames(1);
    }
    ActionZone& zone(Vec3 pos, InputTrigger t, std::string_view label) {
        GameObject& o = scene->createObject("Zone" + std::to_string(scene->objects().size()));
        o.transform().setPosition(pos);
        auto& b = o.addComponent<engine::BoxCollider>();
        b.setSize({2, 2, 2});
        b.setTrigger(true);
        return o.addComponent<ActionZone>(t, label);
    }
    void moveTo(Vec3 p) {
        player->transform().setPosition(p);
        world.frames(2);
    }
    engine::Vec2 button() { return screen->controlCentre("action").value_or(engine::Vec2(-1)); }
    std::string label() { return screen->controlLabel("action"); }
    /// Finger down on the action button for `frames` frames, then up; the frames the zone saw it.
    void press(int frames) {
        screen->fingerDown(kFinger, button());
        world.frames(frames);
        screen->fingerUp(kFinger);
        world.frames(1);
    }
};

TEST_F(ActionButton, SendsWhatTheZoneReadsAndSaysWhatItDoes) {
    ASSERT_TRUE(screen->controlCentre("action")) << "the scene shows the one action button";
    struct Case {
        const char* where;
        Vec3 at;
        const char* label;  // the button's
        int holdFrames;
        int stairsActs, keyActs;
    };
    const Case cases[] = {
        {"outside every zone", kAway, "Use", 3, 0, 0},
        {"at the stairs (key E, pressed): one act for a long press", kAtStairs, "Go down", 5, 1, 0},
        {"at the key (EE, held): an act in every frame held", kAtKey, "Take", 5, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        moveTo(c.at);
        EXPECT_EQ(label(), c.label);
        const int s0 = stairs->acted, k0 = key->acted;
        press(c.holdFrames);
        EXPECT_EQ(stairs->acted - s0, c.stairsActs);
        EXPECT_EQ(key->acted - k0, c.keyActs);
    }
}

TEST_F(ActionButton, RoutesTheInputItselfNotTheOtherActionInputs) {
    moveTo(kAtStairs);
    screen->fingerDown(kFinger, button());
    world.frames(1);
    const engine::Input& in = world.engine().input();
    EXPECT_TRUE(in.getKeyDown(Key::E)) << "the stairs read key E: the button sends it";
    EXPECT_FALSE(in.getButton("E")) << "and not the virtual button E";
    screen->fingerUp(kFinger);
    world.frames(1);
    EXPECT_FALSE(in.getKey(Key::E)) << "lifting the finger lets go";

    moveTo(kAway);
    screen->fingerDown(kFinger, button());
    world.frames(1);
    EXPECT_TRUE(in.getButtonDown("E")) << "outside every zone the button is the virtual button E";
    EXPECT_FALSE(in.getKey(Key::E));
    screen->fingerUp(kFinger);
    world.frames(1);
}

TEST_F(ActionButton, AHoldKeepsTheInputItStartedWithAndLeavingWithdrawsTheOffer) {
    moveTo(kAtKey);
    screen->fingerDown(kFinger, button());
    world.frames(2);
    const int k0 = key->acted;
    // Still holding, the player steps into the stairs' zone: the held button stays "EE".
    moveTo(kAtStairs);
    EXPECT_EQ(stairs->acted, 0) << "a hold begun for the key does not press key E at the stairs";
    EXPECT_TRUE(world.engine().input().getButton("EE"));
    screen->fingerUp(kFinger);
    world.frames(1);
    EXPECT_FALSE(world.engine().input().getButton("EE"));
    EXPECT_GE(k0, 2);
    EXPECT_EQ(label(), "Go down") << "up again, the button follows the zone the player is in";

    stairs->setEnabled(false);
    EXPECT_EQ(label(), "Use") << "a zone switched off offers nothing";
    stairs->setEnabled(true);
    EXPECT_EQ(label(), "Go down") << "switched on with the player inside, it offers again";
    moveTo(kAway);
    EXPECT_EQ(label(), "Use");
}

}  // namespace
