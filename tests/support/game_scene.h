#pragma once
// Base of the game's test fixtures: a runtime with every game type over an empty scene made in code, the
// shared statics reset before and after each test (so no test sees another's counters or flags), the
// player's capsule, and short synthesised clips whose names the trace shows.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/physics/character_controller.h"
#include "game/common/shared_statics.h"
#include "game/register.h"
#include "support/world.h"

namespace testing_support {

/// Where fixtures park the player, far from every zone they build.
inline const engine::Vec3 kPlayerAway{0, 1.1f, -40};

/// A synthesised clip of `seconds` named `name`.
inline std::shared_ptr<const engine::AudioClip> synthClip(const std::string& name, float seconds) {
    engine::SynthParams synth;
    synth.length = seconds;
    return std::make_shared<engine::AudioClip>(engine::synthesize(name, synth));
}

/// The player: an object tagged "Player" at `at` with the game's capsule (radius 0.4, height 1.8).
inline engine::GameObject& addPlayer(engine::Scene& scene, engine::Vec3 at = kPlayerAway) {
    engine::GameObject& p = scene.createObject("Player");
    p.setTag("Player");
    p.transform().setPosition(at);
    auto& cc = p.addComponent<engine::CharacterController>();
    cc.setRadius(0.4f);
    cc.setHeight(1.8f);
    return p;
}

struct GameScene : ::testing::Test {
    World world{WorldOptions{"", game::registerGameTypes, ""}};
    engine::Scene* scene = nullptr;

    void SetUp() override {
        game::resetSharedStatics();
        scene = &world.emptyScene();
    }
    void TearDown() override { game::resetSharedStatics(); }
};

}  // namespace testing_support
