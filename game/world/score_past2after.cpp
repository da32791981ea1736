/*
 * Shows the kill count and, once it reaches 1, plays the ending. The work is split in two: the
 * routine started by `update` walks the timeline, showing captions and raising flags, and the
 * pairs table in `update` turns those flags into camera cuts, clips and sounds. `start` must run
 * first, since it hides what the ending reveals and finds the animations it plays.
 */
#include "game/world/score_past2after.h"

#include <string>

#include "engine/core/registry.h"
#include "engine/ui/components.h"

namespace game {

using S = score_Past2After;
// Declares a field under its own name.
#define FIELD(name) field(#name, &S::name)

// The macro turns each member's name into its scene name, so renaming a member also renames the
// field that scene files must use.
void score_Past2After::describe(engine::Describe& d) {
    d.FIELD(scoreText).FIELD(Camera1).FIELD(Camera5).FIELD(Camera6);
    d.FIELD(p1).FIELD(p2).FIELD(p3).FIELD(p4).FIELD(p5).FIELD(p6).FIELD(p7).FIELD(m1).FIELD(m2);
    d.FIELD(ps).FIELD(t3).FIELD(t4).FIELD(BGM3).FIELD(leave).FIELD(button);
    d.FIELD(c23).FIELD(c24).FIELD(c25).FIELD(c26).FIELD(c27).FIELD(c28).FIELD(c29).FIELD(c30).FIELD(c31);
    d.FIELD(c32).FIELD(c33).FIELD(c34).FIELD(c35).FIELD(c36).FIELD(c37).FIELD(c38).FIELD(c39).FIELD(c40);
    d.FIELD(c41).FIELD(c43).FIELD(c44).FIELD(c45).FIELD(c46).FIELD(c47).FIELD(c48).FIELD(c49).FIELD(c50);
    d.FIELD(c51).FIELD(c52).FIELD(c53).FIELD(c54).FIELD(c55).FIELD(c56).FIELD(c57).FIELD(c58).FIELD(c59);
    d.FIELD(c60).FIELD(a1).FIELD(a3).FIELD(finalC).FIELD(finalE);
}

#undef FIELD

// There is no `c42`, hence the gap between the two caption lists.
void score_Past2After::start() {
    off({Camera5, Camera6, p1, p2, p3, p4, p5, ps, leave, button});
    off({c23, c24, c25, c26, c27, c28, c29, c30, c31, c32, c33, c34, c35, c36, c37, c38, c39, c40, c41});
    off({c43, c44, c45, c46, c47, c48, c49, c50, c51, c52, c53, c54, c55, c56, c57, c58, c59, c60});
    // Each call fills an object and its animation from one tag; the second argument is what the
    // pairs in `update` play.
    findActor("a12", a1, a2);
    findActor("a4", a3, a4);
    findActor("a7", finalC, finalD);
    findActor("a6", finalE, finalF);
    ding = ownAudioSource();
}

void score_Past2After::update() {
    // The table is static and outlives any one instance, so its lambdas capture nothing and
    // receive the current instance as `s`.
    static const FlagPair<S> pairs[] = {
        {&S::aa, &S::b, [](S& s) { play(s.a2, "wbw12"); }},
        {&S::c, &S::d,
         [](S& s) {
             on(s.Camera5);
             off({s.Camera1, s.m1, s.m2});
             on({s.p1, s.p2, s.p3, s.p4, s.p5, s.ps, s.t3});
             off(s.t4);
             s.destroyObject(s.p6);
         }},
        {&S::e, &S::f, [](S& s) { play(s.a4, kEndingBG); }},
        {&S::ee, &S::ff,
         [](S& s) {
             s.destroyObject(s.p4);
             off({s.ps, s.p7, s.p1, s.p2, s.p3});
             playSource(s.ding);
         }},
        {&S::i, &S::j,
         [](S& s) {
             play(s.finalD, kEndingText);
             play(s.finalF, kEndingPic);
         }},
        {&S::ii, &S::jj,
         [](S& s) {
             off(s.Camera5);
             on({s.Camera6, s.leave});
         }},
        {&S::k, &S::l, [](S& s) { on(s.button); }},
    };
    // The count shown; a scene without a text for it still plays the ending.
    if (engine::GameObject* t = scoreText.get())
        if (auto* text = t->getComponent<engine::ui::Text>()) text->text = std::to_string(theScore);
    if (theScore >= 1) a = true;
    // `g` is not set here but by step 0 of the timeline. Without that step this branch would start
    // another routine on every frame.
    if (a && !g) {
        off(BGM3);
        startRoutine(plot());
    }
    // Runs every frame because the routine only raises the first flag of a pair; the second starts
    // true and marks the action as pending.
    runPairs(*this, pairs);
}

// Each start time is the previous start plus its wait: 2.1 + 4.0 = 6.1. A run gives its first and
// last step with their start times, so steps 3 to 16 cover 14 captions, the last starting at 73.5,
// and 73.5 + 5.3 = 78.8 starts step 17. Changing one wait therefore shifts every later time,
// including the ends of runs.
const Timeline<S>& score_Past2After::timeline() {
    // clang-format off
    static const Timeline<S> t = Timeline<S>()
        //    step  At     routine                            then waits
        .step(0,    0.0,   {setStarted(&S::g)},                0.1)
        .step(1,    0.1,   {raise(&S::aa)},                    2.0)
        .step(2,    2.1,   {raise(&S::c)},                     4.0)
        .run(3, 16, 6.1, 73.5,
             {{&S::c23, 4.5}, {&S::c24, 3.0}, {&S::c25, 5.3}, {&S::c26, 6.1}, {&S::c27, 6.1},
              {&S::c28, 5.3}, {&S::c29, 5.3}, {&S::c30, 5.3}, {&S::c31, 5.3}, {&S::c32, 5.3},
              {&S::c33, 5.3}, {&S::c34, 5.3}, {&S::c35, 5.3}, {&S::c36, 5.3}})
        .step(17,  78.8,   {next(&S::c37), raise(&S::ii)},     6.1)
        .run(18, 35, 84.9, 179.0,
             {{&S::c38, 5.3}, {&S::c39, 5.3}, {&S::c40, 5.3}, {&S::c41, 5.3}, {&S::c43, 6.1},
              {&S::c44, 5.3}, {&S::c45, 5.3}, {&S::c46, 6.1}, {&S::c47, 5.3}, {&S::c48, 5.3},
              {&S::c49, 6.1}, {&S::c50, 6.1}, {&S::c51, 5.3}, {&S::c52, 5.3}, {&S::c53, 5.3},
              {&S::c54, 6.1}, {&S::c55, 5.3}, {&S::c56, 5.3}})
        .step(36, 184.3,   {hide(&S::c56)},                    1.0)
        .step(37, 185.3,   {raise(&S::e)},                     3.0)
        .step(38, 188.3,   {raise(&S::ee)},                    0.5)
        .run(39, 42, 188.8, 208.3, {&S::c57, &S::c58, &S::c59, &S::c60}, 6.5)
        .step(43, 214.8,   {hide(&S::c60)},                    1.0)
        .step(44, 215.8,   {raise(&S::i)},                     4.0)
        .last(45, 219.8,   {raise(&S::k)});
    // clang-format on
    return t;
}

// The shared timeline names members rather than objects, so this instance is passed in for its
// steps to act on.
engine::Routine score_Past2After::plot() {
    return playTimeline(*this, timeline());
}

}  // namespace game
