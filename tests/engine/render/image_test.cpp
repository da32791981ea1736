// Renders a small fixture scene offscreen (SDL's offscreen driver over EGL) and checks what the player
// would see: fog colour through the open end of a corridor, a caption's pixels, a half-way fade,
// vignette corners, motion blur carrying the previous frame, and the on-screen controls.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>

#include "engine/core/scene.h"
#include "engine/prefs/prefs.h"
#include "engine/render/components.h"
#include "engine/render/display.h"
#include "engine/ui/components.h"
#include "engine/ui/gui.h"
#include "support/world.h"

namespace {

using engine::Color;
using engine::render::Image;

constexpr int kW = 320, kH = 180;

float luma(Color c) {
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

// Mean luma of a rectangle of pixels.
float meanLuma(const Image& img, int x0, int y0, int w, int h) {
    double s = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) s += luma(img.pixel(x, y));
    return static_cast<float>(s / (w * h));
}

// The share of a rectangle's pixels whose luma differs by more than 0.08 between two pictures.
float changedShare(const Image& a, const Image& b, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) n += std::abs(luma(a.pixel(x, y)) - luma(b.pixel(x, y))) > 0.08f;
    return static_cast<float>(n) / static_cast<float>(w * h);
}

int brightPixels(const Image& img, int x0, int y0, int w, int h, float above) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) n += luma(img.pixel(x, y)) > above;
    return n;
}

void expectColorNear(Color got, Color want, float tol, const char* what) {
    EXPECT_NEAR(got.r, want.r, tol) << what;
    EXPECT_NEAR(got.g, want.g, tol) << what;
    EXPECT_NEAR(got.b, want.b, tol) << what;
}

// Draws one GUI button with a large label, tinted red by the GUI colour.
class GuiPanel : public engine::Behaviour {
public:
    void onGUI() override {
        auto& gui = *engine().service<engine::ui::Gui>();
        gui.setColor(Color{1, 0, 0, 1});
        gui.button({20, 20, 100, 60}, "<size=40>7</size>");
    }
};

// A GUI button at `rect` that counts its clicks.
class GuiButton : public engine::Behaviour {
public:
    engine::ui::Rect rect{0, 0, 0, 0};
    int clicks = 0;
    void onGUI() override { clicks += engine().service<engine::ui::Gui>()->button(rect, "Go") ? 1 : 0; }
};

// Queues an SDL touch event at pixel `p` of the kW x kH screen.
void pushFinger(Uint32 type, SDL_FingerID id, engine::Vec2 p) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = p.x / static_cast<float>(kW);
    e.tfinger.y = p.y / static_cast<float>(kH);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

int redPixels(const Image& img, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const Color c = img.pixel(x, y);
            n += c.r > 0.8f && c.g < 0.2f;
        }
    return n;
}

class RenderImage : public ::testing::Test {
protected:
    void SetUp() override {
        world = std::make_unique<testing_support::World>(testing_support::WorldOptions{
            .scenesDir = testing_support::sourceDir() + "/tests/engine/render/fixtures"});
        std::string err;
        engine::render::DisplayOptions o;
        o.width = kW;
        o.height = kH;
        o.offscreen = true;
        display = engine::render::Display::open(world->runtime().engine(), o, &err);
        ASSERT_TRUE(display) << err;
        ASSERT_TRUE(world->load("frame"));
        auto& s = world->scene();
        cam = s.find("FirstPersonCharacter");
        ASSERT_TRUE(cam);
        fade = s.find("FadePanel")->getComponent<engine::ui::Image>();
        caption = s.find("Caption")->getComponent<engine::ui::Text>();
        ASSERT_TRUE(fade && caption);
    }
    void TearDown() override {
        display.reset();
        world.reset();
    }
    // Steps one frame and reads it back; with WF_TEST_IMAGES=DIR set each picture is also saved there.
    Image frame() {
        display->pollEvents();
        world->frames(1);
        Image img = display->capture();
        if (const char* dir = std::getenv("WF_TEST_IMAGES"); dir && *dir)
            img.savePng(std::string(dir) + "/" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                        std::to_string(shots++) + ".png");
        return img;
    }
    int shots = 0;
    engine::render::Vignette& vignette() { return *cam->getComponent<engine::render::Vignette>(); }
    engine::render::MotionBlur& blur() { return *cam->getComponent<engine::render::MotionBlur>(); }

