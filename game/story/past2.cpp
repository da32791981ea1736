// Past2Starter and P2AfterFinal.
#include "engine/core/registry.h"
#include "game/story/memories.h"

namespace game {

// Declares a field under its own name.
#define FIELD(name) field(#name, &S::name)

// ---------------------------------------------------------------------------------------------------
// Past2Starter
// ---------------------------------------------------------------------------------------------------
void Past2Starter::describe(engine::Describe& d) {
    using S = Past2Starter;
    // Only the public references are listed. blackB, blackD and blackF are not, so start() has to
    // look them up, and the flags begin from their initialisers. FIELD builds the text name from
    // the member name, so renaming a member also renames its field.
    d.FIELD(select).FIELD(p1).FIELD(p2).FIELD(p3).FIELD(p4).FIELD(p5).FIELD(p6).FIELD(p7);
    d.FIELD(mobile1).FIELD(mobile2).FIELD(blackA).FIELD(blackC).FIELD(blackE);
    d.FIELD(c1).FIELD(c2).FIELD(c3).FIELD(c4).FIELD(c5).FIELD(c6).FIELD(c7).FIELD(c8).FIELD(c9).FIELD(c10);
    d.FIELD(c11).FIELD(c12).FIELD(c13).FIELD(c14).FIELD(c15).FIELD(c16).FIELD(c17).FIELD(c18).FIELD(c19);
    d.FIELD(c20).FIELD(c21).FIELD(c22).FIELD(c23).FIELD(c24).FIELD(c25);
    d.FIELD(cc1).FIELD(cc2).FIELD(cc3).FIELD(cc4).FIELD(cc5).FIELD(cc6).FIELD(ps).FIELD(t1).FIELD(t2);
}

// The opening state has the menu, p2 and t1 up. mobile1 and mobile2 stay off because play has not
// begun; either the skip in update() or flag i turns them on.
void Past2Starter::start() {
    on(select);
    off(p1);
    on(p2);
    off({p3, p4, p5, p6, p7});
    off({mobile1, mobile2});
    // The second reference in each call is the one the pairs play clips on: blackB for "around",
    // blackD for "wbw5" and blackF for "wbw2". The lookups go by name, so an object renamed in the
    // scene needs the same change here.
    findActor("Camera2", blackA, blackB);
    findActor("a5", blackC, blackD);
    findActor("a2", blackE, blackF);
    off({c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, c14, c15, c16, c17, c18, c19, c20, c21});
    off({c22, c23, c24, c25, cc1, cc2, cc3, cc4, cc5, cc6});
    off(ps);
    on(t1);
    off(t2);
}

void Past2Starter::update() {
    using S = Past2Starter;
    // The table is static and shared, so each action gets the object as s instead of capturing
    // this. The timeline raises the first flag of a pair, and runPairs() then acts on it. "wbw5"
    // is played twice and so needs two pairs: flag c at 11.5 s and flag ee at 169.0 s, each 1.0 s
    // before the pair that swaps the pictures (e at 12.5 s, eee at 170.0 s).
    static const FlagPair<S> pairs[] = {
        {&S::a, &S::b, [](S& s) { play(s.blackB, "around"); }},
        {&S::c, &S::d, [](S& s) { play(s.blackD, "wbw5"); }},
        {&S::e, &S::f,
         [](S& s) {
             on(s.p4);
             off(s.p2);
             // ps stays on from here, at 12.5 s, until flag i takes it off at 193.5 s.
             on({s.p3, s.ps});
         }},
        {&S::ee, &S::ff, [](S& s) { play(s.blackD, "wbw5"); }},
        {&S::eee, &S::fff,
         [](S& s) {
             off({s.p4, s.p3});
             on({s.p5, s.p6, s.p7});
         }},
        {&S::g, &S::h, [](S& s) { play(s.blackF, "wbw2"); }},
        {&S::i, &S::j,
         [](S& s) {  // play resumes
             on(s.p1);
             // In a full run p2, p3 and p4 are already off by now, so the list really changes only
             // p5, p6 and p7.
             off({s.p2, s.p3, s.p4, s.p5, s.p6, s.p7});
             on({s.mobile1, s.mobile2});
             off(s.ps);
             off(s.t1);
             on(s.t2);
         }},
    };
    // The menu is up from the first frame: no toggle, and "watch" starts the routine itself. The skip
    // puts the scene into the end state at once but leaves a running routine be.
    if (wentDown(inputs::exit)) {
        off(select);
        on(p1);
        off({p2, p3, p4});
        off(t1);
        on(t2);
        on({mobile1, mobile2});
    }
    // Step 0 of the routine raises z, so a later press does not start a second run beside the
    // first.
    if (wentDown(inputs::watch) && !z) {
        off(select);
        startRoutine(anime());
    }
    runPairs(*this, pairs);
}

// Each At is the previous At plus the previous wait, for example 1.5 + 10.0 = 11.5, so changing
// one wait shifts every later At. The run covers the 22 captions c2 to c23 as steps 5 to 26; its
// two times are when the first and the last caption appear. c23 comes up at 145.0 for 5.5 s, which
// gives 150.5, where step 27 has to hide it. Flag i gives play back at 193.5 s, but c24 and c25
// still follow, so the routine runs on until 204.5 s.
const Timeline<Past2Starter>& Past2Starter::timeline() {
    using S = Past2Starter;
    // clang-format off
    static const Timeline<S> t = Timeline<S>()
        //    step  At     routine                                            then waits
        .step(0,    0.0,   {setStarted(&S::z)},                               1.5)
        .step(1,    1.5,   {raise(&S::a)},                                   10.0)
        .step(2,   11.5,   {raise(&S::c)},                                    1.0)
        .step(3,   12.5,   {raise(&S::e)},                                    0.5)
        .step(4,   13.0,   {show(&S::c1)},                                    5.5)
        .run(5, 26, 18.5, 145.0,
             {{&S::c2, 5.5}, {&S::c3, 5.5}, {&S::c4, 5.5}, {&S::c5, 5.5}, {&S::c6, 6.5}, {&S::c7, 6.5},
              {&S::c8, 5.5}, {&S::c9, 6.5}, {&S::c10, 5.5}, {&S::c11, 7.5}, {&S::c12, 5.5}, {&S::c13, 5.5},
              {&S::c14, 6.5}, {&S::c15, 5.5}, {&S::c16, 5.5}, {&S::c17, 5.5}, {&S::c18, 6.5}, {&S::c19, 5.5},
              {&S::c20, 7.5}, {&S::c21, 6.5}, {&S::c22, 6.5}, {&S::c23, 5.5}})
        .step(27, 150.5,   {hide(&S::c23)},                                   1.0)
        .step(28, 151.5,   {show(&S::cc1)},                                   5.5)
        .step(29, 157.0,   {hide(&S::cc1), show(&S::cc2)},                    5.5)
        .step(30, 162.5,   {hide(&S::cc2), show(&S::cc3)},                    6.5)
        .step(31, 169.0,   {hide(&S::cc3), raise(&S::ee)},                    1.0)
        .step(32, 170.0,   {raise(&S::eee)},                                  3.0)
        .step(33, 173.0,   {show(&S::cc4)},                                   5.5)
        .step(34, 178.5,   {hide(&S::cc4), show(&S::cc5)},                    5.5)
        .step(35, 184.0,   {hide(&S::cc5), show(&S::cc6)},                    5.5)
        .step(36, 189.5,   {hide(&S::cc6)},                                   1.0)
        .step(37, 190.5,   {raise(&S::g)},                                    3.0)
        .step(38, 193.5,   {raise(&S::i)},                                    1.0)
        .step(39, 194.5,   {show(&S::c24)},                                   5.0)
        .step(40, 199.5,   {hide(&S::c24), show(&S::c25)},                    5.0)
        .last(41, 204.5,   {hide(&S::c25)});
    // clang-format on
    return t;
}

engine::Routine Past2Starter::anime() {
    return playTimeline(*this, timeline());
}

// ---------------------------------------------------------------------------------------------------
// P2AfterFinal
// ---------------------------------------------------------------------------------------------------
void P2AfterFinal::describe(engine::Describe& d) {
    using S = P2AfterFinal;
    // The numbering has gaps: p12, p13, p15, p16 and c1 to c5 are not members. a2 and a4 are left
    // out because start() looks them up.
    d.FIELD(all).FIELD(select).FIELD(animator);
    d.FIELD(p1).FIELD(p2).FIELD(p3).FIELD(p4).FIELD(p5).FIELD(p6).FIELD(p7).FIELD(p8).FIELD(p9).FIELD(p10);
    d.FIELD(p11).FIELD(p14).FIELD(p17).FIELD(p18).FIELD(p19).FIELD(mobile1).FIELD(mobile2);
    d.FIELD(c6).FIELD(c7).FIELD(c8).FIELD(c9).FIELD(c10).FIELD(c11).FIELD(c12).FIELD(c13).FIELD(c14);
    d.FIELD(c15).FIELD(c16).FIELD(c17).FIELD(c18).FIELD(c19).FIELD(c20).FIELD(c21).FIELD(c22);
    d.FIELD(a1).FIELD(a3).FIELD(ps).FIELD(t1).FIELD(t2).FIELD(t3).FIELD(t4);
}

void P2AfterFinal::start() {
    // The menu starts hidden, unlike in Past2Starter, because it waits for the player to enter the
    // zone. Play is already going on, so mobile1 and mobile2 start on and stay so until flag c.
    off(select);
    x = false;
    on(p1);
    off({p2, p3, p4, p5, p6, p7, p8, p9, p10, p11});
    off({p14, p17, p18, p19});
    on({mobile1, mobile2});
    off({c6, c7, c8, c9, c10, c11, c12, c13, c14, c15, c16, c17, c18, c19, c20, c21, c22});
    findActor("a10", a1, a2);
    findActor("a11", a3, a4);
    off(ps);
}

void P2AfterFinal::update() {
    using S = P2AfterFinal;
    // The menu works through member pointers, so one static table serves any instance. range is
    // the flag that zoneFlag() hands to the base class, which ties the menu to the zone, and z is
    // the one step 0 of the timeline raises. The routine is passed as &S::anim, so update() does
    // not start it itself.
    static const SelectMenu<S> menu{&S::select,
                                    &S::s,
                                    &S::range,
                                    &S::x,
                                    &S::z,
                                    [](S& s) { off(s.p10); },
                                    [](S& s) {
                                        // The switches below follow the load request and leave t1
                                        // to t4 as flag i does at the end of a watched run: the
                                        // first three off, t4 on.
                                        s.loadScene("Past2_After2");
                                        off(s.p10);
                                        off({s.t1, s.t2, s.t3});
                                        on(s.t4);
                                    },
                                    &S::anim};
    static const FlagPair<S> pairs[] = {
        {&S::a, &S::b, [](S& s) { play(s.a2, "wbw10"); }},
        {&S::c, &S::d,
         [](S& s) {
             // Flag c comes at 1.4 s, 1.2 s after "wbw10" starts. It takes mobile1 and mobile2
             // away for the length of the sequence; flag i brings them back at 106.2 s.
             off(s.p1);
             on({s.p2, s.p3, s.p4});
             off({s.mobile1, s.mobile2});
             off({s.t1, s.t2});
             on(s.t3);
             on(s.ps);
         }},
        {&S::e, &S::f, [](S& s) { on(s.p11); }},
        {&S::g, &S::h, [](S& s) { play(s.a4, "wbw11"); }},
        {&S::i, &S::j,
         [](S& s) {  // play resumes
             // p11 has been on since flag e at 86.1 s and goes off here, 1.2 s after "wbw11"
             // starts.
             off({s.p3, s.p4});
             on({s.p5, s.p6, s.p7, s.p8, s.p9});
             off(s.p11);
             on({s.p14, s.p17, s.p18, s.p19});
             on({s.mobile1, s.mobile2});
             off({s.t1, s.t2, s.t3});
             on(s.t4);
             off(s.ps);
             setBool(s.animator, "scary", true);
         }},
        {&S::k, &S::l, [](S& s) { s.destroyObject(s.all); }},
    };
    runSelectMenu(*this, menu);
    runPairs(*this, pairs);
}

// The run shows the 13 captions c7 to c19 as steps 4 to 16. c19 appears at 80.2 and lasts 5.9 s,
// which gives the 86.1 of step 17, where it is hidden. Flag k must stay last: its pair destroys
// `all`, and the 1.2 s wait before it lets flag i switch the scene back to play first.
const Timeline<P2AfterFinal>& P2AfterFinal::timeline() {
    using S = P2AfterFinal;
    // clang-format off
    static const Timeline<S> t = Timeline<S>()
        //    step  At     routine                                            then waits
        .step(0,    0.0,   {setStarted(&S::z)},                               0.2)
        .step(1,    0.2,   {raise(&S::a)},                                    1.2)
        .step(2,    1.4,   {raise(&S::c)},                                    2.0)
        .step(3,    3.4,   {show(&S::c6)},                                    5.9)
        .run(4, 16, 9.3, 80.2,
             {{&S::c7, 5.9}, {&S::c8, 6.5}, {&S::c9, 5.9}, {&S::c10, 3.0}, {&S::c11, 6.5}, {&S::c12, 6.5},
              {&S::c13, 6.5}, {&S::c14, 5.9}, {&S::c15, 5.9}, {&S::c16, 5.9}, {&S::c17, 5.9}, {&S::c18, 6.5},
              {&S::c19, 5.9}})
        .step(17,  86.1,   {hide(&S::c19), raise(&S::e), show(&S::c20)},      5.9)
        .step(18,  92.0,   {hide(&S::c20), show(&S::c21)},                    5.9)
        .step(19,  97.9,   {hide(&S::c21), show(&S::c22)},                    5.9)
        .step(20, 103.8,   {hide(&S::c22)},                                   1.2)
        .step(21, 105.0,   {raise(&S::g)},                                    1.2)
        .step(22, 106.2,   {raise(&S::i)},                                    1.2)
        .last(23, 107.4,   {raise(&S::k)});
    // clang-format on
    return t;
}

engine::Routine P2AfterFinal::anim() {
    return playTimeline(*this, timeline());
}

#undef FIELD

}  // namespace game
