#pragma once
// The loading screen that loads the next scene in the background: LoadLevel(buildIndex), bound to a UI
// button or a clip event, acts only in a frame in which key E went down while the player is in the zone;
// the routine then shows the loading screen and updates the bar and the percentage every frame.

#include <string>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/components.h"
#include "game/common/zone.h"

namespace engine {
class Describe;
}

namespace game {

/// The percentage text of a progress of 0..1: the single-precision value × 100 in the general format with
/// up to seven significant digits and no trailing zeros, then "%" ("50%", "55.55556%", "100%").
std::string formatProgress(float progress);

class LevelLoader final : public Zone {
public:
    engine::Ref<engine::GameObject> loadingScreen;
    engine::Ref<engine::ui::Slider> slider;
    engine::Ref<engine::ui::Text> progressText;
    bool Door = false;

    LevelLoader() : Zone(ZoneKind::Flag) {}
    /// Starts loading build index `sceneIndex` when key E went down this frame and the player is inside.
    void LoadLevel(int sceneIndex);
    static void describe(engine::Describe& d);

protected:
    bool* zoneFlag() override { return &Door; }
    std::optional<ZoneAction> zoneAction() override {
        return ZoneAction{inputs::KeyE.pressed(), "action.goIn"};
    }

private:
    engine::Routine LoadAsynchronously(int sceneIndex);
};

}  // namespace game