    std::unique_ptr<testing_support::World> world;
    std::unique_ptr<engine::render::Display> display;
    engine::GameObject* cam = nullptr;
    engine::ui::Image* fade = nullptr;
    engine::ui::Text* caption = nullptr;
};

TEST_F(RenderImage, FogColourThroughTheOpenEndAndFadingWalls) {
    const Image img = frame();
    ASSERT_EQ(img.width, kW);
    ASSERT_EQ(img.height, kH);
    const Color fog = world->scene().settings().fogColor;
    expectColorNear(img.pixel(kW / 2, kH / 2), fog, 2.f / 255, "the far end shows the fog colour");
    // The right wall: near the camera it keeps its own grey, far down the corridor it is mostly fog.
    auto fogDistance = [&](Color c) {
        return std::abs(c.r - fog.r) + std::abs(c.g - fog.g) + std::abs(c.b - fog.b);
    };
    const Color nearWall = img.pixel(kW - 4, kH / 2), farWall = img.pixel(kW / 2 + 14, kH / 2);
    EXPECT_LT(fogDistance(farWall), fogDistance(nearWall));
    EXPECT_GT(fogDistance(nearWall), 0.1f);
    EXPECT_EQ(display->stats().meshes, 3);
    EXPECT_GE(display->stats().drawCalls, 3);

    world->scene().settings().fog = false;
    const Image clear = frame();
    const Color bg = cam->getComponent<engine::render::Camera>()->backgroundColor;
    expectColorNear(clear.pixel(kW / 2, kH / 2), bg, 2.f / 255,
                    "without fog the view clears to the camera colour");
}

TEST_F(RenderImage, MeshesOutsideTheViewAreNotDrawn) {
    frame();
    const int seen = display->stats().meshes;
    auto add = [&](const char* name, engine::Vec3 at) {
        engine::GameObject& o = world->scene().createObject(name);
        o.transform().setPosition(at);
        o.addComponent<engine::render::MeshRenderer>();
    };
    add("behind", {0, 1.6f, -3});
    add("far left", {-40, 1.6f, 5});
    frame();
    EXPECT_EQ(display->stats().meshes, seen);
    add("ahead", {0, 1.6f, 4});
    const Image img = frame();
    EXPECT_EQ(display->stats().meshes, seen + 1);
    const Color fog = world->scene().settings().fogColor, mid = img.pixel(kW / 2, kH / 2);
    EXPECT_GT(std::abs(mid.r - fog.r) + std::abs(mid.g - fog.g) + std::abs(mid.b - fog.b), 0.1f)
        << "the box ahead covers the far end";
}

// A mesh whose pose is not finite is not drawn (nor sorted by a NaN distance), logged once per object.
TEST_F(RenderImage, MeshesWithANonFinitePoseAreLeftOutAndLoggedOnce) {
    const Color before = frame().pixel(kW / 2, kH / 2);
    const int seen = display->stats().meshes;
    const float inf = std::numeric_limits<float>::infinity();
    auto add = [&](const char* name, engine::Vec3 at, engine::Vec3 scale) {
        engine::GameObject& o = world->scene().createObject(name);
        o.transform().setPosition(at);
        o.transform().setLocalScale(scale);
        o.addComponent<engine::render::MeshRenderer>();
    };
    add("NaN ahead", {std::nanf(""), 1.6f, 4}, engine::Vec3(1));
    add("Infinite ahead", {0, 1.6f, 4}, engine::Vec3(inf, 1, 1));
    Image img = frame();
    img = frame();
    EXPECT_EQ(display->stats().meshes, seen);
    expectColorNear(img.pixel(kW / 2, kH / 2), before, 2.f / 255, "the view is as it was");
    for (const char* name : {"'NaN ahead'", "'Infinite ahead'"}) {
        int n = 0;
        for (auto& [lv, line] : world->logs())
            n += line.find(std::string("Render: object ") + name) != std::string::npos;
        EXPECT_EQ(n, 1) << name;
    }
}

