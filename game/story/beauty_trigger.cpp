// beautyTrigger.
#include "engine/core/registry.h"
#include "game/story/memories.h"

namespace game {

namespace {
using S = beautyTrigger;
}
// Declares a field under its own name.
#define FIELD(name) field(#name, &S::name)

void beautyTrigger::describe(engine::Describe& d) {
    // FIELD registers a member under its own name, so renaming the member renames the field as
    // well. The flags and the references a2 and a4 are left out: start fills those two itself. The
    // c numbers jump from c27 to c29 here, in start and in the timeline, so don't treat them as an
    // unbroken range.
    d.FIELD(all).FIELD(select).FIELD(m1).FIELD(m2).FIELD(m3).FIELD(m4).FIELD(m5);
    d.FIELD(p0).FIELD(p1).FIELD(p2).FIELD(p3).FIELD(p4).FIELD(p5).FIELD(p6).FIELD(p7).FIELD(p8).FIELD(p9);
    d.FIELD(wait).FIELD(bCube).FIELD(PlayPause);
    d.FIELD(c1).FIELD(c2).FIELD(c3).FIELD(c4).FIELD(c5).FIELD(c6).FIELD(c7).FIELD(c8).FIELD(c9).FIELD(c10);
    d.FIELD(c11).FIELD(c12).FIELD(c13).FIELD(c14).FIELD(c15).FIELD(c16).FIELD(c17).FIELD(c18).FIELD(c19);
    d.FIELD(c20).FIELD(c21).FIELD(c22).FIELD(c23).FIELD(c24).FIELD(c25).FIELD(c26).FIELD(c27).FIELD(c29);
    d.FIELD(c30).FIELD(c31).FIELD(c32).FIELD(c33).FIELD(c34).FIELD(c35).FIELD(c36).FIELD(c37).FIELD(c38);
    d.FIELD(c39).FIELD(c40).FIELD(c41).FIELD(c42).FIELD(c43).FIELD(c44).FIELD(c45).FIELD(c46);
    d.FIELD(family).FIELD(talk).FIELD(a1).FIELD(a3).FIELD(t1).FIELD(t2).FIELD(t3);
    d.FIELD(e1).FIELD(e2).FIELD(e3).FIELD(e4).FIELD(e5).FIELD(BGM1).FIELD(BGM2).FIELD(BGM3);
}

void beautyTrigger::start() {
    // The state set here is what both endings build on. The exit action in update switches only
    // what differs from it, so a change in this method has to be checked against that action too.
    off(select);
    on({m1, m2});
    off({p2, p3, p4, p5, p6, p7, p8, p9});
    off(PlayPause);
    off(wait);
    x = false;
    // Each call fills two references: the registered one and the one that update hands to play.
    // Actor "a1" therefore goes with the member a2, and actor "a2" with the member a4; the member
    // a2 is not the actor "a2".
    findActor("a1", a1, a2);
    findActor("a2", a3, a4);
    off({c1,  c2,  c3,  c4,  c5,  c6,  c7,  c8,  c9,  c10, c11,
         c12, c13, c14, c15, c16, c17, c18, c19, c20, c21, c22});
    off({c23, c24, c25, c26, c27, c29, c30, c31, c32, c33, c34, c35, c36, c37, c38, c39, c40, c41, c42, c43});
    off({c44, c45, c46});
    off(family);
    on(t1);
    off({t2, t3});
    off({e1, e2, e3, e4, e5});
    off(m3);
    on(m4);
    off(m5);
    on({BGM1, BGM2});
    off(BGM3);
}

void beautyTrigger::update() {
    // Static, so one table serves every instance. It holds member pointers and lambdas without
    // captures, and an action reaches its object only through `s`.
    static const SelectMenu<S> menu{&S::select,
                                    &S::ss,
                                    &S::range,
                                    &S::x,
                                    &S::z,
                                    [](S& s) { off(s.talk); },
                                    [](S& s) {  // straight into the end state
                                        // Does at once what the q and s actions do at the end of
                                        // the routine. m1 and m2 are not mentioned because start
                                        // left them on and the c action, which turns them off, has
                                        // not run. p1 is listed for the same reason: it is c that
                                        // would have hidden it.
                                        off({s.talk, s.p0, s.p1, s.bCube});
                                        on({s.p8, s.p9});
                                        off({s.t1, s.t2});
                                        on(s.t3);
                                        on({s.e1, s.e2, s.e3, s.e4, s.e5});
                                        on(s.m3);
                                        off(s.m4);
                                        on(s.m5);
                                        off({s.BGM1, s.BGM2});
                                        on(s.BGM3);
                                        s.destroyObject(s.all);
                                    },
                                    &S::anim};
    // Links the routine to the scene: a timeline step raises the first flag of a pair, and
    // runPairs, called from update, carries out the action. Each first flag here is raised by
    // exactly one step, so a new pair also needs a step that raises it.
    static const FlagPair<S> pairs[] = {
        {&S::a, &S::b, [](S& s) { play(s.a2, "wbw"); }},
        {&S::c, &S::d,
         [](S& s) {
             // Raised at 2.1 s, 2.0 s after the a action started its clip. m1 and m2 stay off for
             // the rest of the routine until the q action brings them back.
             off({s.m1, s.m2});
             on(s.PlayPause);
             off(s.p1);
             on({s.p2, s.p3});
             off(s.t1);
             on(s.t2);
             off(s.t3);
         }},
        {&S::e, &S::f,
         [](S& s) {
             // Raised at 12.0 s. Later p4 is exchanged for p6 and p7 and back again by timeline
             // steps 44 and 47 directly, without a pair.
             off({s.p2, s.p3});
             on({s.p4, s.p5});
         }},
        {&S::g, &S::h, [](S& s) { play(s.a2, "wbw"); }},
        {&S::i, &S::j, [](S& s) { play(s.a2, "wbw"); }},
        {&S::k, &S::l, [](S& s) { play(s.a2, "wbw"); }},
        {&S::m, &S::n, [](S& s) { play(s.a2, "wbw"); }},
        {&S::o, &S::p, [](S& s) { play(s.a4, "wbw2"); }},
        {&S::q, &S::r,
         [](S& s) {  // play resumes
             // Raised at 295.7 s. Takes back what the c and e actions set up. p6 and p7 are not
             // listed because step 47 already hid them at 241.7 s and showed p4 again.
             off({s.p4, s.p5, s.p0, s.bCube});
             on({s.p8, s.p9});
             on({s.m1, s.m2, s.m3});
             off(s.m4);
             on(s.m5);
             off({s.t1, s.t2});
             on(s.t3);
             off({s.BGM1, s.BGM2});
             on(s.BGM3);
             off(s.PlayPause);
         }},
        {&S::s, &S::t,
         [](S& s) {
             // Raised by the last step at 298.7 s, 3.0 s after the q action; the exit action does
             // both parts in one go.
             on({s.e1, s.e2, s.e3, s.e4, s.e5});
             s.destroyObject(s.all);
         }},
    };
    runSelectMenu(*this, menu);
    runPairs(*this, pairs);
}

// Each At is the previous At plus its wait: step 2 at 2.1 waits 5.9, so step 3 stands at 8.0. A
// run names its first and last step with their times: 6 to 28 are 23 steps for the 23 entries c3
// to c25, the last at 154.3, and its wait of 5.9 leads to step 29 at 160.2. Changing one wait
// shifts all later times. The last entry of a run stays up until the next step hides it, as step
// 29 does with c25.
const Timeline<S>& beautyTrigger::timeline() {
    // clang-format off
    static const Timeline<S> t = Timeline<S>()
        //    step  At     routine                                            then waits
        .step(0,    0.0,   {setStarted(&S::z)},                               0.1)
        .step(1,    0.1,   {raise(&S::a)},                                    2.0)
        .step(2,    2.1,   {raise(&S::c), show(&S::c1)},                      5.9)
        .step(3,    8.0,   {hide(&S::c1), show(&S::wait)},                    4.0)
        .step(4,   12.0,   {raise(&S::e), hide(&S::wait)},                    1.0)
        .step(5,   13.0,   {show(&S::c2)},                                    5.9)
        .run(6, 28, 18.9, 154.3,
             {{&S::c3, 5.9}, {&S::c4, 5.9}, {&S::c5, 5.9}, {&S::c6, 5.9}, {&S::c7, 5.9}, {&S::c8, 5.9},
              {&S::c9, 5.9}, {&S::c10, 5.9}, {&S::c11, 5.9}, {&S::c12, 5.9}, {&S::c13, 5.9}, {&S::c14, 6.7},
              {&S::c15, 6.7}, {&S::c16, 6.7}, {&S::c17, 6.7}, {&S::c18, 6.7}, {&S::c19, 6.7}, {&S::c20, 5.9},
              {&S::c21, 6.7}, {&S::c22, 5.9}, {&S::c23, 5.9}, {&S::c24, 5.9}, {&S::c25, 5.9}})
        .step(29, 160.2,   {hide(&S::c25), raise(&S::g)},                     1.0)
        .step(30, 161.2,   {show(&S::family)},                                2.0)
        .step(31, 163.2,   {show(&S::c26)},                                   5.9)
        .step(32, 169.1,   {hide(&S::c26), show(&S::c27)},                    6.7)
        .step(33, 175.8,   {hide(&S::c27), raise(&S::i)},                     1.0)
        .step(34, 176.8,   {hide(&S::family)},                                2.0)
        .step(35, 178.8,   {show(&S::c29)},                                   5.3)
        .run(36, 42, 184.1, 222.1,
             {{&S::c30, 5.3}, {&S::c31, 6.7}, {&S::c32, 6.7}, {&S::c33, 6.7}, {&S::c34, 5.9}, {&S::c35, 6.7},
              {&S::c36, 6.7}})
        .step(43, 228.8,   {hide(&S::c36), raise(&S::k)},                     1.5)
        .step(44, 230.3,   {hide(&S::p4), show(&S::p6), show(&S::p7)},        4.0)
        .step(45, 234.3,   {show(&S::c38)},                                   5.9)
        .step(46, 240.2,   {hide(&S::c38), raise(&S::m)},                     1.5)
        .step(47, 241.7,   {show(&S::p4), hide(&S::p6), hide(&S::p7)},        2.0)
        .step(48, 243.7,   {show(&S::c39)},                                   5.9)
        .run(49, 55, 249.6, 285.0,
             {{&S::c40, 5.9}, {&S::c41, 5.9}, {&S::c42, 5.9}, {&S::c43, 5.9}, {&S::c44, 5.9}, {&S::c45, 5.9},
              {&S::c46, 6.7}})
        .step(56, 291.7,   {hide(&S::c46)},                                   1.0)
        .step(57, 292.7,   {raise(&S::o)},                                    3.0)
        .step(58, 295.7,   {raise(&S::q)},                                    3.0)
        .last(59, 298.7,   {raise(&S::s)});
    // clang-format on
    return t;
}

engine::Routine beautyTrigger::anim() {
    // The table is shared and constant, so the object to act on is passed beside it.
    return playTimeline(*this, timeline());
}

#undef FIELD

}  // namespace game
