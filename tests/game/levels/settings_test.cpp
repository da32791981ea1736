// The player's settings panel, from the title and from every pause menu: each change applies from the
// next frame and is there when the game is started again (a second runtime on the same preferences
// folder); a bad saved value goes back to its default with a logged error; the panel fits every screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "engine/audio/audio_mixer.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/prefs/settings.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/components.h"
#include "engine/ui/ui.h"
#include "levels_fixture.h"

namespace {

using levels_fixture::Lines;

// One run of the game on `folder`, with its trace kept in `trace`.
struct GameRun {
    GameRun(const std::string& folder, const std::string& trace) {
        engine::RuntimeOptions o = levels_fixture::gameOptions(folder);
        o.tracePath = trace;
        rt = std::make_unique<engine::Runtime>(o);
    }
    std::unique_ptr<engine::Runtime> rt;
    engine::Engine& engine() { return rt->engine(); }
    engine::Scene& scene() { return *rt->engine().activeScene(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt->frame(1.f / 60.f);
    }
    engine::GameObject& byId(const std::string& id) {
        engine::GameObject* o = scene().findByFileId(id);
        if (!o) throw std::runtime_error("no object " + id);
        return *o;
    }
    engine::ui::Slider& slider(const std::string& id) { return *byId(id).getComponent<engine::ui::Slider>(); }
    std::string text(const std::string& id) { return byId(id).getComponent<engine::ui::Text>()->text; }
    void click(const std::string& id) {
        engine().input().click(id);
        frames(2);
    }
    // The largest text on screen, in pixels.
    float largestText() {
        float m = 0;
        for (const engine::ui::DrawCommand& d : engine().service<engine::ui::Ui>()->drawList())
            for (const engine::ui::TextRun& r : d.runs) m = std::max(m, r.size);
        return m;
    }
};

Lines readLines(const std::string& path) {
    std::ifstream in(path);
    Lines lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

engine::AudioMixer& gameMixer() {
    engine::AudioMixer* m = engine::AudioMixerRef("GameMixer").get();
    if (!m) throw std::runtime_error("no GameMixer");
    return *m;
}

float yawOf(engine::GameObject& o) {
    return o.transform().eulerAngles().y;
}

// Changed on the title's panel: the volumes reach the mixer, the look drag and the text size change from
// the next frame, the switches read their new state. Started again at a level, all of it is there before
// the panel is opened, the player turns twice as far for the same drag and looks down when dragging up,
// and the pause menu's panel shows the saved values.
TEST(SettingsPanel, AChangeAppliesAtOnceAndIsThereAfterARestartOfTheGame) {
    testing_support::TempDir dir;
    {
        GameRun run(dir.path(), dir.path() + "/t1.jsonl");
        ASSERT_TRUE(run.rt->start("MainTitle_Hospital"));
        run.frames(2);
        EXPECT_FALSE(run.byId("settingsBody").activeInHierarchy()) << "hidden until Settings is pressed";
        const float textBefore = run.largestText();
        const float musicBefore = *gameMixer().getFloat("MusicVolume");
        run.click("titleSettings");
        ASSERT_TRUE(run.byId("settingsBody").activeInHierarchy());
        EXPECT_EQ(*gameMixer().getFloat("MusicVolume"), musicBefore) << "opening the panel changes nothing";
        EXPECT_EQ(run.text("settingsHandState"), "Right hand");
        EXPECT_EQ(run.text("settingsPostEffectsState"), "On");

        run.slider("settingsMusic").setValue(-30.f);
        run.slider("settingsEffects").setValue(-12.f);
        run.slider("settingsLook").setValue(2.f);
        run.slider("settingsCaptionSize").setValue(1.25f);
        run.slider("settingsBrightness").setValue(1.4f);
        run.click("settingsLookInvert");
        run.click("settingsPostEffects");
        run.click("settingsHand");
        EXPECT_EQ(*gameMixer().getFloat("MusicVolume"), -30.f);
        EXPECT_EQ(*gameMixer().getFloat("SoundEffectVolume"), -12.f);
        EXPECT_EQ(*gameMixer().getFloat("MasterVolume"), 0.f)
            << "the master volume is the pause menu's alone";
        EXPECT_EQ(run.engine().input().lookScale(), engine::Vec2(2.f, -2.f));
        EXPECT_NEAR(run.largestText(), textBefore * 1.25f, 0.01f);
        EXPECT_EQ(run.text("settingsLookInvertState"), "On");
        EXPECT_EQ(run.text("settingsPostEffectsState"), "Off");
        EXPECT_EQ(run.text("settingsHandState"), "Left hand");
        const engine::PlayerSettings s = engine::readSettings(run.rt->prefs());
        EXPECT_EQ(s.brightness, 1.4f);
        EXPECT_FALSE(s.postEffects);
        EXPECT_TRUE(s.leftHanded);
        run.click("settingsBack");
        EXPECT_FALSE(run.byId("settingsBody").activeInHierarchy());
    }
    EXPECT_EQ(levels_fixture::errorLines(readLines(dir.path() + "/t1.jsonl")), Lines{});

    // The game started again, at a level.
    GameRun run(dir.path(), dir.path() + "/t2.jsonl");
    ASSERT_TRUE(run.rt->start("Floor4_New"));
    run.frames(2);
    EXPECT_EQ(*gameMixer().getFloat("MusicVolume"), -30.f);
    EXPECT_EQ(*gameMixer().getFloat("SoundEffectVolume"), -12.f);
    EXPECT_EQ(run.engine().input().lookScale(), engine::Vec2(2.f, -2.f));
    EXPECT_FLOAT_EQ(run.engine().service<engine::ui::Ui>()->textScale(), 1.25f);
    engine::GameObject& player = run.byId("player");
    engine::GameObject& cam = run.byId("cam");
    const float yaw = yawOf(player);
    run.engine().input().addTouchpad("Touchpad", engine::Vec2(1.f, 0.f));
    run.frames(1);
    EXPECT_NEAR(yawOf(player) - yaw, 24.f, 0.01f) << "one unit of drag turns 12 degrees, twice that now";
    run.engine().input().addTouchpad("Touchpad", engine::Vec2(0.f, 1.f));
    run.frames(1);
    EXPECT_NEAR(cam.transform().localEulerAngles().x, 24.f, 0.01f) << "dragging up looks down";

    run.engine().input().tapButton("Menu");
    run.frames(2);
    run.click("pauseSettings");
    ASSERT_TRUE(run.byId("settingsBody").activeInHierarchy());
    EXPECT_EQ(run.slider("settingsMusic").value(), -30.f);
    EXPECT_EQ(run.slider("settingsEffects").value(), -12.f);
    EXPECT_EQ(run.slider("settingsLook").value(), 2.f);
    EXPECT_EQ(run.slider("settingsCaptionSize").value(), 1.25f);
    EXPECT_FLOAT_EQ(run.slider("settingsBrightness").value(), 1.4f);
    EXPECT_EQ(run.text("settingsLookInvertState"), "On");
    EXPECT_EQ(run.text("settingsPostEffectsState"), "Off");
    EXPECT_EQ(run.text("settingsHandState"), "Left hand");
    // Changed while paused, it applies at once there too.
    run.slider("settingsLook").setValue(0.5f);
    run.click("settingsLookInvert");
    EXPECT_EQ(run.engine().input().lookScale(), engine::Vec2(0.5f, 0.5f));
    run.rt.reset();
    EXPECT_EQ(levels_fixture::errorLines(readLines(dir.path() + "/t2.jsonl")), Lines{});
}

// A preferences file with bad settings in it (edited by hand, or written by another version): each bad
// one is logged by its key and goes back to its default, the good ones apply, and the next start is quiet.
TEST(SettingsPanel, ABadSavedSettingFallsBackToItsDefaultWithALoggedError) {
    testing_support::TempDir dir;
    {
        std::ofstream out(dir.path() + "/prefs.json");
        out << R"({"values": {"lookSensitivity": {"t": "float", "v": 40}, "leftHanded": {"t": "int", "v": 3},
                  "brightness": {"t": "string", "v": "bright"}, "captionSize": {"t": "float", "v": -1},
                  "musicVolume": {"t": "float", "v": -20}}})";
    }
    {
        GameRun run(dir.path(), dir.path() + "/t1.jsonl");
        ASSERT_TRUE(run.rt->start("MainTitle_Hospital"));
        run.frames(2);
        EXPECT_EQ(run.engine().input().lookScale(), engine::Vec2(1.f, 1.f));
        EXPECT_EQ(run.engine().service<engine::ui::Ui>()->textScale(), 1.f);
        EXPECT_EQ(*gameMixer().getFloat("MusicVolume"), -20.f) << "the good value applies";
        EXPECT_EQ(engine::readSettings(run.rt->prefs()), (engine::PlayerSettings{.musicVolume = -20.f}));
        run.click("titleSettings");
        EXPECT_EQ(run.slider("settingsLook").value(), 1.f);
        EXPECT_EQ(run.text("settingsHandState"), "Right hand");
    }
    const Lines errors = levels_fixture::errorLines(readLines(dir.path() + "/t1.jsonl"));
    ASSERT_EQ(errors.size(), 4u);
    for (const char* key : {"lookSensitivity", "leftHanded", "brightness", "captionSize"})
        EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                                [&](const std::string& l) { return l.find(key) != std::string::npos; }),
                  1)
            << key;
    GameRun again(dir.path(), dir.path() + "/t2.jsonl");
    ASSERT_TRUE(again.rt->start("MainTitle_Hospital"));
    again.frames(2);
    again.rt.reset();
    EXPECT_EQ(levels_fixture::errorLines(readLines(dir.path() + "/t2.jsonl")), Lines{});
}

