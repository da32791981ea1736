// The first playable slice played as on a phone: the window (offscreen) gets real SDL touch events on
// the title's Play button, the fifth floor's stick and its one on-screen action button, and the player
// walks from the start past the key to the stairwell, whose fade leads to the fourth floor.

#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/render/components.h"
#include "engine/render/display.h"
#include "engine/ui/ui.h"
#include "game/register.h"
#include "render_system.h"
#include "support/world.h"
#include "touch_controls.h"

namespace {

constexpr int kW = 640, kH = 360;  // small: the software renderer draws every frame

struct SliceByTouch : ::testing::Test {
    std::unique_ptr<testing_support::World> world;
    std::unique_ptr<engine::render::Display> display;
    engine::render::detail::TouchControls layout;  // where the window puts the scene's controls
    SDL_FingerID nextFinger = 1;

    void SetUp() override {
        world = std::make_unique<testing_support::World>(testing_support::WorldOptions{
            testing_support::sourceDir() + "/scenes", game::registerGameTypes, ""});
        engine::render::DisplayOptions o;
        o.width = kW;
        o.height = kH;
        o.offscreen = true;
        std::string err;
        display = engine::render::Display::open(world->runtime().engine(), o, &err);
        ASSERT_TRUE(display) << err;
    }
    void TearDown() override {
        display.reset();
        world.reset();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            display->pollEvents();
            world->frames(1);
        }
    }
    static void finger(Uint32 type, SDL_FingerID id, engine::Vec2 p) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = p.x / static_cast<float>(kW);
        e.tfinger.y = p.y / static_cast<float>(kH);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    SDL_FingerID down(engine::Vec2 p) {
        const SDL_FingerID id = nextFinger++;
        finger(SDL_FINGERDOWN, id, p);
        return id;
    }
    void up(SDL_FingerID id, engine::Vec2 p) { finger(SDL_FINGERUP, id, p); }
    void tap(engine::Vec2 p, int heldFrames = 2) {
        const SDL_FingerID id = down(p);
        frames(heldFrames);
        up(id, p);
        frames(1);
    }
    engine::Vec2 centreOf(const std::string& id) {
        engine::GameObject* o = world->scene().findByFileId(id);
        EXPECT_NE(o, nullptr) << id;
        auto r = world->engine().service<engine::ui::Ui>()->screenRect(*o);
        EXPECT_TRUE(r.has_value()) << id;
        return r ? engine::Vec2(r->x + r->w / 2, r->y + r->h / 2) : engine::Vec2(0);
    }
    engine::Vec2 button(const std::string& name) {
        for (const auto& b : layout.buttons())
            if (b.name == name) return b.centre;
        ADD_FAILURE() << "the scene shows no on-screen button " << name;
        return engine::Vec2(0);
    }
    /// What the window's action button shows now.
    std::string actionLabel() {
        auto* sys = world->engine().service<engine::render::detail::RenderSystem>();
        for (const auto& b : sys->controls().buttons())
            if (b.isAction()) return b.label;
        return "";
    }
    float playerZ() { return world->scene().findByFileId("player")->transform().position().z; }
    /// Frames until the player has walked past `z` (at most `seconds`).
    void walkUntil(float z, double seconds) {
        for (int i = 0; i < seconds * 60 && playerZ() < z; ++i) frames(1);
    }
};

TEST_F(SliceByTouch, TheTitlesPlayThenTheStickAndTheActionButtonsLeadToTheFourthFloor) {
    ASSERT_TRUE(world->load("MainTitle_Hospital"));
    frames(5);
    tap(centreOf("play"));
    frames(1);
    ASSERT_EQ(world->scene().name(), "Main");
    // The floor opens on the waking, which hides the controls for 41.5 s: play it at ten times the speed
    // until the stick is back, then at the game's own.
    world->engine().setTimeScale(10);
    for (int i = 0; i < 600 && !layout.hasStick(); ++i) {
        frames(1);
        layout.layout(engine::render::shownControls(world->scene()), kW, kH);
    }
    world->engine().setTimeScale(1);
    ASSERT_TRUE(layout.hasStick()) << "the waking gives the controls back";
    frames(5);

    // The stick pushed all the way up walks the player down the corridor toward the desk.
    const engine::Vec2 stickUp = layout.stickCentre() - engine::Vec2(0, layout.stickRadius());
    const SDL_FingerID stick = down(layout.stickCentre());
    finger(SDL_FINGERMOTION, stick, stickUp);
    walkUntil(8.f, 4);
    ASSERT_GE(playerZ(), 8.f) << "the stick walks";
    // Still walking, a second finger holds the action button at the desk: the key is taken.
    EXPECT_EQ(actionLabel(), "Take") << "the desk's key offers itself";
    const SDL_FingerID e = down(button("action"));
    frames(3);
    up(e, button("action"));
    frames(1);
    EXPECT_FALSE(world->scene().findByFileId("key")->activeSelf()) << "the key is taken";

    walkUntil(22.5f, 6);
    up(stick, stickUp);
    frames(2);
    ASSERT_GE(playerZ(), 22.5f) << "in the stairwell's zone";
    EXPECT_EQ(world->scene().name(), "Main") << "the elevator on the way wants a press of E, none came";

    // The stairwell reads the hardware key E: the same action button sends it there and says so.
    EXPECT_EQ(actionLabel(), "Go down");
    tap(button("action"));
    EXPECT_EQ(world->scene().findByFileId("stairDoor"), nullptr) << "the door opens as the fade starts";
    frames(75);
    EXPECT_EQ(world->scene().name(), "Floor4_New");
    EXPECT_EQ(world->errors(), 0);
}

}  // namespace
