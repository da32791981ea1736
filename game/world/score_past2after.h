#pragma once
// The kill counter `score_Past2After::theScore` and the ending it leads to. The counter is raised by the
// health of the `EnemyHealth_After` enemy and outlives scene switches; once it is 1 or more, this
// script plays the ending as a timed sequence (captions c23..c60, camera cuts, the ending screen's
// clips) that ends on the continue button. It runs at most once per scene load, but since the counter
// never goes back, every later load of its scene starts it again on the first frame.

#include "engine/anim/animation.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/common/sequencer.h"
#include "game/common/shared_statics.h"
#include "game/story/sequence.h"

namespace engine {
class Describe;
}

namespace game {

class score_Past2After final : public Sequence, public KillCounter {
public:
    using Obj = engine::Ref<engine::GameObject>;

    static void describe(engine::Describe& d);
    void start() override;
    void update() override;
    /// The steps of the ending, read against its timeline.
    static const Timeline<score_Past2After>& timeline();

    Obj scoreText;
    Obj Camera1, Camera5, Camera6;
    Obj p1, p2, p3, p4, p5, p6, p7;
    Obj m1, m2;
    engine::Ref<engine::AudioSource> ding;
    Obj ps, t3, t4;
    Obj BGM3;
    Obj leave;
    Obj button;
    Obj c23, c24, c25, c26, c27, c28, c29, c30, c31, c32, c33, c34, c35, c36, c37, c38, c39, c40, c41;
    Obj c43, c44, c45, c46, c47, c48, c49, c50, c51, c52, c53, c54, c55, c56, c57, c58, c59, c60;
    // Actors found by tag: "a12" (a1/a2), "a4" (a3/a4), "a7" (finalC/finalD), "a6" (finalE/finalF).
    Obj a1, a3, finalC, finalE;

    /// Started flag, latch and the flag pairs (reached / pending).
    bool g = false, a = false;
    bool aa = false, b = true, c = false, d = true, e = false, f = true, ee = false, ff = true;
    bool i = false, j = true, ii = false, jj = true, k = false, l = true;

private:
    engine::Routine plot();
    engine::Ref<engine::Animation> a2, a4, finalD, finalF;
};

}  // namespace game
