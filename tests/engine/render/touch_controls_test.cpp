// The on-screen touch controls feed the input layer: the stick drives the axes, the look pad the
// "Touchpad" drag, buttons hold virtual buttons or hardware keys; fingers they take are theirs alone.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "touch_controls.h"

namespace {

using engine::Input;
using engine::Key;
using engine::Vec2;
using engine::render::detail::TouchControls;
using engine::render::detail::Under;

constexpr int kW = 1280, kH = 720;

struct Rig {
    TouchControls tc;
    Input in;
    explicit Rig(std::vector<std::string> names) { tc.layout(names, kW, kH); }
    void frame(Vec2 keys = Vec2(0)) {
        tc.apply(in, keys, kH);
        in.latch();
    }
    const TouchControls::Button& button(const std::string& n) {
        for (auto& b : tc.buttons())
            if (b.name == n) return b;
        throw std::runtime_error("no button " + n);
    }
};

TEST(TouchControls, StickDrivesTheAxesWithTheKeyboardAdded) {
    struct Case {
        const char* name;
        Vec2 offset;  // finger offset from the stick centre, in stick radii (screen y down)
        Vec2 keys;
        float h, v;
    };
    const Case cases[] = {
        {"pushed up", {0, -1}, {0, 0}, 0, 1},        {"pushed right past the edge", {1.3f, 0}, {0, 0}, 1, 0},
        {"half left", {-0.5f, 0}, {0, 0}, -0.5f, 0}, {"inside the dead zone", {0.05f, 0.05f}, {0, 0}, 0, 0},
        {"keyboard alone", {0, 0}, {1, -1}, 1, -1},  {"stick and keys clamp to 1", {0, -1}, {0, 1}, 0, 1},
    };
    for (const Case& c : cases) {
        Rig r({"stick"});
        const Vec2 p = r.tc.stickCentre() + c.offset * r.tc.stickRadius();
        if (c.offset != Vec2(0)) {
            EXPECT_TRUE(r.tc.pointerDown(3, p, Under::Nothing)) << c.name;
        }
        r.frame(c.keys);
        EXPECT_NEAR(r.in.getAxis("Horizontal"), c.h, 1e-4) << c.name;
        EXPECT_NEAR(r.in.getAxis("Vertical"), c.v, 1e-4) << c.name;
        r.tc.pointerUp(3);
        r.frame();
        EXPECT_EQ(r.in.getAxis("Vertical"), 0.f) << c.name << ": released";
    }
}

TEST(TouchControls, ButtonsHoldVirtualButtonsAndKeys) {
    Rig r({"E", "Jump", "key:Space", "key:F", "Menu"});
    EXPECT_TRUE(r.tc.pointerDown(0, r.button("E").centre, Under::Nothing));
    EXPECT_TRUE(r.tc.pointerDown(1, r.button("key:Space").centre, Under::Nothing));
    r.frame();
    EXPECT_TRUE(r.in.getButtonDown("E"));
    EXPECT_TRUE(r.in.getKeyDown(Key::Space));
    EXPECT_FALSE(r.in.getButton("Jump"));
    r.frame();
    EXPECT_TRUE(r.in.getButton("E")) << "held while the finger stays";
    EXPECT_FALSE(r.in.getButtonDown("E"));
    EXPECT_TRUE(r.tc.pointerUp(0));
    r.frame();
    EXPECT_TRUE(r.in.getButtonUp("E"));
    EXPECT_TRUE(r.in.getKey(Key::Space));
    // A scene without that button lets go of it.
    r.tc.layout({"E"}, kW, kH);
    r.frame();
    EXPECT_TRUE(r.in.getKeyUp(Key::Space));
    // Buttons are large and do not overlap.
    Rig all({"E", "EE", "Jump", "R", "item", "Menu", "PlayPause", "right", "left", "X", "key:E", "key:Space",
             "key:F"});
    const auto& bs = all.tc.buttons();
    ASSERT_EQ(bs.size(), 13u);
    for (std::size_t i = 0; i < bs.size(); ++i) {
        EXPECT_GE(bs[i].radius * 2, 0.09f * kH) << bs[i].name;
        EXPECT_GE(bs[i].centre.x - bs[i].radius, 0) << bs[i].name;
        EXPECT_LE(bs[i].centre.y + bs[i].radius, kH) << bs[i].name;
        for (std::size_t j = i + 1; j < bs.size(); ++j)
            EXPECT_GT(glm::length(bs[i].centre - bs[j].centre), bs[i].radius + bs[j].radius)
                << bs[i].name << " and " << bs[j].name;
    }
}

// The one action button sends what the newest offer names, fixed from the finger going down to its
// lifting, and shows the offer's label; with no offer it is the virtual button "E".
TEST(TouchControls, TheActionButtonSendsTheNewestOffer) {
    Rig r({"stick", "action"});
    const int door = 0, stairs = 0;  // two owners of offers
    auto tap = [&] {
        EXPECT_TRUE(r.tc.pointerDown(4, r.button("action").centre, Under::Nothing));
        r.frame();
    };
    auto lift = [&] {
        r.tc.pointerUp(4);
        r.frame();
    };
    r.frame();
    EXPECT_EQ(r.button("action").label, "Use");
    tap();
    EXPECT_TRUE(r.in.getButtonDown("E")) << "no offer: the virtual button E";
    lift();
    EXPECT_TRUE(r.in.getButtonUp("E"));

    r.in.actionOffers().offer(&door, {"EE", Key::Unknown, true, "Open"});
    r.in.actionOffers().offer(&stairs, {"", Key::E, false, "Go down"});
    r.frame();
    EXPECT_EQ(r.button("action").label, "Go down") << "the newest offer";
    tap();
    EXPECT_TRUE(r.in.getKeyDown(Key::E));
    EXPECT_FALSE(r.in.getButton("E"));
    EXPECT_FALSE(r.in.getButton("EE"));
    // The stairs withdraw while the finger is still down: it keeps holding key E until it lifts.
    r.in.actionOffers().withdraw(&stairs);
    r.frame();
    EXPECT_TRUE(r.in.getKey(Key::E));
    EXPECT_EQ(r.button("action").label, "Go down");
    lift();
    EXPECT_TRUE(r.in.getKeyUp(Key::E));
    EXPECT_EQ(r.button("action").label, "Open");
    tap();
    r.frame();
    EXPECT_TRUE(r.in.getButton("EE")) << "held for as long as the finger stays";
    r.tc.layout({"stick"}, kW, kH);
    r.frame();
    EXPECT_FALSE(r.in.getButton("EE")) << "an action button that leaves the layout lets go";
    EXPECT_EQ((engine::ActionBinding{"", Key::Space, false, ""}).controlName(), "key:Space");
}

// A carried prop's throw and drop read mouse buttons: offered to the action button and to the second
// action button, which is shown and touchable only while something offers it, they send those mouse
// buttons and nothing else; each offer slot has its own newest offer.
TEST(TouchControls, TheSecondActionButtonShowsWhileOfferedAndTheButtonsSendMouseButtons) {
    Rig r({"stick", "action", "action2"});
    const int bottle = 0, door = 0;
    auto& offers = r.in.actionOffers();
    r.frame();
    const Vec2 second = r.button("action2").centre;
    EXPECT_FALSE(r.button("action2").shown) << "nothing offers a second action";
    EXPECT_FALSE(r.tc.pointerDown(5, second, Under::Nothing)) << "a hidden button takes no press";
    r.tc.pointerUp(5);

    offers.offer(&door, {"", Key::E, false, "Open"});
    offers.offer(&bottle, {"", Key::Unknown, false, "Throw", 0});
    offers.offer(&bottle, {"", Key::Unknown, false, "Drop", 1}, engine::ActionSlot::Second);
    r.frame();
    EXPECT_EQ(r.button("action").label, "Throw");
    EXPECT_TRUE(r.button("action2").shown);
    EXPECT_EQ(r.button("action2").label, "Drop");
    EXPECT_EQ(offers.current(engine::ActionSlot::Main)->controlName(), "mouse:0");

    struct Press {
        const char* button;
        int mouse;  // the mouse button it sends
    };
    for (const Press p : {Press{"action", 0}, Press{"action2", 1}}) {
        SCOPED_TRACE(p.button);
        EXPECT_TRUE(r.tc.pointerDown(4, r.button(p.button).centre, Under::Nothing));
        r.frame();
        EXPECT_TRUE(r.in.getMouseButtonDown(p.mouse));
        EXPECT_FALSE(r.in.getMouseButton(1 - p.mouse));
        EXPECT_FALSE(r.in.getKey(Key::E)) << "the door's key E is an older offer";
        EXPECT_FALSE(r.in.getButton("E"));
        r.tc.pointerUp(4);
        r.frame();
        EXPECT_TRUE(r.in.getMouseButtonUp(p.mouse));
    }

    // The drop withdrawn while a finger holds the second button: it holds mouse button 1 and stays
    // shown until the finger lifts, then hides; the action button goes back to the door.
    EXPECT_TRUE(r.tc.pointerDown(4, second, Under::Nothing));
    r.frame();
    offers.withdraw(&bottle);
    r.frame();
    EXPECT_TRUE(r.in.getMouseButton(1));
    EXPECT_TRUE(r.button("action2").shown);
    r.tc.pointerUp(4);
    r.frame();
    EXPECT_TRUE(r.in.getMouseButtonUp(1));
    EXPECT_FALSE(r.button("action2").shown);
    EXPECT_EQ(r.button("action").label, "Open");
    EXPECT_EQ(offers.current(engine::ActionSlot::Second), nullptr);

    // Withdrawing one slot leaves the other.
    offers.offer(&bottle, {"", Key::Unknown, false, "Throw", 0});
    offers.offer(&bottle, {"", Key::Unknown, false, "Drop", 1}, engine::ActionSlot::Second);
    offers.withdraw(&bottle, engine::ActionSlot::Second);
    ASSERT_NE(offers.current(), nullptr);
    EXPECT_EQ(offers.current()->label, "Throw");
    EXPECT_EQ(offers.current(engine::ActionSlot::Second), nullptr);
}

TEST(TouchControls, LookPadDragsOnlyOffTheUi) {
    Rig r({"touchpad"});
    const Vec2 start(kW * 0.7f, kH * 0.5f);
    EXPECT_FALSE(r.tc.pointerDown(2, start, Under::Nothing)) << "the pad shares its finger with the UI";
    r.tc.pointerMove(2, start + Vec2(30, -20));
    r.frame();
    const Vec2 look = r.in.getTouchpad("Touchpad");
    EXPECT_GT(look.x, 0) << "drag right turns right";
    EXPECT_GT(look.y, 0) << "drag up looks up";
    EXPECT_NEAR(look.x / look.y, 1.5f, 1e-3);
    r.frame();
    EXPECT_EQ(r.in.getTouchpad("Touchpad"), Vec2(0)) << "no drag this frame";
    r.tc.pointerUp(2);

    // A press that lands on a UI element, or on the left of the screen, does not look.
    r.tc.pointerDown(4, start, Under::Ui);
    r.tc.pointerMove(4, start + Vec2(50, 0));
    r.tc.pointerDown(5, Vec2(kW * 0.1f, kH * 0.5f), Under::Nothing);
    r.tc.pointerMove(5, Vec2(kW * 0.1f + 50, kH * 0.5f));
    r.frame();
    EXPECT_EQ(r.in.getTouchpad("Touchpad"), Vec2(0));
}

TEST(TouchControls, WhatLiesUnderAPressDecidesWhoTakesIt) {
    // A press on the stick, on the look pad and on a round button, over nothing, over the retained UI
    // and over a GUI button or window.
    struct Case {
        const char* what;
        const char* where;
        Under under;
        bool taken;  // a control keeps the finger from the UI
        bool moves;  // the stick or the look pad reacts to its drag
    };
    const Case cases[] = {
        {"stick in the open", "stick", Under::Nothing, true, true},
        {"stick under a retained UI image", "stick", Under::Ui, true, true},
        {"stick under a GUI button", "stick", Under::Gui, false, false},
        {"look pad in the open", "pad", Under::Nothing, false, true},
        {"look pad over the UI", "pad", Under::Ui, false, false},
        {"look pad over a GUI window", "pad", Under::Gui, false, false},
        {"round button over a GUI window", "button", Under::Gui, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig r({"stick", "touchpad", "Jump"});
        const std::string where = c.where;
        const Vec2 p = where == "stick" ? r.tc.stickCentre() + Vec2(0, -0.5f) * r.tc.stickRadius()
                       : where == "pad" ? Vec2(kW * 0.6f, kH * 0.3f)
                                        : r.button("Jump").centre;
        EXPECT_EQ(r.tc.pointerDown(1, p, c.under), c.taken);
        r.tc.pointerMove(1, p + Vec2(20, -20));
        r.frame();
        const bool moved = r.in.getAxis("Vertical") != 0.f || r.in.getTouchpad("Touchpad") != Vec2(0);
        EXPECT_EQ(moved, c.moves);
        EXPECT_EQ(r.in.getButton("Jump"), where == "button");
        EXPECT_EQ(r.tc.pointerUp(1), c.taken);
    }
}

}  // namespace

// Controls for the left hand: the whole layout mirrored left to right (the stick on the right, the look
// pad and the buttons on the left), each control still where its finger can take it; back to the right
// hand, the layout is the first one again.
TEST(TouchControls, MirroredForTheLeftHand) {
    Rig r({"stick", "touchpad", "E", "action2", "Jump", "Menu"});
    const Vec2 stick = r.tc.stickCentre();
    const Vec2 e = r.button("E").centre, menu = r.button("Menu").centre, second = r.button("action2").centre;
    const engine::ui::Rect pad = r.tc.padRect();
    ASSERT_LT(stick.x, kW / 2.f);
    ASSERT_GT(e.x, kW / 2.f);
    r.tc.setMirrored(true);
    r.tc.layout({"stick", "touchpad", "E", "action2", "Jump", "Menu"}, kW, kH);
    EXPECT_NEAR(r.tc.stickCentre().x, kW - stick.x, 1e-3f);
    EXPECT_NEAR(r.button("action2").centre.x, kW - second.x, 1e-3f);
    EXPECT_EQ(r.tc.stickCentre().y, stick.y);
    EXPECT_NEAR(r.button("E").centre.x, kW - e.x, 1e-3f);
    EXPECT_NEAR(r.button("Menu").centre.x, kW - menu.x, 1e-3f);
    EXPECT_NEAR(r.tc.padRect().x, kW - pad.x - pad.w, 1e-3f);
    EXPECT_EQ(r.tc.padRect().w, pad.w);
    // The mirrored stick walks, the mirrored button holds its virtual button.
    EXPECT_TRUE(r.tc.pointerDown(1, r.tc.stickCentre() + Vec2(0, -r.tc.stickRadius()), Under::Nothing));
    EXPECT_TRUE(r.tc.pointerDown(2, r.button("E").centre, Under::Nothing));
    r.frame();
    EXPECT_NEAR(r.in.getAxis("Vertical"), 1.f, 1e-4);
    EXPECT_TRUE(r.in.getButton("E"));
    r.tc.pointerUp(1);
    r.tc.pointerUp(2);
    r.tc.setMirrored(false);
    r.tc.layout({"stick", "touchpad", "E", "action2", "Jump", "Menu"}, kW, kH);
    EXPECT_EQ(r.tc.stickCentre(), stick);
    EXPECT_EQ(r.button("E").centre, e);
}

namespace {

TEST(TouchControls, EveryControlIsNineMillimetresAcrossTwoApartAndInsideTheSafeArea) {
    struct Case {
        const char* name;
        float w, h, dpi;
        engine::ui::Rect safe;
    };
    const Case cases[] = {
        {"a 4.7-inch phone", 1280, 720, 312, {0, 0, 1280, 720}},
        {"a tall phone", 1560, 720, 282, {0, 0, 1560, 720}},
        {"a dense phone with a notch", 2400, 1080, 405, {110, 0, 2290, 1080}},
        {"a 4:3 tablet", 1024, 768, 132, {0, 0, 1024, 768}},
        {"an 18:9 phone", 2160, 1080, 402, {0, 0, 2160, 1080}},
    };
    const std::vector<std::string> names{"stick",      "touchpad", "action", "action2", "E",
                                         "key:E",      "R",        "Jump",   "EE",      "Menu",
                                         "key:Escape", "left",     "X",      "right"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ui::ScreenMetrics m;
        m.w = c.w;
        m.h = c.h;
        m.safe = c.safe;
        m.dpi = c.dpi;
        TouchControls tc;
        tc.layout(names, m);
        const std::vector<engine::ui::Rect> rects = tc.rects();
        ASSERT_EQ(rects.size(), names.size() - 1) << "the stick and every button";
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const engine::ui::Rect& r = rects[i];
            EXPECT_GE(r.w, m.mm(9.f) - 0.01f) << i;
            EXPECT_GE(r.x, c.safe.x) << i;
            EXPECT_GE(r.y, c.safe.y) << i;
            EXPECT_LE(r.x + r.w, c.safe.x + c.safe.w) << i;
            EXPECT_LE(r.y + r.h, c.safe.y + c.safe.h) << i;
            // Round controls: the gap is between the circles.
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                const engine::ui::Rect& o = rects[j];
                const Vec2 a(r.x + r.w / 2, r.y + r.h / 2), b(o.x + o.w / 2, o.y + o.h / 2);
                EXPECT_GE(glm::length(a - b) - r.w / 2 - o.w / 2, m.mm(2.f) - 0.01f) << i << " and " << j;
            }
        }
    }
}

}  // namespace
