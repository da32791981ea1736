#pragma once
// Props the player can carry. `ThrowObject`: within 2.5 units the hardware key E picks it up (it rides
// on the camera), the left mouse button throws it with a sound, the right one drops it, and touching
// anything while carried drops it on the next frame; by touch, the action button takes it and then
// throws it, and the second action button drops it. `ThrowObject_new`: while "E" is held inside its
// zone it sits at the hold point `theDest`; it falls as soon as "E" is released. Neither deals damage.
//
//   { "type": "ThrowObject", "player": "@player", "playerCam": "@cam", "soundToPlay": ["thud1", "thud2"] }
//   { "type": "ThrowObject_new", "theDest": "@holdPoint" }   // parents itself to the object "Destination"

#include <cstdint>
#include <random>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/common/zone.h"

namespace engine {
class AudioSource;
class Describe;
}  // namespace engine

namespace game {

/// A prop picked up with key E near the player, thrown with mouse button 0 and dropped with button 1.
class ThrowObject final : public engine::Behaviour {
public:
    static constexpr float kPickUpDistance = 2.5f;

    static void describe(engine::Describe& d);
    void start() override;
    void update() override;
    void onDisable() override;
    void onTriggerEnter(engine::Collider& other) override;
    /// Plays a random throw sound unless one is still playing.
    void RandomAudio();

    engine::Ref<engine::GameObject> player;
    engine::Ref<engine::GameObject> playerCam;
    float throwForce = 10;
    /// The player is within pick-up distance.
    bool hasPlayer = false;
    bool beingCarried = false;
    std::vector<engine::AudioClipRef> soundToPlay;
    /// Taken from the prop's own object when it starts.
    engine::Ref<engine::AudioSource> audio;
    /// Nothing reads it.
    int dmg = 0;
    /// The carried prop touched something: it drops on the next frame.
    bool touched = false;

private:
    void drop();
    /// What the on-screen action buttons send now: take, or throw and drop.
    void offerActions();
    // Fixed seed: headless runs with the same input pick the same sounds.
    std::minstd_rand random_{0x5eed};
};

/// A prop held at `theDest` while "E" is held in its zone.
class ThrowObject_new final : public Zone {
public:
    ThrowObject_new() : Zone(ZoneKind::Flag) {}
    static void describe(engine::Describe& d);
    void update() override;

    engine::Ref<engine::GameObject> theDest;
    bool range = false;

protected:
    bool* zoneFlag() override { return &range; }
    std::optional<ZoneAction> zoneAction() override { return ZoneAction{inputs::E.held(), "action.hold"}; }
};

}  // namespace game