TEST_F(RenderImage, CaptionTextIsDrawnWhereTheCaptionIs) {
    const Image before = frame();
    caption->text = "The ward is quiet";
    const Image after = frame();
    // The caption sits in a 300 x 30 box 8 px above the bottom edge.
    const int x0 = 10, y0 = kH - 38, w = 300, h = 30;
    EXPECT_EQ(brightPixels(before, x0, y0, w, h, 0.85f), 0);
    EXPECT_GT(brightPixels(after, x0, y0, w, h, 0.85f), 100);
    // Nothing is written above it.
    EXPECT_EQ(brightPixels(after, 0, 0, kW, y0 - 2, 0.85f), brightPixels(before, 0, 0, kW, y0 - 2, 0.85f));
}

TEST_F(RenderImage, HalfWayFadeHalvesTheView) {
    const Image open = frame();
    fade->setColor(Color{0, 0, 0, 0.5f});
    const Image half = frame();
    const Color a = open.pixel(kW / 2, kH / 2), b = half.pixel(kW / 2, kH / 2);
    expectColorNear(b, Color{a.r * 0.5f, a.g * 0.5f, a.b * 0.5f, 1}, 3.f / 255, "a black panel at alpha 0.5");
    EXPECT_NEAR(meanLuma(half, 0, 0, kW, kH), meanLuma(open, 0, 0, kW, kH) * 0.5f, 0.01f);
}

TEST_F(RenderImage, VignetteDarkensTheCornersOnly) {
    const Image plain = frame();
    vignette().intensity = 0.8f;
    const Image dark = frame();
    EXPECT_TRUE(display->stats().postEffects);
    const float cornerPlain = meanLuma(plain, 0, 0, 12, 12) + meanLuma(plain, kW - 12, kH - 12, 12, 12);
    const float cornerDark = meanLuma(dark, 0, 0, 12, 12) + meanLuma(dark, kW - 12, kH - 12, 12, 12);
    EXPECT_LT(cornerDark, cornerPlain * 0.4f);
    expectColorNear(dark.pixel(kW / 2, kH / 2), plain.pixel(kW / 2, kH / 2), 2.f / 255, "the middle stays");
    // The UI is drawn over the effect: a caption in the corner region keeps its full brightness.
    caption->text = "The ward is quiet";
    const Image withText = frame();
    EXPECT_GT(brightPixels(withText, 10, kH - 38, 300, 30, 0.85f), 100);
}

TEST_F(RenderImage, CaptionOverAHalfFadeWithTheVignette) {
    const Image plain = frame();
    caption->text = "The ward is quiet";
    fade->setColor(Color{0, 0, 0, 0.5f});
    vignette().intensity = 0.8f;
    const Image img = frame();
    // The caption is drawn over the fade at full brightness.
    EXPECT_GT(brightPixels(img, 10, kH - 38, 300, 30, 0.85f), 100);
    // The middle: the fog colour down the corridor, halved by the fade, untouched by the vignette.
    const Color fog = world->scene().settings().fogColor;
    expectColorNear(img.pixel(kW / 2, kH / 2), Color{fog.r * 0.5f, fog.g * 0.5f, fog.b * 0.5f, 1}, 3.f / 255,
                    "half-faded fog");
    // The corners: darker than the fade alone makes them.
    const float cornerPlain = meanLuma(plain, 0, 0, 12, 12) + meanLuma(plain, kW - 12, 0, 12, 12);
    const float corner = meanLuma(img, 0, 0, 12, 12) + meanLuma(img, kW - 12, 0, 12, 12);
    EXPECT_LT(corner, cornerPlain * 0.5f * 0.4f);
}

