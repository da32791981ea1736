#pragma once
// A gate opened by typing its code on an on-screen keypad. Inside the zone "E" toggles a ten-key keypad
// drawn with the immediate-mode GUI on a virtual 1960 x 1080 canvas stretched to the screen (drawn larger
// about its middle where its keys would be less than 12 mm apart; each key 2.5 mm inside its place, so
// a finger finds one key and no gap between two); each key appends its digit. As soon as the typed
// digits equal the code the keypad is gone for good, `cube` is hidden and the gate (the object tagged
// "a6") plays "passwordGate". Wrong digits are never rejected; "clear" or leaving the zone empties the
// input.

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/common/zone.h"

namespace engine {
class Animation;
namespace ui {
class Gui;
}
class Describe;
}  // namespace engine

namespace game {

class passwordLock final : public Zone {
public:
    /// The virtual canvas the keypad is laid out on.
    static constexpr float kCanvasWidth = 1960, kCanvasHeight = 1080;
    /// The keys' grid step on that canvas, the keypad's middle there, the smallest step on the screen
    /// (millimetres) and the gap between two keys.
    static constexpr float kKeyPitch = 200;
    static constexpr float kKeypadMiddleX = 1000, kKeypadMiddleY = 540;
    static constexpr float kMinPitchMm = 12, kKeyGapMm = 2.5f;
    /// The GUI matrix the keypad is drawn with on `gui`'s screen.
    static engine::Mat4 keypadMatrix(const engine::ui::Gui& gui);

    passwordLock() : Zone(ZoneKind::Flag) {}
    static void describe(engine::Describe& d);
    void start() override;
    void update() override;
    void onGUI() override;

    std::string curPassword = "123";
    std::string input;
    bool onTrigger = false;
    bool doorOpen = false;
    bool keypadScreen = false;
    engine::Ref<engine::GameObject> a5;
    engine::Ref<engine::Animation> a6;
    bool range = false;
    bool c = false;
    engine::Ref<engine::GameObject> cube;

    /// The opening step is still pending.
    bool openingPending() const { return b; }

protected:
    bool* zoneFlag() override { return &range; }
    std::optional<ZoneAction> zoneAction() override { return ZoneAction{inputs::E.pressed(), "action.use"}; }
    void left(engine::Collider& player) override;

private:
    bool b = true;
};

}  // namespace game
