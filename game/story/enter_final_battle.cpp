/*
 * Plays a timed sequence in two halves that meet in flags. The routine from anim walks the shared
 * timeline, which shows and hides objects directly and raises flags; update runs the select menu
 * and the actions behind those flags, which swap objects, clips and music. The played sequence
 * loads no scene and ends by showing `button`, while the exit action skips it and loads one. start
 * must come before update, because it finds the animations and the audio source the actions use.
 */
#include "game/story/enter_final_battle.h"

#include "engine/core/registry.h"

namespace game {

using S = EnterFinalBattle;
// Declares a field under its own name.
#define FIELD(name) field(#name, &S::name)

void EnterFinalBattle::describe(engine::Describe& d) {
    // The flags, gunAS and the second reference of each black pair are not registered; the flags
    // get their values in the class, the references in start.
    d.FIELD(select);
    d.FIELD(p1).FIELD(p2).FIELD(p3).FIELD(p4).FIELD(p5).FIELD(p6);
    d.FIELD(p7).FIELD(p8).FIELD(p9).FIELD(p10).FIELD(p11).FIELD(p12);
    d.FIELD(mobile1).FIELD(mobile2).FIELD(bombAC).FIELD(BGM1).FIELD(BGM2).FIELD(BGM3);
    d.FIELD(UIP).FIELD(ps).FIELD(t1).FIELD(t2).FIELD(button);
    d.FIELD(blackA).FIELD(blackC).FIELD(blackE).FIELD(blackG).FIELD(blackI).FIELD(blackK);
    d.FIELD(c1).FIELD(c2).FIELD(c3).FIELD(c4).FIELD(c5).FIELD(c6).FIELD(c7).FIELD(c8);
    d.FIELD(c9).FIELD(c10).FIELD(c11).FIELD(c12).FIELD(c13).FIELD(c14).FIELD(c15).FIELD(c16);
    d.FIELD(c17).FIELD(c18).FIELD(c19).FIELD(c20).FIELD(c21).FIELD(c22).FIELD(c23).FIELD(c24);
}

void EnterFinalBattle::start() {
    off(select);
    on(p1);
    off({p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12});
    on(BGM1);
    off({BGM2, BGM3});
    // Kept for a single use, the one-shot in the i action.
    gunAS = ownAudioSource();
    off(ps);
    on(t1);
    off(t2);
    off(button);
    // The first reference is the registered object, the second its Animation. These strings name
    // actors; play uses strings such as "a1" and "a2" again for clips, so actor "a2" (blackD) runs
    // the clips "a1", "a2" and "a3".
    findActor("a1", blackA, blackB);
    findActor("a2", blackC, blackD);
    findActor("a3", blackE, blackF);
    findActor("a4", blackG, blackH);
    findActor("a5", blackI, blackJ);
    findActor("a6", blackK, blackL);
    off({c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12});
    off({c13, c14, c15, c16, c17, c18, c19, c20, c21, c22, c23, c24});
}

void EnterFinalBattle::update() {
    static const SelectMenu<S> menu{&S::select,
                                    &S::ss,
                                    &S::range,
                                    &S::xx,
                                    &S::zz,
                                    [](S& s) { off(s.UIP); },
                                    [](S& s) {
                                        s.loadScene("FinalStory1");
                                        off(s.UIP);
                                    },
                                    &S::anim};
    // The first flag of a pair starts false and its partner true. The timeline raises each first
    // flag in exactly one step.
    static const FlagPair<S> pairs[] = {
        {&S::a, &S::b, [](S& s) { play(s.blackB, "wbw"); }},
        {&S::c, &S::d,
         [](S& s) {
             // Raised at 1.1 s, 1.0 s after the a action started its clip, so the objects change
             // while the sequence is still opening.
             off(s.p1);
             on({s.p2, s.ps});
             off(s.t1);
             on(s.t2);
             off({s.mobile1, s.mobile2});
         }},
        {&S::e, &S::f, [](S& s) { play(s.blackD, "a1"); }},
        {&S::g, &S::h,
         [](S& s) {
             play(s.blackD, "a2");
             on(s.p3);
         }},
        {&S::i, &S::j,
         [](S& s) {
             // Raised 0.5 s after the g action. The sound has its own source, apart from the BGM
             // objects being switched here.
             oneShot(s.gunAS, s.bombAC);
             off(s.BGM1);
             on(s.BGM2);
             off(s.BGM3);
         }},
        {&S::k, &S::l,
         [](S& s) {
             on(s.p4);
             play(s.blackD, "a3");
         }},
        {&S::m, &S::n, [](S& s) { play(s.blackF, "wbw2"); }},
        {&S::o, &S::p,
         [](S& s) {
             // Music moves from BGM1 to BGM2 in the i action and to BGM3 here; turning BGM1 off
             // again changes nothing in a normal run.
             on({s.p5, s.p6, s.p7, s.p8, s.p9, s.p10, s.p11, s.p12});
             off({s.BGM1, s.BGM2});
             on(s.BGM3);
         }},
        {&S::q, &S::r, [](S& s) { play(s.blackH, kEndingBG); }},
        {&S::qq, &S::rr,
         [](S& s) {
             // Raised 3.0 s after the q action started the background clip. Of the objects shown
             // so far, p2, p4, p5 and p6 stay on.
             off({s.p3, s.p7, s.p8, s.p9, s.p10, s.p11, s.p12});
         }},
        {&S::s, &S::t,
         [](S& s) {
             // One flag starts both clips, so picture and text begin together; the button follows
             // 2.0 s later, at 159.2 s.
             play(s.blackJ, kEndingPic);
             play(s.blackL, kEndingText);
         }},
        {&S::u, &S::v,
         [](S& s) {
             off(s.ps);
             on(s.button);
         }},
    };
    runSelectMenu(*this, menu);
    runPairs(*this, pairs);
}

// Each At is the previous At plus its wait. A run with one wait for all entries works the same
// way: steps 9 to 13 show c4 to c8 from 29.3, the last at 29.3 + 4 x 5.9 = 52.9, and step 14
// follows at 58.8. Keep the number of entries equal to the number of steps.
const Timeline<S>& EnterFinalBattle::timeline() {
    // clang-format off
    static const Timeline<S> t = Timeline<S>()
        //    step  At     routine                                          then waits
        .step(0,    0.0,   {setStarted(&S::zz)},                               0.1)
        .step(1,    0.1,   {raise(&S::a)},                                  1.0)
        .step(2,    1.1,   {raise(&S::c)},                                  2.0)
        .step(3,    3.1,   {raise(&S::e)},                                  6.0)
        .step(4,    9.1,   {show(&S::c1)},                                  5.9)
        .step(5,   15.0,   {hide(&S::c1), show(&S::c2)},                    5.9)
        .step(6,   20.9,   {hide(&S::c2)},                                  2.0)
        .step(7,   22.9,   {raise(&S::g)},                                  0.5)
        .step(8,   23.4,   {raise(&S::i), show(&S::c3)},                    5.9)
        .run(9, 13, 29.3, 52.9, {&S::c4, &S::c5, &S::c6, &S::c7, &S::c8},   5.9)
        .step(14,  58.8,   {hide(&S::c8), raise(&S::k), show(&S::c9)},      3.9)
        .step(15,  62.7,   {hide(&S::c9), show(&S::c10)},                   5.9)
        .step(16,  68.6,   {hide(&S::c10)},                                 1.0)
        .step(17,  69.6,   {raise(&S::m)},                                  1.0)
        .step(18,  70.6,   {raise(&S::o)},                                  3.0)
        .step(19,  73.6,   {show(&S::c11)},                                 3.9)
        .run(20, 26, 77.5, 112.9,
             {&S::c12, &S::c13, &S::c14, &S::c15, &S::c16, &S::c17, &S::c18}, 5.9)
        .step(27, 118.8,   {hide(&S::c18), show(&S::c19)},                  4.9)
        .step(28, 123.7,   {hide(&S::c19), raise(&S::q)},                   3.0)
        .step(29, 126.7,   {raise(&S::qq), show(&S::c20)},                  5.9)
        .run(30, 33, 132.6, 150.3, {&S::c21, &S::c22, &S::c23, &S::c24},    5.9)
        .step(34, 156.2,   {hide(&S::c24)},                                 1.0)
        .step(35, 157.2,   {raise(&S::s)},                                  2.0)
        .last(36, 159.2,   {raise(&S::u)});
    // clang-format on
    return t;
}

engine::Routine EnterFinalBattle::anim() {
    return playTimeline(*this, timeline());
}

#undef FIELD

}  // namespace game
