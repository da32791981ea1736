// The keypad lock driven through the zone, "E" and clicks on its GUI keys (by label, as an input script
// clicks them, by pointer on a 1920 x 1080 screen, and by a finger on every phone and tablet shape, at the
// skin's text size and the largest the player can choose).
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/prefs/settings.h"
#include "engine/ui/gui.h"
#include "game/world/password_lock.h"
#include "world_fixture.h"

namespace world_test {
namespace {

struct Keypad : WorldScene {
    game::passwordLock* lock = nullptr;
    GameObject* cube = nullptr;
    engine::Animation* gate = nullptr;
    engine::ui::Gui* gui = nullptr;

    void SetUp() override {
        WorldScene::SetUp();
        world.engine().setScreenSize(1920, 1080);
        gui = world.engine().service<engine::ui::Gui>();
        ASSERT_NE(gui, nullptr);
        gate = &clips("gate", {"passwordGate"});
        gate->gameObject().setTag("a6");
        cube = &obj("cube", false);
        lock = &zone<game::passwordLock>("lock");
        lock->cube = cube;
        lock->curPassword = "472";
        world.frames(1);
    }
    /// Labels of the keys drawn in the last GUI pass, in drawing order.
    std::vector<std::string> keysShown() const {
        std::vector<std::string> out;
        for (const auto& c : gui->drawList())
            if (c.kind == engine::ui::DrawCommand::Kind::Text)
                for (const auto& r : c.runs) out.push_back(r.text);
        return out;
    }
    void type(const std::string& keys) {
        for (char k : keys) {
            world.input().click(std::string(1, k));
            world.frames(1);
        }
    }
    void click(const char* label) {
        world.input().click(label);
        world.frames(1);
    }
};

const std::vector<std::string> kAllKeys = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "clear"};

TEST_F(Keypad, StartsClosedWithTheCubeShownAndNothingDrawn) {
    EXPECT_TRUE(cube->activeSelf());
    EXPECT_EQ(lock->a5, &gate->gameObject());
    EXPECT_TRUE(keysShown().empty());
    tap("E");  // outside the zone
    EXPECT_FALSE(lock->keypadScreen);
    EXPECT_TRUE(keysShown().empty());
}

TEST_F(Keypad, EInTheZoneTogglesTheKeypad) {
    enter(*lock);
    tap("E");
    EXPECT_TRUE(lock->keypadScreen);
    EXPECT_EQ(keysShown(), kAllKeys);
    tap("E");
    EXPECT_FALSE(lock->keypadScreen);
    EXPECT_TRUE(keysShown().empty());
}

TEST_F(Keypad, TheCodeOpensTheGateOnTheNextFrameAndTheKeypadGoesForGood) {
    enter(*lock);
    tap("E");
    type("47");
    EXPECT_EQ(lock->input, "47");
    world.input().click("2");
    world.frames(1);  // the click lands in this frame's GUI pass
    EXPECT_FALSE(lock->doorOpen);
    EXPECT_FALSE(keysShown().empty());
    world.frames(1);
    EXPECT_TRUE(lock->doorOpen);
    EXPECT_FALSE(cube->activeSelf());
    EXPECT_TRUE(gate->isPlaying("passwordGate"));
    EXPECT_TRUE(keysShown().empty()) << "not drawn from that pass on";

    // Open for good: E does nothing and nothing is drawn; the opening ran once.
    cube->setActive(true);
    tap("E");
    tap("E");
    EXPECT_TRUE(keysShown().empty());
    EXPECT_TRUE(cube->activeSelf());
    EXPECT_EQ(clipPlays("gate", "passwordGate"), 1);
}

struct TypingCase {
    const char* name;
    std::vector<std::string> clicks;
    bool opens;
};

TEST_F(Keypad, WrongDigitsAreNeverRejectedOnlyClearedAway) {
    const std::vector<TypingCase> cases = {
        {"a wrong digit first", {"9", "4", "7", "2"}, false},
        {"the code twice", {"4", "7", "2", "4", "7", "2"}, true},  // opens at the first "2"
        {"clear then the code", {"9", "clear", "4", "7", "2"}, true},
        {"a prefix", {"4", "7"}, false},
    };
    for (const TypingCase& c : cases) {
        SCOPED_TRACE(c.name);
        lock->input.clear();
        enter(*lock);
        for (int i = 0; i < 2 && !lock->keypadScreen; ++i) tap("E");  // the toggle survives leaving
        ASSERT_TRUE(lock->keypadScreen);
        for (const std::string& k : c.clicks) click(k.c_str());
        world.frames(1);
        EXPECT_EQ(lock->doorOpen, c.opens) << lock->input;
        if (lock->doorOpen) return;  // the remaining rows need a closed lock
        leave();
        EXPECT_EQ(lock->input, "") << "leaving clears the typed digits";
    }
}

TEST_F(Keypad, ComingBackTheFirstEKeepsTheKeypadHidden) {
    enter(*lock);
    tap("E");
    type("4");
    leave();
    EXPECT_FALSE(lock->keypadScreen);
    EXPECT_EQ(lock->input, "");
    EXPECT_TRUE(lock->c) << "the toggle is remembered";
    enter(*lock);
    tap("E");
    EXPECT_FALSE(lock->keypadScreen);
    tap("E");
    EXPECT_TRUE(lock->keypadScreen);
}

TEST_F(Keypad, TheVirtualCanvasIsStretchedToTheScreenEachKeyAGapInsideItsPlace) {
    enter(*lock);
    tap("E");
    const float sx = 1920.f / 1960.f;
    const float inset = 1.25f * 160 / 25.4f;  // half the 2.5 mm gap, at 160 dpi
    const auto& list = gui->drawList();
    ASSERT_FALSE(list.empty());
    const auto& first = list.front();
    EXPECT_NEAR(first.rect.x, 700 * sx + inset, 1e-3);
    EXPECT_NEAR(first.rect.w, 200 * sx - 2 * inset, 1e-3);
    EXPECT_NEAR(first.rect.y, 140 + inset, 1e-3);
    EXPECT_NEAR(first.rect.h, 200 - 2 * inset, 1e-3);

    // A touch just inside the 4 key's left edge (GUI 700 = screen 685.7, the key 7.9 px in) types 4; in
    // the gap before it, nothing.
    auto touch = [&](engine::Vec2 p) {
        world.input().setMousePosition(p);
        world.input().setMouseButton(0, true);
        world.frames(1);
        world.input().setMouseButton(0, false);
        world.frames(1);
    };
    touch({692, 400});
    EXPECT_EQ(lock->input, "");
    touch({695, 400});
    EXPECT_EQ(lock->input, "4");
    touch({1267, 900});  // clear reaches GUI x 1300 = screen 1273.5, less the gap: 1265.6
    EXPECT_EQ(lock->input, "4");
    touch({1264, 900});
    EXPECT_EQ(lock->input, "");
}

// The keys as drawn in the last repaint: each label's text command follows its key's rectangle.
std::vector<std::pair<std::string, engine::ui::Rect>> drawnKeys(const engine::ui::Gui& gui) {
    std::vector<std::pair<std::string, engine::ui::Rect>> out;
    const auto& list = gui.drawList();
    for (std::size_t i = 1; i < list.size(); ++i)
        if (list[i].kind == engine::ui::DrawCommand::Kind::Text && !list[i].runs.empty())
            out.emplace_back(list[i].runs.front().text, list[i - 1].rect);
    return out;
}

TEST_F(Keypad, OnEveryPhoneAndTabletAFingerOnAKeyTypesItsDigitAndOneInTheGapNothing) {
    struct Shape {
        const char* name;
        int w, h;
        float dpi;
        engine::ScreenSafeArea safe;
    };
    const Shape shapes[] = {
        {"1280x720 phone", 1280, 720, 312, {0, 0, 1280, 720, 312}},
        {"1560x720 phone", 1560, 720, 282, {0, 0, 1560, 720, 282}},
        {"2400x1080 phone with a notch", 2400, 1080, 405, {110, 0, 2290, 1080, 405}},
        {"1024x768 tablet", 1024, 768, 132, {0, 0, 1024, 768, 132}},
        {"2048x1536 tablet", 2048, 1536, 264, {0, 0, 2048, 1536, 264}},
    };
    using P = engine::Touch::Phase;
    auto finger = [&](engine::Vec2 p) {
        world.input().setTouches({{1, p, {0, 0}, P::Began}});
        world.frames(1);
        world.input().setTouches({{1, p, {0, 0}, P::Ended}});
        world.frames(1);
        world.input().setTouches({});
        world.frames(1);
    };
    enter(*lock);
    tap("E");
    // At the skin's text size and at the largest caption size a player can choose: the labels are as
    // much larger, and the keys drawn are the keys pressed.
    std::vector<float> defaultPx;
    for (float size : {1.f, engine::settingInfo("captionSize")->max})
        for (std::size_t shape = 0; shape < std::size(shapes); ++shape) {
            const Shape& s = shapes[shape];
            SCOPED_TRACE(std::string(s.name) + " at text size " + std::to_string(size));
            engine::writeSetting(world.runtime().prefs(), "captionSize", size);
            world.engine().setScreenSize(s.w, s.h);
            world.engine().setSafeArea(s.safe);
            world.frames(1);
            const float mm = s.dpi / 25.4f;
            const auto keys = drawnKeys(*gui);
            ASSERT_EQ(keys.size(), kAllKeys.size());
            const auto& laidTexts = gui->laidOut().texts;
            ASSERT_EQ(laidTexts.size(), kAllKeys.size());
            if (size == 1.f)
                defaultPx.push_back(laidTexts[0].px);
            else
                EXPECT_NEAR(laidTexts[0].px, defaultPx[shape] * size, 1e-3) << "the 1 key's label";
            for (const auto& t : laidTexts) {
                const engine::ui::Rect& key = gui->laidOut().controls.at(std::size_t(t.button)).rect;
                EXPECT_GE(t.box.y, key.y - 1e-3) << t.words << " inside its key";
                EXPECT_LE(t.box.y + t.box.h, key.y + key.h + 1e-3) << t.words << " inside its key";
            }
            for (const auto& [label, r] : keys) {
                SCOPED_TRACE(label);
                EXPECT_GE(std::min(r.w, r.h), 9 * mm) << "a key a finger can take";
                finger({r.x + r.w * 0.5f, r.y + r.h * 0.5f});
                if (label == "clear")
                    EXPECT_EQ(lock->input, "");
                else
                    EXPECT_EQ(lock->input, label) << "typed by a finger on its middle";
                finger({r.x + 2, r.y + r.h - 2});  // near its corner
                EXPECT_EQ(lock->input, label == "clear" ? "" : label + label);
                lock->input.clear();
            }
            // Between 1 and 2, and between 1 and 4: the gap is no key's.
            const engine::ui::Rect one = keys[0].second, two = keys[1].second, four = keys[3].second;
            EXPECT_GE(two.x - (one.x + one.w), 2 * mm);
            EXPECT_GE(four.y - (one.y + one.h), 2 * mm);
            finger({(one.x + one.w + two.x) * 0.5f, one.y + one.h * 0.5f});
            finger({one.x + one.w * 0.5f, (one.y + one.h + four.y) * 0.5f});
            EXPECT_EQ(lock->input, "");
        }
    engine::writeSetting(world.runtime().prefs(), "captionSize", 1.f);
    // The small dense phone draws the keypad larger than its stretch (130.6 px, 10.6 mm, a step): 12 mm.
    world.engine().setScreenSize(1280, 720);
    world.engine().setSafeArea({0, 0, 1280, 720, 312});
    world.frames(1);
    const auto keys = drawnKeys(*gui);
    ASSERT_EQ(keys.size(), kAllKeys.size());
    EXPECT_NEAR(keys[1].second.x - keys[0].second.x, 12 * 312 / 25.4f, 0.5f);
}

TEST_F(Keypad, WithoutAGateTaggedA6TheCodeOpensButNothingAnimates) {
    gate->gameObject().setTag("Untagged");
    GameObject& cube2 = obj("cube2");
    auto& other = zone<game::passwordLock>("lock2", {10, 1, 0});
    other.cube = &cube2;
    other.curPassword = "11";
    world.frames(1);
    EXPECT_EQ(other.a5, nullptr);
    enter(other);
    tap("E");
    type("11");
    world.frames(2);
    EXPECT_TRUE(other.doorOpen);
    EXPECT_FALSE(cube2.activeSelf());
    EXPECT_TRUE(other.openingPending()) << "the gate step failed";
    EXPECT_GT(world.errors(), 0);
    EXPECT_FALSE(gate->isPlaying());
}

}  // namespace
}  // namespace world_test
