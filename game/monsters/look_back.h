#pragma once
// Forced look-back events: walking into the volume takes the view away from the player. The player
// object goes off, a cutscene camera comes on, captions run one after another, and then the camera
// object tagged "Camera2" plays a clip that turns it round to face what stands behind.
//
//   PlayerStop      ends on a yelling monster, a strong blur and the "panel67" fade ("FadeOut_67"),
//                   whose end event in the scene leads on; the player stays off.
//   Trigger_statue  shows the statues, turns twice, fades the "BBB" overlay to black and then hands
//                   control back (player on, cutscene camera off, thin fog).
//
// Both are timed routines over a timeline (captions switched at once) plus flag pairs that the
// per-frame handler runs once each, a frame after the routine raised them. A missing reference in a
// flagged step stops the handler for the frame (the engine logs it) and the step is tried again.

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/render/components.h"
#include "game/common/sequencer.h"
#include "game/common/zone.h"

namespace engine {
class Describe;
}

namespace game {

/// The long look-back: eleven captions, the turn, the monster's yell, then blur and the fade clip.
class PlayerStop final : public Zone {
public:
    PlayerStop() : Zone(ZoneKind::Immediate) {}
    static void describe(engine::Describe& d);
    static const Timeline<PlayerStop>& timeline();

    void start() override;
    void update() override;
    engine::Routine menuOp();

    // Fields in declared order.
    engine::Ref<engine::GameObject> Player;
    engine::Ref<engine::GameObject> Camera3;
    engine::Ref<engine::GameObject> Panel1, Panel2, Panel3, Panel4, Panel5, Panel5_5, Panel6, Panel6_5,
        Panel7, Panel8, Panel9;
    engine::Ref<engine::render::MotionBlur> blur;

private:
    engine::Ref<engine::render::Vignette> vignette;  // on "FirstPersonCharacter"
    bool g = false, h = true;

public:
    engine::Ref<engine::GameObject> sit, up;
    engine::Ref<engine::GameObject> panel_Foo;  // "Camera2"

private:
    engine::Ref<engine::Animation> anim_Foo;
    bool a = false, b = true;

public:
    engine::Ref<engine::GameObject> Monster;
    engine::Ref<engine::Animator> Monster_Yell2;

private:
    bool c = false, d = true;

public:
    engine::Ref<engine::AudioSource> ding;    // the own source
    engine::Ref<engine::GameObject> panel67;  // "panel67"

private:
    engine::Ref<engine::Animation> anim_67;
    bool e = false, f = true;
    bool z = false;

public:
    engine::Ref<engine::AudioSource> beat;  // the same own source as `ding`

protected:
    void entered(engine::Collider& player) override;
};

/// The statues: four captions, two turns, the overlay faded to black, then play resumes.
class Trigger_statue final : public Zone {
public:
    Trigger_statue() : Zone(ZoneKind::Immediate) {}
    static void describe(engine::Describe& d);
    static const Timeline<Trigger_statue>& timeline();

    void start() override;
    void update() override;
    engine::Routine turn2();

    // Fields in declared order.
private:
    bool z = false;

public:
    engine::Ref<engine::GameObject> Player;
    engine::Ref<engine::GameObject> Camera2;
    engine::Ref<engine::GameObject> Panel1, Panel2, Panel3, Panel4;
    engine::Ref<engine::GameObject> panel_Foo;  // "Camera2"

private:
    engine::Ref<engine::Animation> anim_Foo;
    bool a = false, b = true;
    bool c = false, d = true;

public:
    engine::Ref<engine::GameObject> panel_B;  // "BBB"

private:
    engine::Ref<engine::Animation> anim_B;
    bool e = false, f = true;

public:
    engine::Ref<engine::GameObject> statues;
    engine::Ref<engine::AudioSource> ding;  // the own source

protected:
    void entered(engine::Collider& player) override;
};

}  // namespace game
