// girlAnim and boyAnim.
#include "engine/core/registry.h"
#include "game/story/memories.h"

namespace game {

// Declares a field under its own name.
#define FIELD(name) field(#name, &S::name)

// ---------------------------------------------------------------------------------------------------
// girlAnim
// ---------------------------------------------------------------------------------------------------
void girlAnim::describe(engine::Describe& d) {
    using S = girlAnim;
    // FIELD refers to S, and each function here declares its own S because two classes share the
    // macro. blackB and blackD are not registered; start looks them up.
    d.FIELD(select).FIELD(p1).FIELD(p2).FIELD(p4).FIELD(p5).FIELD(mobile1).FIELD(mobile2);
    d.FIELD(blackA).FIELD(blackC).FIELD(give).FIELD(animator);
    d.FIELD(c1).FIELD(c2).FIELD(c3).FIELD(c4).FIELD(c5).FIELD(c6).FIELD(c7).FIELD(c8).FIELD(c9).FIELD(c10);
    // girlAnim has no c15 and no c21, here or in start and the timeline, so the numbers can't be
    // looped over as a range.
    d.FIELD(c11).FIELD(c12).FIELD(c13).FIELD(c14).FIELD(c16).FIELD(c17).FIELD(c18).FIELD(c19).FIELD(c20);
    d.FIELD(c22).FIELD(c23).FIELD(c24).FIELD(c25).FIELD(c26).FIELD(c27).FIELD(c28).FIELD(c29).FIELD(c30);
    d.FIELD(c31).FIELD(c32).FIELD(c33).FIELD(c34).FIELD(c35).FIELD(c36);
    d.FIELD(cc1)
        .FIELD(cc2)
        .FIELD(cc3)
        .FIELD(cc4)
        .FIELD(ps)
        .FIELD(t1)
        .FIELD(t2)
        .FIELD(littleMask)
        .FIELD(camera3);
}

void girlAnim::start() {
    off(select);
    on(p1);
    off({p2, p4, p5});
    on({mobile1, mobile2});
    off(give);
    x = false;
    // "a1" names an actor here and a clip in the play calls of update. blackB and blackD are the
    // references those calls use, so they must be filled before the first flag is raised.
    findActor("a1", blackA, blackB);
    findActor("a2", blackC, blackD);
    off({c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, c14, c16, c17, c18, c19, c20});
    off({c22, c23, c24, c25, c26, c27, c28, c29, c30, c31, c32, c33, c34, c35, c36, cc1, cc2, cc3, cc4});
    off(ps);
    // The reverse of boyAnim: here t2 is on first and the c action changes over to t1.
    off(t1);
    on(t2);
    off(littleMask);
    off(camera3);
}

void girlAnim::update() {
    using S = girlAnim;
    // The second entry is the member `s`, a menu flag in this class; in beautyTrigger the member
    // of that name belongs to a pair. The nullptr stands where beautyTrigger passes its action
    // that turns off `talk`.
    static const SelectMenu<S> menu{&S::select,
                                    &S::s,
                                    &S::range,
                                    &S::x,
                                    &S::z,
                                    nullptr,
                                    [](S& s) {
                                        // c36 is turned on before the load in both endings and is
                                        // not part of the timeline. mobile1 and mobile2 need no
                                        // restoring on this path, because only the c action turns
                                        // them off.
                                        on(s.c36);
                                        s.loadScene("Past");
                                    },
                                    &S::anim};
    // The order of the table is not the order of play. By the timeline the flags come up as a, c,
    // e, mmm, m, mm, i, k, so mmm acts at 105.2 s, well before m at 188.6 s.
    static const FlagPair<S> pairs[] = {
        {&S::a, &S::b, [](S& s) { play(s.blackB, "a1"); }},
        {&S::c, &S::d,
         [](S& s) {
             // Raised at 2.1 s, 2.0 s after the a action started its clip. mobile1 and mobile2
             // stay off until the k action.
             off(s.p1);
             on({s.p2, s.p4});
             off(s.p5);
             on(s.ps);
             off({s.mobile1, s.mobile2});
             on(s.t1);
             off(s.t2);
         }},
        {&S::e, &S::f, [](S& s) { setBool(s.animator, "Idle", true); }},
        {&S::i, &S::j, [](S& s) { play(s.blackD, "Lv1WhiteToBlack"); }},
        {&S::m, &S::n, [](S& s) { play(s.blackB, "a1"); }},
        {&S::mm, &S::nn, [](S& s) { on(s.give); }},
        {&S::mmm, &S::nnn,
         [](S& s) {
             // camera3 takes over from p2, which the c action had shown; no later action in this
             // class brings p2 back.
             off(s.p2);
             on({s.camera3, s.littleMask});
         }},
        {&S::k, &S::l,
         [](S& s) {
             // The last step, at 245.2 s. Unlike the exit action it also has to undo the c action,
             // so ps goes off and the mobile objects come back on.
             on(s.c36);
             off(s.ps);
             s.loadScene("Past");
             on({s.mobile1, s.mobile2});
         }},
    };
    runSelectMenu(*this, menu);
    runPairs(*this, pairs);
}

// Each At is the previous At plus its wait, and entries in a run may differ in length: in steps 4
// to 10, c4 comes up at 20.2 and waits 7.1, so c5 follows at 27.3. Steps 22 to 32 are 11 steps for
// 11 entries, c20 and c22 to c31. A run leaves its last entry showing, which is why steps 11, 19,
// 33 and 40 begin by hiding it. Lengthening one wait means moving all later times, including the
// start and end of each later run.
const Timeline<girlAnim>& girlAnim::timeline() {
    using S = girlAnim;
    // clang-format off
    static const Timeline<S> t = Timeline<S>()
        //    step  At     routine                                            then waits
        .step(0,    0.0,   {setStarted(&S::z)},                               0.1)
        .step(1,    0.1,   {raise(&S::a)},                                    2.0)
        .step(2,    2.1,   {raise(&S::c)},                                    1.0)
        .step(3,    3.1,   {show(&S::c1)},                                    5.7)
        .run(4, 10, 8.8, 44.4,
             {{&S::c2, 5.7}, {&S::c3, 5.7}, {&S::c4, 7.1}, {&S::c5, 5.7}, {&S::c6, 5.7}, {&S::c7, 5.7},
              {&S::c8, 5.7}})
        .step(11,  50.1,   {hide(&S::c8)},                                    1.0)
        .step(12,  51.1,   {raise(&S::e), show(&S::c9)},                      5.7)
        .run(13, 18, 56.8, 88.1,
             {{&S::c10, 5.7}, {&S::c11, 5.7}, {&S::c12, 5.7}, {&S::c13, 7.1}, {&S::c14, 7.1}, {&S::c16, 5.7}})
        .step(19,  93.8,   {hide(&S::c16), show(&S::c17)},                    5.7)
        .step(20,  99.5,   {hide(&S::c17), show(&S::c18)},                    5.7)
        .step(21, 105.2,   {hide(&S::c18), raise(&S::mmm), show(&S::c19)},    5.7)
        .run(22, 32, 110.9, 179.9,
             {{&S::c20, 7.1}, {&S::c22, 5.7}, {&S::c23, 9.1}, {&S::c24, 5.7}, {&S::c25, 8.1}, {&S::c26, 8.1},
              {&S::c27, 8.1}, {&S::c28, 5.7}, {&S::c29, 5.7}, {&S::c30, 5.7}, {&S::c31, 5.7}})
        .step(33, 185.6,   {hide(&S::c31)},                                   3.0)
        .step(34, 188.6,   {raise(&S::m)},                                    1.0)
        .step(35, 189.6,   {raise(&S::mm)},                                   2.0)
        .step(36, 191.6,   {show(&S::cc1)},                                   5.7)
        .run(37, 39, 197.3, 208.7, {&S::cc2, &S::cc3, &S::cc4},               5.7)
        .step(40, 214.4,   {hide(&S::cc4)},                                   1.0)
        .step(41, 215.4,   {raise(&S::i)},                                    3.0)
        .step(42, 218.4,   {show(&S::c32)},                                   5.7)
        .step(43, 224.1,   {hide(&S::c32), show(&S::c33)},                    5.7)
        .step(44, 229.8,   {hide(&S::c33), show(&S::c34)},                    5.7)
        .step(45, 235.5,   {hide(&S::c34)},                                   2.0)
        .step(46, 237.5,   {show(&S::c35)},                                   5.7)
        .step(47, 243.2,   {hide(&S::c35)},                                   2.0)
        .last(48, 245.2,   {raise(&S::k)});
    // clang-format on
    return t;
}

engine::Routine girlAnim::anim() {
    // Only the flags and objects of this instance change during play; the table itself is constant
    // and built once.
    return playTimeline(*this, timeline());
}

// ---------------------------------------------------------------------------------------------------
// boyAnim
// ---------------------------------------------------------------------------------------------------
void boyAnim::describe(engine::Describe& d) {
    using S = boyAnim;
    d.FIELD(select).FIELD(p1).FIELD(p2).FIELD(p3).FIELD(p4).FIELD(p5).FIELD(p6).FIELD(mobile1).FIELD(mobile2);
    d.FIELD(blackA).FIELD(blackC).FIELD(animator);
    d.FIELD(c1).FIELD(c2).FIELD(c3).FIELD(c4).FIELD(c5).FIELD(c6).FIELD(c7).FIELD(c8).FIELD(c9).FIELD(c10);
    // boyAnim has no c19, here or in start and the timeline.
    d.FIELD(c11).FIELD(c12).FIELD(c13).FIELD(c14).FIELD(c15).FIELD(c16).FIELD(c17).FIELD(c18).FIELD(c20);
    d.FIELD(c21).FIELD(c22).FIELD(c23).FIELD(c24).FIELD(c25).FIELD(c26).FIELD(c27).FIELD(c28).FIELD(c29);
    d.FIELD(ps).FIELD(t1).FIELD(t2).FIELD(t3).FIELD(camera3).FIELD(ko1).FIELD(ko2);
}

void boyAnim::start() {
    off(select);
    on(p1);
    off({p2, p3, p4});
    // p5 is on only before the scene is resolved: both the exit action and the k action turn it
    // off.
    on(p5);
    off(p6);
    on({mobile1, mobile2});
    x = false;
    // The same actor names as in girlAnim, but blackD runs the clip "BW2" here.
    findActor("a1", blackA, blackB);
    findActor("a2", blackC, blackD);
    off({c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, c14, c15, c16});
    off({c17, c18, c20, c21, c22, c23, c24, c25, c26, c27, c28, c29});
    off(ps);
    // t1, t2 and t3 take turns: t1 before the routine, t2 from the c action on, t3 after either
    // ending.
    on(t1);
    off({t2, t3});
    // The exit action relies on these three being off, as well as ps, and does not switch them.
    off({camera3, ko1, ko2});
}

void boyAnim::update() {
    using S = boyAnim;
    // No action loads a scene, so after either ending the current scene carries on. The member `s`
    // is the menu flag, as in girlAnim.
    static const SelectMenu<S> menu{&S::select,
                                    &S::s,
                                    &S::range,
                                    &S::x,
                                    &S::z,
                                    nullptr,
                                    [](S& s) {  // straight into the end state
                                        // Must lead to the same state as the k action: p1, p3, t3
                                        // and the mobile objects on, p2, p4, p5, p6, t1 and t2
                                        // off. The lists differ because the two start from
                                        // different points: here nothing has touched ps, camera3,
                                        // ko1 and ko2, while p2 may be left out of k because the
                                        // ii action already hid it. An object added to one ending
                                        // needs a check in the other.
                                        off(s.p5);
                                        on({s.mobile1, s.mobile2});
                                        on(s.p1);
                                        off({s.p2, s.p4});
                                        on(s.p3);
                                        off(s.p6);
                                        off({s.t1, s.t2});
                                        on(s.t3);
                                    },
                                    &S::anim};
    // As in girlAnim the table is not in playing order: i is raised at 157.1 s, after ii at 70.1 s
    // and iii at 130.6 s.
    static const FlagPair<S> pairs[] = {
        {&S::a, &S::b, [](S& s) { play(s.blackB, "a1"); }},
        {&S::c, &S::d,
         [](S& s) {
             // Raised at 2.1 s, 2.0 s after the a action. It shows p2 and p4 for the play; p2 goes
             // in the ii action, p4 in the k action.
             off(s.p1);
             on({s.p2, s.p4});
             off(s.p6);
             on(s.ps);
             off(s.t1);
             on(s.t2);
             off(s.t3);
             off({s.mobile1, s.mobile2});
         }},
        {&S::e, &S::f, [](S& s) { setBool(s.animator, "back", true); }},
        {&S::g, &S::h,
         [](S& s) {
             // The e action set "back" 5.0 s earlier and nothing else clears it, so both flags
             // would be true without the second call. The name is "idle" here but "Idle" in
             // girlAnim; each has to be spelled as its own animator has it.
             setBool(s.animator, "idle", true);
             setBool(s.animator, "back", false);
         }},
        {&S::i, &S::j, [](S& s) { play(s.blackD, "BW2"); }},
        {&S::ii, &S::jj,
         [](S& s) {
             // The view changes from p2 to camera3 as c13 appears. ko1 stays on when ko2 joins it
             // at 130.6 s, and both go off in the k action.
             off(s.p2);
             on({s.camera3, s.ko1});
         }},
        {&S::iii, &S::jjj, [](S& s) { on(s.ko2); }},
        {&S::k, &S::l,
         [](S& s) {  // play resumes
             // Raised by the last step, 1.5 s after the i action started its clip. camera3 goes
             // off in the same action that turns p1 back on.
             off(s.p5);
             on({s.mobile1, s.mobile2});
             on(s.p1);
             off({s.camera3, s.ko1, s.ko2});
             off(s.p4);
             on(s.p3);
             off(s.t1);
             off(s.t2);
             on(s.t3);
             off(s.ps);
         }},
    };
    runSelectMenu(*this, menu);
    runPairs(*this, pairs);
}

// Times add up as in the other timelines: in steps 6 to 10, c4 starts at 18.6 and waits 6.5, so c5
// comes at 25.1, c8 at 40.1, and its 7.0 leads to step 11 at 47.1. Where a flag and an object
// stand in one step, as with ii and c13 in step 16, the scene change and the new object share the
// same moment. The last step has no wait, since nothing follows it.
const Timeline<boyAnim>& boyAnim::timeline() {
    using S = boyAnim;
    // clang-format off
    static const Timeline<S> t = Timeline<S>()
        //    step  At     routine                                            then waits
        .step(0,    0.0,   {setStarted(&S::z)},                               0.1)
        .step(1,    0.1,   {raise(&S::a)},                                    2.0)
        .step(2,    2.1,   {raise(&S::c)},                                    1.5)
        .step(3,    3.6,   {show(&S::c1)},                                    5.0)
        .step(4,    8.6,   {hide(&S::c1), raise(&S::e), show(&S::c2)},        5.0)
        .step(5,   13.6,   {hide(&S::c2), raise(&S::g), show(&S::c3)},        5.0)
        .run(6, 10, 18.6, 40.1, {{&S::c4, 6.5}, {&S::c5, 5.0}, {&S::c6, 5.0}, {&S::c7, 5.0}, {&S::c8, 7.0}})
        .step(11,  47.1,   {hide(&S::c8)},                                    1.0)
        .step(12,  48.1,   {show(&S::c9)},                                    5.0)
        .run(13, 15, 53.1, 65.1, {{&S::c10, 5.0}, {&S::c11, 7.0}, {&S::c12, 5.0}})
        .step(16,  70.1,   {hide(&S::c12), raise(&S::ii), show(&S::c13)},     6.0)
        .run(17, 25, 76.1, 123.6,
             {{&S::c14, 7.0}, {&S::c16, 6.0}, {&S::c17, 6.0}, {&S::c18, 7.0}, {&S::c20, 5.0}, {&S::c21, 5.0},
              {&S::c22, 6.5}, {&S::c23, 5.0}, {&S::c24, 7.0}})
        .step(26, 130.6,   {hide(&S::c24), raise(&S::iii), show(&S::c25)},    5.0)
        .run(27, 30, 135.6, 150.6, {{&S::c26, 5.0}, {&S::c27, 5.0}, {&S::c28, 5.0}, {&S::c29, 6.5}})
        .step(31, 157.1,   {hide(&S::c29), raise(&S::i)},                     1.5)
        .last(32, 158.6,   {raise(&S::k)});
    // clang-format on
    return t;
}

engine::Routine boyAnim::anim() {
    // The routine is bound to this object through the first argument, so two instances could share
    // the table.
    return playTimeline(*this, timeline());
}

#undef FIELD

}  // namespace game