TEST_F(RenderImage, MotionBlurKeepsPartOfThePreviousFrame) {
    auto& fog = world->scene().settings().fogColor;
    blur().blurAmount = 0.5f;
    fog = Color{0, 0, 0, 1};
    frame();
    frame();
    fog = Color{1, 1, 1, 1};
    const Color one = frame().pixel(kW / 2, kH / 2);
    EXPECT_NEAR(one.r, 0.5f, 3.f / 255) << "half of the old black frame is kept";
    const Color two = frame().pixel(kW / 2, kH / 2);
    EXPECT_NEAR(two.r, 0.75f, 3.f / 255);
    // Amounts above the clamp still let the view follow.
    blur().blurAmount = 1.1f;
    fog = Color{0, 0, 0, 1};
    const Color three = frame().pixel(kW / 2, kH / 2);
    EXPECT_LT(three.r, two.r - 0.05f);
    // Switched off: the next frame is the scene alone.
    blur().blurAmount = 0;
    expectColorNear(frame().pixel(kW / 2, kH / 2), fog, 2.f / 255, "no blur");
}

// The post-effects preference: off, the cameras' vignette and blur are not drawn (two passes fewer, the
// corners as bright as without them); on again, they are back.
TEST_F(RenderImage, ThePostEffectsPreferenceLeavesTheBlurAndTheVignetteOut) {
    engine::Prefs& prefs = world->runtime().prefs();
    const Image plain = frame();
    vignette().intensity = 0.8f;
    blur().blurAmount = 0.5f;
    frame();
    ASSERT_TRUE(display->stats().postEffects);
    const int withPasses = display->stats().drawCalls;
    auto corners = [](const Image& img) {
        return meanLuma(img, 0, 0, 12, 12) + meanLuma(img, kW - 12, kH - 12, 12, 12);
    };
    prefs.setInt(engine::render::kPostEffectsPref, 0);
    const Image off = frame();
    EXPECT_FALSE(display->stats().postEffects);
    EXPECT_EQ(display->stats().drawCalls, withPasses - 2);
    EXPECT_NEAR(corners(off), corners(plain), 0.02f);
    prefs.setInt(engine::render::kPostEffectsPref, 1);
    const Image on = frame();
    EXPECT_TRUE(display->stats().postEffects);
    EXPECT_LT(corners(on), corners(plain) * 0.4f);
}

// The brightness setting is a gamma over the finished frame: unset or 1 it draws nothing more and
// changes no pixel; at 2 a grey of 0.25 shows as 0.5; below 1 it darkens.
TEST_F(RenderImage, TheBrightnessSettingIsAGammaOverTheFinishedFrame) {
    engine::Prefs& prefs = world->runtime().prefs();
    auto& fog = world->scene().settings().fogColor;
    fog = Color{0.25f, 0.25f, 0.25f, 1};
    fade->setColor(Color{0, 0, 0, 0});
    const Image plain = frame();
    const int calls = display->stats().drawCalls;
    const Color centre = plain.pixel(kW / 2, kH / 2);
    ASSERT_NEAR(centre.r, 0.25f, 2.f / 255);
    const struct {
        float gamma;
        float expected;
        int extraCalls;
    } rows[] = {{1.f, centre.r, 0}, {2.f, std::pow(centre.r, 0.5f), 1}, {0.5f, centre.r * centre.r, 1}};
    for (const auto& r : rows) {
        prefs.setFloat("brightness", r.gamma);
        const Image img = frame();
        EXPECT_NEAR(img.pixel(kW / 2, kH / 2).r, r.expected, 3.f / 255) << "gamma " << r.gamma;
        EXPECT_EQ(display->stats().drawCalls, calls + r.extraCalls) << "gamma " << r.gamma;
    }
    prefs.deleteKey("brightness");
    EXPECT_EQ(frame().rgba, plain.rgba) << "back to the default: the frame as it was";
}

// The frame figures: triangles of what was drawn, the GPU time where the driver measures it, and the
// overlay line drawn in the top-left corner only while it is set.
TEST_F(RenderImage, FrameFiguresAndTheirOverlay) {
    const Image before = frame();
    const engine::render::FrameStats st = display->stats();
    EXPECT_GE(st.triangles, 12L * st.meshes) << "a box is 12 triangles";
    for (int i = 0; i < 5; ++i) frame();
    const double gpu = display->stats().gpuMs;
    EXPECT_TRUE(gpu == -1 || gpu >= 0) << gpu;
    display->setOverlay("CPU 1.00 ms, GPU 1.00 ms, 49 draw calls");
    const Image shown = frame();
    EXPECT_GT(display->stats().drawCalls, st.drawCalls);
    EXPECT_GT(brightPixels(shown, 0, 0, kW / 2, 30, 0.85f),
              brightPixels(before, 0, 0, kW / 2, 30, 0.85f) + 50);
    display->setOverlay("");
    const Image gone = frame();
    EXPECT_EQ(brightPixels(gone, 0, 0, kW / 2, 30, 0.85f), brightPixels(before, 0, 0, kW / 2, 30, 0.85f));
}

