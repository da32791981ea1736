#include "game/scene_flow/level_loader.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene_manager.h"
#include "game/common/named_input.h"
#include "game/scene_flow/flow_helpers.h"

namespace game {

std::string formatProgress(float progress) {
    const float percent = progress * 100.f;
    char buf[32];
    // %G with precision 7: fixed notation for exponents -5 < x < 7, else scientific; trailing zeros and
    // a trailing point dropped. The C locale's decimal point is '.', like the game's default culture.
    std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(percent));
    return std::string(buf) + "%";
}

void LevelLoader::describe(engine::Describe& d) {
    d.field("loadingScreen", &LevelLoader::loadingScreen)
        .field("slider", &LevelLoader::slider)
        .field("progressText", &LevelLoader::progressText)
        .field("Door", &LevelLoader::Door)
        .op("LoadLevel", &LevelLoader::LoadLevel);
}

void LevelLoader::LoadLevel(int sceneIndex) {
    if (inputs::KeyE.pressed().fired(input()) && Door) {
        startRoutine(LoadAsynchronously(sceneIndex));
        engine::log::info("");
    }
}

engine::Routine LevelLoader::LoadAsynchronously(int sceneIndex) {
    std::shared_ptr<engine::AsyncOperation> operation = scenes().loadSceneAsync(sceneIndex);
    flow::setActive(loadingScreen, true);
    for (;;) {
        // A load the engine refused (an index outside the build list, logged there) never finishes:
        // take the loading screen down again so play goes on, rather than leave it up for good.
        if (operation->failed) {
            flow::setActive(loadingScreen, false);
            co_return;
        }
        if (operation->isDone) co_return;
        const float progress = std::clamp(operation->progress / 0.9f, 0.f, 1.f);
        slider->setValue(progress);
        progressText->text = formatProgress(progress);
        co_await engine::nextFrame();
    }
}

}  // namespace game