struct Item {
    std::string name;
    engine::ui::Rect r;
};

bool under(const engine::GameObject& o, const std::function<bool(const engine::GameObject&)>& pred) {
    for (const engine::Transform* t = o.transform().parent(); t; t = t->parent())
        if (pred(t->gameObject())) return true;
    return false;
}

// The texts and controls shown under `root`: sliders, buttons, and texts but those inside their own
// button (a button's label, a switch's state).
std::vector<Item> layoutItems(GameRun& run, const engine::GameObject& root) {
    const engine::ui::Ui& ui = *run.engine().service<engine::ui::Ui>();
    std::vector<Item> items;
    for (const engine::ui::Ui::Element& e : ui.elements()) {
        const engine::GameObject& o = *e.object;
        if (!under(o, [&](const engine::GameObject& p) { return &p == &root; })) continue;
        const bool control = o.getComponent<engine::ui::Slider>() || o.getComponent<engine::ui::Button>();
        const bool inButton = under(o, [&](const engine::GameObject& p) {
            const auto r = ui.screenRect(p);
            const float k = 0.5f;  // rounding of the layout, in pixels
            return p.getComponent<engine::ui::Button>() && r && r->x - k <= e.rect.x &&
                   r->y - k <= e.rect.y && e.rect.x + e.rect.w <= r->x + r->w + k &&
                   e.rect.y + e.rect.h <= r->y + r->h + k;
        });
        if (control || (o.getComponent<engine::ui::Text>() && !inButton)) items.push_back({o.name(), e.rect});
    }
    return items;
}

