#include "game/shell/quit_window.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/gui.h"
#include "game/common/named_input.h"
#include "game/shell/menus.h"
#include "game/shell/settings_panel.h"

namespace game {
namespace {
engine::ui::Gui& guiOf(engine::Engine& e) {
    auto* g = e.service<engine::ui::Gui>();
    if (!g) throw engine::MissingReference("EseGame: the immediate-mode GUI is not installed");
    return *g;
}
}  // namespace

void EseGame::awake() {
    centre();
}

float EseGame::textScale() const {
    const auto* g = engine().service<engine::ui::Gui>();
    return g ? g->textScale() : 1.f;
}

void EseGame::centre() {
    // With the integer division of the screen size (truncated toward zero). At another text size the
    // window is as much taller (its title, question and buttons are, see QuitWindow); its width stays,
    // clear of the touch controls on a small phone.
    centredFor_ = {engine().screenWidth(), engine().screenHeight()};
    centredScale_ = textScale();
    const int w = windowWidth;
    const int h = static_cast<int>(std::ceil(float(windowHight) * centredScale_));
    const int x = (centredFor_.first - w) / 2;
    const int y = (centredFor_.second - h) / 2;
    windowRect = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
}

void EseGame::update() {
    if (inputs::escapeByName.pressed().fired(input())) {
        windowSwitch = 1;
        alpha = 0;
    }
}

void EseGame::onBackKey() {
    if (scene().findComponent<PauseMenu2>()) return;  // the pause menu leads the back key there
    if (SettingsPanel::closeOpen(scene())) return;
    if (windowSwitch == 1)
        hide();
    else
        showAtOnce();
}

void EseGame::showAtOnce() {
    windowSwitch = 1;
    alpha = 1;
}

void EseGame::GUIAlphaColor_0_To_1() {
    if (alpha >= 1.f) return;
    alpha += time().deltaTime;
    guiOf(engine()).setColor({1.f, 1.f, 1.f, alpha});
}

void EseGame::onGUI() {
    if (windowSwitch != 1) return;
    // A screen that changed size since (a rotation, a resized window) would leave it off-centre, or
    // off the screen: it is centred again for the screen it is drawn on, and sized again for a text
    // size the player changed.
    if (centredFor_ != std::pair{engine().screenWidth(), engine().screenHeight()} ||
        centredScale_ != textScale())
        centre();
    GUIAlphaColor_0_To_1();
    windowRect = guiOf(engine()).window(
        0, windowRect, [this](int id) { QuitWindow(id); }, "Quit Window");
}

void EseGame::QuitWindow(int) {
    engine::ui::Gui& gui = guiOf(engine());
    // At the player's text size k everything is k times as tall; across, the question keeps its right
    // edge (x 400, the window's at its default width) and grows leftwards, and the buttons are k times
    // as wide about the middle.
    const float k = gui.textScale();
    const float mid = 200;
    gui.label({400 - 300 * k, 50 * k, 300 * k, 30 * k}, "Are you sure you want to quit game ?");
    // Buttons a finger can take: 60 GUI pixels are 9.5 mm on every screen (GUI pixels are 160-dpi
    // pixels on a denser one), under the question and inside the window.
    if (gui.button({mid + (80 - mid) * k, kButtonTop * k, 100 * k, kButtonHeight * k}, "Quit"))
        engine().quit();
    if (gui.button({mid + (220 - mid) * k, kButtonTop * k, 100 * k, kButtonHeight * k}, "Cancel"))
        windowSwitch = 0;
    gui.dragWindow();
}

void EseGame::describe(engine::Describe& d) {
    d.field("windowWidth", &EseGame::windowWidth)
        .field("windowHight", &EseGame::windowHight)
        .field("windowRect", &EseGame::windowRect)
        .field("windowSwitch", &EseGame::windowSwitch)
        .field("alpha", &EseGame::alpha)
        .op("QuitWindow", &EseGame::QuitWindow);
}

}  // namespace game