TEST_F(RenderImage, LoadingScreenWithBarAndPercentage) {
    engine::GameObject* loading = world->scene().find("LoadingScreen");
    ASSERT_EQ(loading, nullptr) << "switched off until a load starts";
    loading = world->scene().findByFileId("loading");
    loading->setActive(true);
    auto* bar = world->scene().find("LoadingScreen/Bar")->getComponent<engine::ui::Slider>();
    auto* percent = world->scene().find("LoadingScreen/Percent")->getComponent<engine::ui::Text>();
    bar->setValue(0.5f);
    percent->text = "50%";
    const Image img = frame();
    // The bar: 200 x 12 centred 20 px below the middle; filled up to its middle.
    const int y = kH / 2 + 20;
    EXPECT_NEAR(luma(img.pixel(kW / 2 - 50, y)), 0.9f, 0.02f) << "filled part";
    EXPECT_NEAR(luma(img.pixel(kW / 2 + 50, y)), 0.2f, 0.02f) << "the rest";
    EXPECT_NEAR(luma(img.pixel(10, 10)), 0.f, 0.01f) << "the screen behind is covered";
    EXPECT_GT(brightPixels(img, kW / 2 - 100, kH / 2 - 40, 200, 40, 0.8f), 30) << "the percentage";
}

TEST_F(RenderImage, UiImagesShowTheirPicture) {
    engine::GameObject* pic = world->scene().findByFileId("picture");
    pic->setActive(true);
    Image img = frame();
    // An 80 x 40 picture in the middle: its left half green, its right half blue (images/halves.png).
    expectColorNear(img.pixel(kW / 2 - 20, kH / 2), Color{0, 1, 0, 1}, 2.f / 255, "left half");
    expectColorNear(img.pixel(kW / 2 + 20, kH / 2), Color{0, 0, 1, 1}, 2.f / 255, "right half");
    auto* image = pic->getComponent<engine::ui::Image>();
    image->setColor(Color{1, 1, 1, 0.5f});
    img = frame();
    EXPECT_NEAR(img.pixel(kW / 2 - 20, kH / 2).g, 0.5f + 0.5f * world->scene().settings().fogColor.g,
                3.f / 255)
        << "the colour's alpha fades the picture";
    image->sprite = "no_such_picture";
    image->setColor(Color{1, 0, 0, 1});
    img = frame();
    expectColorNear(img.pixel(kW / 2, kH / 2), Color{1, 0, 0, 1}, 2.f / 255,
                    "a missing picture draws the colour");
    EXPECT_TRUE(world->logged("no_such_picture"));
}

TEST_F(RenderImage, GuiDrawCommandsAreDrawn) {
    const Image before = frame();
    world->scene().createObject("gui").addComponent<GuiPanel>();
    const Image img = frame();
    const Color inside = img.pixel(24, 24);
    EXPECT_GT(inside.r, inside.g + 0.15f) << "the button, tinted by the GUI colour";
    EXPECT_EQ(redPixels(before, 20, 20, 100, 60), 0);
    EXPECT_GT(redPixels(img, 20, 20, 100, 60), 40) << "its label";
    EXPECT_EQ(img.pixel(200, 20).r, before.pixel(200, 20).r) << "nothing outside it";
}

