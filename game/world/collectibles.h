#pragma once
// Collectibles and the collectible counter `score::theScore` (a static that outlives scene switches):
// `collection` is taken with "EE" in its zone, `collection_Past2After` by anything touching it; both add
// 1 and vanish. `score` shows the count and, once it passes 3, runs its reward once per scene load.
// `specialItems` toggles a story panel with "item" and pauses the game while it is shown.

#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/common/shared_statics.h"
#include "game/common/zone.h"

namespace engine {
class AudioSource;
class Describe;
}  // namespace engine

namespace game {

/// An item taken with "EE" while the player stands in its zone.
class collection final : public Zone {
public:
    collection() : Zone(ZoneKind::Flag) {}
    static void describe(engine::Describe& d);
    void update() override;
    bool range = false;

protected:
    bool* zoneFlag() override { return &range; }
    std::optional<ZoneAction> zoneAction() override {
        return ZoneAction{inputs::EE.pressed(), "action.take"};
    }
};

/// An item taken by any collider entering it (the player, a thrown prop...), counted once.
class collection_Past2After final : public engine::Behaviour {
public:
    void onTriggerEnter(engine::Collider& other) override;

private:
    bool counted_ = false;
};

/// Shows the collectible count; at 4 or more it rewards the player once: `m0`..`m9` go, `five` and
/// `newRange` appear with a sound, the caption `c3` shows for 5 s and then `mm` appears.
class score final : public engine::Behaviour, public ScoreCounter {
public:
    static constexpr std::int32_t kRewardAbove = 3;
    static constexpr double kCaptionSeconds = 5.0;

    static void describe(engine::Describe& d);
    void start() override;
    void update() override;

    engine::Ref<engine::GameObject> scoreText;
    engine::Ref<engine::GameObject> five, newRange;
    engine::Ref<engine::GameObject> m0, m1, m2, m3, m4, m5, m6, m7, m8, m9;
    engine::Ref<engine::GameObject> mm;
    engine::Ref<engine::AudioSource> gunAS;
    engine::AudioClipRef shootAC;
    engine::Ref<engine::GameObject> c3;

    bool rewardStarted() const { return zz; }

private:
    engine::Routine reward();
    bool zz = false;
};

/// "item" shows the story panel and stops game time; the next press hides it and lets time run.
class specialItems final : public engine::Behaviour {
public:
    static void describe(engine::Describe& d);
    void update() override;
    bool c = false;
    engine::Ref<engine::GameObject> StoryPanel;
};

}  // namespace game