void expectInsideAndApart(const std::vector<Item>& items, int w, int h) {
    for (const Item& i : items) {
        EXPECT_GE(i.r.x, 0.f) << i.name;
        EXPECT_GE(i.r.y, 0.f) << i.name;
        EXPECT_LE(i.r.x + i.r.w, float(w)) << i.name;
        EXPECT_LE(i.r.y + i.r.h, float(h)) << i.name;
    }
    for (std::size_t a = 0; a < items.size(); ++a)
        for (std::size_t b = a + 1; b < items.size(); ++b) {
            const engine::ui::Rect &p = items[a].r, &q = items[b].r;
            const bool overlap = p.x < q.x + q.w && q.x < p.x + p.w && p.y < q.y + q.h && q.y < p.y + p.h;
            EXPECT_FALSE(overlap) << items[a].name << " and " << items[b].name;
        }
}

// The title's menu and a pause menu with their settings button, and the open panel over each, at each
// screen shape: every text and control inside the screen and none over another.
TEST(SettingsPanel, FitsEveryScreenShapeWithNothingOverlapping) {
    const struct {
        int w, h;
    } screens[] = {{1280, 720}, {1560, 720}, {2400, 1080}, {1024, 768}, {2048, 1536}};
    const struct {
        const char* scene;
        const char* menu;
        const char* button;
    } menus[] = {{"MainTitle_Hospital", "canvas", "titleSettings"},
                 {"Floor4_New", "pauseUI", "pauseSettings"}};
    for (const auto& m : menus) {
        testing_support::TempDir dir;
        GameRun run(dir.path(), "");
        ASSERT_TRUE(run.rt->start(m.scene));
        run.frames(2);
        if (std::string(m.menu) == "pauseUI") {
            run.engine().input().tapButton("Menu");
            run.frames(2);
        }
        engine::GameObject& menu = run.byId(m.menu);
        engine::GameObject& body = run.byId("settingsBody");
        for (bool open : {false, true}) {
            if (open) run.click(m.button);
            ASSERT_EQ(body.activeInHierarchy(), open);
            for (const auto& sc : screens) {
                SCOPED_TRACE(std::string(m.scene) + (open ? " panel " : " menu ") + std::to_string(sc.w) +
                             "x" + std::to_string(sc.h));
                run.engine().setScreenSize(sc.w, sc.h);
                run.frames(1);
                const std::vector<Item> items = layoutItems(run, open ? body : menu);
                if (open) {
                    EXPECT_EQ(items.size(), 18u) << "the title, eight labels and controls, and Back";
                } else {
                    EXPECT_GE(items.size(), 12u)
                        << "the menu's buttons, its settings button, the volume sliders";
                }
                expectInsideAndApart(items, sc.w, sc.h);
            }
        }
    }
}

}  // namespace