TEST_F(RenderImage, OnScreenControlsShowPerScene) {
    const Image none = frame();
    world->scene().settings().controls = {"stick", "touchpad", "E", "Jump"};
    const Image shown = frame();
    // The stick sits in the lower-left corner, the action buttons in the lower-right: each changes most
    // of its corner (a dark backing under a pale ring, darker than a bright view, brighter than a black one;
    // 9 mm across at 160 dpi: large on this small screen).
    EXPECT_GT(changedShare(shown, none, 20, kH - 60, 30, 30), 0.5f);
    EXPECT_GT(changedShare(shown, none, kW - 52, kH - 52, 16, 16), 0.5f);
    // A cutscene switches the player off: the controls go with it.
    world->scene().find("Player")->setActive(false);
    const Image cutscene = frame();
    world->scene().settings().controls.clear();
    const Image bare = frame();
    EXPECT_EQ(cutscene.rgba, bare.rgba);
}

// On a pale view (thick pale fog fills the screen) a button still stands out: a dark rim and a dark
// outline round its white label keep both readable, where a white ring alone would vanish.
TEST_F(RenderImage, OnScreenControlsReadOnAPaleView) {
    auto& st = world->scene().settings();
    st.fog = true;
    st.fogColor = Color{0.85f, 0.84f, 0.86f, 1};
    st.fogDensity = 5;
    vignette().intensity = 0;
    const Image bare = frame();
    st.controls = {"E"};
    const Image shown = frame();
    // The first action button sits in the lower-right corner: a disc of radius 0.068 × height, its
    // centre 0.05 × height plus 1.2 radii in from the corner.
    const float r = 0.068f * kH, m = 0.05f * kH;
    const int cx = static_cast<int>(kW - m - r * 1.2f), cy = static_cast<int>(kH - m - r * 1.2f);
    const float bg = luma(bare.pixel(cx, cy));
    ASSERT_GT(bg, 0.75f) << "the view is pale";
    float darkest = 1, brightest = 0;
    for (int y = cy - int(r) - 2; y <= cy + int(r) + 2; ++y)
        for (int x = cx - int(r) - 2; x <= cx + int(r) + 2; ++x) {
            const float l = luma(shown.pixel(x, y));
            darkest = std::min(darkest, l);
            brightest = std::max(brightest, l);
        }
    EXPECT_LT(darkest, bg - 0.35f) << "a dark rim or outline sets the button off the pale view";
    EXPECT_GT(brightest, darkest + 0.5f) << "the label stands out of its backing";
}

// Controls for the left hand (the "leftHanded" setting): from the next frame the stick is drawn in the
// lower-right corner and the buttons in the lower-left, and a drag where the stick now is walks.
TEST_F(RenderImage, TheLeftHandSettingMirrorsTheControls) {
    const Image none = frame();
    world->scene().settings().controls = {"stick", "touchpad", "E", "Jump"};
    world->runtime().prefs().setInt("leftHanded", 1);
    const Image left = frame();
    EXPECT_GT(changedShare(left, none, kW - 50, kH - 60, 30, 30), 0.5f) << "the stick on the right";
    EXPECT_GT(changedShare(left, none, 36, kH - 52, 16, 16), 0.5f)
        << "a button on the left (9 mm across at 160 dpi)";
    const engine::Vec2 stick(kW - 37, 133);
    pushFinger(SDL_FINGERDOWN, 7, stick);
    pushFinger(SDL_FINGERMOTION, 7, stick + engine::Vec2(0, -15));
    frame();
    EXPECT_GT(world->input().getAxis("Vertical"), 0.f) << "the mirrored stick walks";
    pushFinger(SDL_FINGERUP, 7, stick);
    frame();
    world->runtime().prefs().setInt("leftHanded", 0);
    const Image right = frame();
    EXPECT_GT(changedShare(right, none, 20, kH - 60, 30, 30), 0.5f) << "back on the left";
}

TEST_F(RenderImage, ATouchOnAGuiButtonGoesToTheButtonNotTheStickOrTheLookPad) {
    world->scene().settings().controls = {"stick", "touchpad"};
    // The stick's centre on a 320 x 180 screen is near (37, 143); the look pad is the right 65 %.
    const engine::Vec2 stick(37, 133), pad(250, 60);
    struct Case {
        const char* what;
        engine::Vec2 at;
        bool gui;
    };
    const Case cases[] = {
        {"the stick alone", stick, false},
        {"a GUI button over the stick", stick, true},
        {"the look pad alone", pad, false},
        {"a GUI button over the look pad", pad, true},
    };
    SDL_FingerID id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::GameObject& o = world->scene().createObject("gui");
        auto& b = o.addComponent<GuiButton>();
        b.rect = c.gui ? engine::ui::Rect{c.at.x - 30, c.at.y - 25, 60, 50} : engine::ui::Rect{0, 0, 0, 0};
        frame();  // the button is painted, so the touch layer knows where it is
        pushFinger(SDL_FINGERDOWN, ++id, c.at);
        pushFinger(SDL_FINGERMOTION, id, c.at + engine::Vec2(15, -15));
        frame();
        auto& in = world->input();
        const bool moved = in.getAxis("Vertical") != 0.f || in.getTouchpad("Touchpad") != engine::Vec2(0);
        EXPECT_EQ(moved, !c.gui) << "the stick or the look pad reacted";
        EXPECT_EQ(b.clicks, c.gui ? 1 : 0);
        pushFinger(SDL_FINGERUP, id, c.at);
        frame();
        frame();
        world->scene().destroy(o);
    }
}

// The desktop keys of the README's table reach the input layer as the virtual buttons and hardware keys
// the game reads.
TEST_F(RenderImage, DesktopKeysHoldTheirVirtualButtonsAndKeys) {
    auto key = [](Uint32 type, SDL_Scancode sc) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = sc;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    };
    struct Case {
        SDL_Scancode sc;
        const char* button;  // nullptr: a hardware key only
        std::optional<engine::Key> hardware;
    };
    const Case cases[] = {
        {SDL_SCANCODE_E, "E", engine::Key::E},
        {SDL_SCANCODE_Q, "EE", std::nullopt},
        {SDL_SCANCODE_SPACE, "Jump", engine::Key::Space},
        {SDL_SCANCODE_R, "R", std::nullopt},
        {SDL_SCANCODE_I, "item", std::nullopt},
        {SDL_SCANCODE_M, "Menu", std::nullopt},
        {SDL_SCANCODE_P, "PlayPause", std::nullopt},
        {SDL_SCANCODE_Z, "left", std::nullopt},
        {SDL_SCANCODE_C, "right", std::nullopt},
        {SDL_SCANCODE_X, "X", std::nullopt},
        {SDL_SCANCODE_RETURN, "watch", std::nullopt},
        {SDL_SCANCODE_BACKSPACE, "exit", std::nullopt},
        {SDL_SCANCODE_F, nullptr, engine::Key::F},
        {SDL_SCANCODE_ESCAPE, nullptr, engine::Key::Escape},
    };
    auto& in = world->input();
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.sc));
        key(SDL_KEYDOWN, c.sc);
        frame();
        EXPECT_TRUE(!c.button || in.getButton(c.button));
        EXPECT_TRUE(!c.hardware || in.getKey(*c.hardware));
        key(SDL_KEYUP, c.sc);
        frame();
        EXPECT_FALSE(c.button && in.getButton(c.button));
        EXPECT_FALSE(c.hardware && in.getKey(*c.hardware));
    }
    // W/A/S/D and the arrows walk.
    const std::pair<SDL_Scancode, engine::Vec2> walks[] = {
        {SDL_SCANCODE_W, {0, 1}},  {SDL_SCANCODE_UP, {0, 1}},    {SDL_SCANCODE_S, {0, -1}},
        {SDL_SCANCODE_A, {-1, 0}}, {SDL_SCANCODE_RIGHT, {1, 0}},
    };
    for (const auto& [sc, axes] : walks) {
        SCOPED_TRACE(SDL_GetScancodeName(sc));
        key(SDL_KEYDOWN, sc);
        frame();
        EXPECT_EQ(in.getAxis("Horizontal"), axes.x);
        EXPECT_EQ(in.getAxis("Vertical"), axes.y);
        key(SDL_KEYUP, sc);
        frame();
        EXPECT_EQ(in.getAxis("Vertical"), 0.f);
        EXPECT_EQ(in.getAxis("Horizontal"), 0.f);
    }
}

}  // namespace
