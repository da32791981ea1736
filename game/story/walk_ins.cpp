/*
 * Runs five zone-triggered sequences that share one scheme. When the zone flag is set and the
 * started flag is not, update() starts a routine that plays the class's timeline. The timeline
 * raises flags at fixed times, and the table in update() maps each such flag to the scene changes
 * it causes; simple shows and hides stand in the timeline itself. start() puts the objects into
 * their opening state and looks up the animations that the table plays. Flags and references live
 * in the instance, while the tables are static and shared.
 */
#include "game/story/walk_ins.h"

#include "engine/core/registry.h"

namespace game {

// Declares a field under its own name.
#define FIELD(name) field(#name, &S::name)

// ---------------------------------------------------------------------------------------------------
// F1SlideShow
// ---------------------------------------------------------------------------------------------------
void F1SlideShow::describe(engine::Describe& d) {
    using S = F1SlideShow;
    // FIELD takes the name string from the member and its address from the local alias S, so
    // renaming a member also changes the name it is described under.
    d.FIELD(range).FIELD(Player).FIELD(p1).FIELD(p2).FIELD(p3).FIELD(p4);
}

void F1SlideShow::start() {
    off({p1, p2, p3, p4});
}

void F1SlideShow::update() {
    using S = F1SlideShow;
    // The table is built once and shared by all instances, so the lambdas must work on the s they
    // receive; a captured this would stay bound to the first instance.
    static const FlagPair<S> pairs[] = {
        {&S::a, &S::b,
         [](S& s) {
             setController(s.Player, false);
             on(s.p1);
         }},
        {&S::c, &S::d,
         [](S& s) {
             off(s.p1);
             on(s.p2);
         }},
        {&S::e, &S::f,
         [](S& s) {
             off(s.p2);
             on(s.p3);
         }},
        {&S::g, &S::h,
         [](S& s) {  // play resumes
             // p4 is not handled here: the same timeline step that raises g shows it.
             off(s.p3);
             setController(s.Player, true);
         }},
    };
    // z is set by step 0 of the timeline and not cleared in this class, so walking in again later
    // does not replay the slides.
    if (range && !z) startRoutine(anim());
    // Stands outside the condition because the flags are raised over many later frames, when the
    // start condition no longer holds.
    runPairs(*this, pairs);
}

// Each At is the previous At plus the previous wait: 0.5 + 0.2 = 0.7. A changed wait therefore
// shifts all later times. The player is frozen from 0.1 to 0.7 s, while p4 stays up until 5.7 s,
// after control is back.
const Timeline<F1SlideShow>& F1SlideShow::timeline() {
    using S = F1SlideShow;
    // clang-format off
    static const Timeline<S> t = Timeline<S>()
        //    step  At     routine                          then waits
        .step(0,    0.0,   {setStarted(&S::z)},             0.1)
        .step(1,    0.1,   {raise(&S::a)},                  0.2)
        .step(2,    0.3,   {raise(&S::c)},                  0.2)
        .step(3,    0.5,   {raise(&S::e)},                  0.2)
        .step(4,    0.7,   {raise(&S::g), show(&S::p4)},    5.0)
        .last(5,    5.7,   {hide(&S::p4)});
    // clang-format on
    return t;
}

// Not a coroutine itself: it passes on the routine that playTimeline() makes, which works on this
// object while it runs.
engine::Routine F1SlideShow::anim() {
    return playTimeline(*this, timeline());
}

// ---------------------------------------------------------------------------------------------------
// toPast2After
// ---------------------------------------------------------------------------------------------------
void toPast2After::describe(engine::Describe& d) {
    using S = toPast2After;
    // a2, a4 and a6 are left out because start() looks them up, and the flags are left out as
    // internal state.
    d.FIELD(p1).FIELD(say).FIELD(load).FIELD(m1).FIELD(m2).FIELD(m3).FIELD(muzzleflash).FIELD(audioS);
    d.FIELD(mm).FIELD(a1).FIELD(a3).FIELD(a5);
}

void toPast2After::start() {
    off({say, load, audioS});
    // These two arguments do not share a number with the object name: members a1 and a2 belong to
    // the object "a5", while a5 and a6 belong to the object "a6".
    findActor("a5", a1, a2);
    findActor("Camera4", a3, a4);
    findActor("a6", a5, a6);
    // Keeps the particles still until the c action plays them at 1.1 s. The reference may be
    // unset, hence the check here and there.
    if (auto* ps = muzzleflash.get()) ps->stop();
}

void toPast2After::update() {
    using S = toPast2After;
    static const FlagPair<S> pairs[] = {
        {&S::a, &S::b, [](S& s) { play(s.a2, "wbw5"); }},
        {&S::c, &S::d,
         [](S& s) {
             off(s.p1);
             on(s.audioS);
             // m1 and m2 come back in the last action, just before the scene is loaded; m3 is not
             // switched on again.
             off({s.m1, s.m2, s.m3});
             if (auto* ps = s.muzzleflash.get()) ps->play();
         }},
        {&S::e, &S::f,
         [](S& s) {
             play(s.a4, "camera4");
             on(s.say);
         }},
        {&S::g, &S::h,
         [](S& s) {
             play(s.a6, "wb");
             on(s.load);
         }},
        {&S::i, &S::j,
         [](S& s) {
             on({s.m1, s.m2});
             s.loadScene("Past2_After");
         }},
    };
    if (newRange && !z) {
        startRoutine(anim());
        // Tied to the start of the routine, so mm disappears on entering the zone and not at a
        // timeline step.
        destroyObject(mm);
    }
    runPairs(*this, pairs);
}

// The times add up as 0.1, 1.1, 3.1, 12.1 and 15.1. The 9 s wait after e is the time "camera4" and
// say have before g brings in load.
const Timeline<toPast2After>& toPast2After::timeline() {
    using S = toPast2After;
    // clang-format off
    static const Timeline<S> t = Timeline<S>()
        //    step  At     routine                  then waits
        .step(0,    0.0,   {setStarted(&S::z)},     0.1)
        .step(1,    0.1,   {raise(&S::a)},          1.0)
        .step(2,    1.1,   {raise(&S::c)},          2.0)
        .step(3,    3.1,   {raise(&S::e)},          9.0)
        .step(4,   12.1,   {raise(&S::g)},          3.0)
        .last(5,   15.1,   {raise(&S::i)});
    // clang-format on
    return t;
}

engine::Routine toPast2After::anim() {
    return playTimeline(*this, timeline());
}

// ---------------------------------------------------------------------------------------------------
// P2monsterTrigger
// ---------------------------------------------------------------------------------------------------
void P2monsterTrigger::describe(engine::Describe& d) {
    using S = P2monsterTrigger;
    d.FIELD(p1).FIELD(p2).FIELD(p2_5).FIELD(m1).FIELD(m2).FIELD(mask1).FIELD(mask2).FIELD(c3).FIELD(c4);
    d.FIELD(boom).FIELD(BGM1).FIELD(BGM2).FIELD(BGM3).FIELD(a3).FIELD(a5).FIELD(t1).FIELD(t2).FIELD(t3);
}

void P2monsterTrigger::start() {
    off({p2_5, mask1, mask2, c3, c4});
    // BGM1 plays until the a action silences it; BGM2 takes over when play resumes. BGM3 is
    // switched off here and not switched on by this class.
    on(BGM1);
    off({BGM2, BGM3});
    findActor("Camera2", a3, a4);
    findActor("a5", a5, a6);
    // Must be set before the g action plays boom through it; start() runs before the first
    // update().
    gunAS = ownAudioSource();
    on(t1);
    off({t2, t3});
}

void P2monsterTrigger::update() {
    using S = P2monsterTrigger;
    static const FlagPair<S> pairs[] = {
        {&S::a, &S::b,
         [](S& s) {
             play(s.a6, "wbw5");
             off({s.BGM1, s.BGM2});
         }},
        {&S::c, &S::d,
         [](S& s) {
             off(s.p1);
             on(s.p2_5);
             off({s.m1, s.m2});
         }},
        {&S::e, &S::f, [](S& s) { play(s.a4, "P2AfterMonsterTrigger"); }},
        {&S::g, &S::h,
         [](S& s) {
             oneShot(s.gunAS, s.boom);
             on(s.mask1);
         }},
        {&S::k, &S::l, [](S& s) { play(s.a6, "wbw5"); }},
        {&S::m, &S::n,
         [](S& s) {  // play resumes
             on(s.p1);
             // p2 is switched off although this class does not switch it on, so its state until
             // then is decided elsewhere.
             off({s.p2, s.p2_5});
             on({s.m1, s.m2});
             off(s.t1);
             on(s.t2);
             off(s.t3);
             off(s.BGM1);
             on(s.BGM2);
         }},
        {&S::o, &S::p,
         [](S& s) {
             off(s.mask1);
             on(s.mask2);
             // Comes 2 s after play resumes (14.1 against 16.1 s), together with the change from
             // mask1 to mask2, so the player first moves at the earlier speed.
             setRunSpeed(15.f);
         }},
    };
    if (newRange && !z) startRoutine(anim());
    runPairs(*this, pairs);
}

// c3 is up from 8.1 to 11.1 s and c4 from 11.1 to 13.1 s. Step 5 hides one and shows the other
// together, so there is no gap between them.
const Timeline<P2monsterTrigger>& P2monsterTrigger::timeline() {
    using S = P2monsterTrigger;
    // clang-format off
    static const Timeline<S> t = Timeline<S>()
        //    step  At     routine                                 then waits
        .step(0,    0.0,   {setStarted(&S::z)},                    0.1)
        .step(1,    0.1,   {raise(&S::a)},                         1.0)
        .step(2,    1.1,   {raise(&S::c)},                         2.0)
        .step(3,    3.1,   {raise(&S::e)},                         5.0)
        .step(4,    8.1,   {raise(&S::g), show(&S::c3)},           3.0)
        .step(5,   11.1,   {hide(&S::c3), show(&S::c4)},           2.0)
        .step(6,   13.1,   {raise(&S::k), hide(&S::c4)},           1.0)
        .step(7,   14.1,   {raise(&S::m)},                         2.0)
        .last(8,   16.1,   {raise(&S::o)});
    // clang-format on
    return t;
}

engine::Routine P2monsterTrigger::anim() {
    return playTimeline(*this, timeline());
}

// ---------------------------------------------------------------------------------------------------
// P3A6_monsterTrigger
// ---------------------------------------------------------------------------------------------------
void P3A6_monsterTrigger::describe(engine::Describe& d) {
    using S = P3A6_monsterTrigger;
    d.FIELD(blackA).FIELD(blackE).FIELD(mobile1).FIELD(mobile2);
    d.FIELD(p1).FIELD(p2).FIELD(p3).FIELD(p4).FIELD(p5).FIELD(c3).FIELD(c4).FIELD(c5).FIELD(c6);
    d.FIELD(t1).FIELD(t2).FIELD(t3).FIELD(bgm1).FIELD(bgm2);
}

void P3A6_monsterTrigger::start() {
    findActor("a1", blackA, blackB);
    findActor("king", blackE, blackF);
    // p1 and t1 are the opening state. The c action swaps them for p2 and t2, and the k action
    // ends with p1, p4, p5 and t3 on.
    on(p1);
    off({p2, p3, p4, p5});
    off({c3, c4, c5, c6});
    on(t1);
    off({t2, t3});
    on(bgm1);
    off(bgm2);
}

void P3A6_monsterTrigger::update() {
    using S = P3A6_monsterTrigger;
    static const FlagPair<S> pairs[] = {
        {&S::a, &S::b, [](S& s) { play(s.blackB, "wbw"); }},
        {&S::c, &S::d,
         [](S& s) {
             off(s.p1);
             on(s.p2);
             off({s.mobile1, s.mobile2});
             off(s.t1);
             on(s.t2);
             off(s.t3);
         }},
        {&S::g, &S::h,
         [](S& s) {
             // p2 stays on beside p3 here; both go off together in the k action.
             on(s.p3);
             play(s.blackF, "kingUp");
         }},
        {&S::i, &S::j, [](S& s) { play(s.blackB, "wbw"); }},
        {&S::k, &S::l,
         [](S& s) {  // play resumes
             on(s.p1);
             off({s.p2, s.p3});
             on({s.p4, s.p5});
             on({s.mobile1, s.mobile2});
             off({s.t1, s.t2});
             on(s.t3);
             // The music changes only here, so bgm1 keeps playing through the whole cutscene,
             // unlike in P2monsterTrigger, where it stops at the start.
             off(s.bgm1);
             on(s.bgm2);
             setRunSpeed(15.f);
         }},
    };
    // The started flag is zz in this class, and step 0 of the timeline must set the same one.
    if (range && !zz) startRoutine(anim());
    runPairs(*this, pairs);
}

const Timeline<P3A6_monsterTrigger>& P3A6_monsterTrigger::timeline() {
    using S = P3A6_monsterTrigger;
    // clang-format off
    static const Timeline<S> t = Timeline<S>()
        //    step  At     routine                          then waits
        .step(0,    0.0,   {setStarted(&S::zz)},            0.1)
        .step(1,    0.1,   {raise(&S::a)},                  1.0)
        .step(2,    1.1,   {raise(&S::c)},                  3.0)
        .step(3,    4.1,   {raise(&S::g)},                  1.0)
        .step(4,    5.1,   {show(&S::c3)},                  5.5)
        .run(5, 7, 10.6, 21.6, {&S::c4, &S::c5, &S::c6},    5.5)
        .step(8,   27.1,   {hide(&S::c6)},                  0.5)
        .step(9,   27.6,   {raise(&S::i)},                  1.0)
        .last(10,  28.6,   {raise(&S::k)});
    // clang-format on
    return t;
}

engine::Routine P3A6_monsterTrigger::anim() {
    return playTimeline(*this, timeline());
}

// ---------------------------------------------------------------------------------------------------
// toFinal
// ---------------------------------------------------------------------------------------------------
void toFinal::describe(engine::Describe& d) {
    using S = toFinal;
    d.FIELD(a1).FIELD(shootAC).FIELD(m1).FIELD(m2).FIELD(m3).FIELD(Player);
}

void toFinal::start() {
    findActor("a1", a1, a2);
    gunAS = ownAudioSource();
}

void toFinal::update() {
    using S = toFinal;
    static const FlagPair<S> pairs[] = {
        {&S::a, &S::b,
         [](S& s) {
             play(s.a2, "toWhite");
             oneShot(s.gunAS, s.shootAC);
             // Not undone in this class: the player stays frozen until the next scene is loaded.
             setController(s.Player, false);
             off({s.m1, s.m2, s.m3});
         }},
        {&S::c, &S::d, [](S& s) { s.loadScene("FinalStory1"); }},
    };
    if (range && !z) startRoutine(anim());
    runPairs(*this, pairs);
}

// The first wait is 0.01 s instead of the 0.1 s used by the other sequences, so the effect follows
// the entry almost at once. The 5.5 s after it leave time for "toWhite" and the sound, and the
// load comes at 0.01 + 5.5 = 5.51 s.
const Timeline<toFinal>& toFinal::timeline() {
    using S = toFinal;
    // clang-format off
    static const Timeline<S> t = Timeline<S>()
        //    step  At     routine                  then waits
        .step(0,    0.0,   {setStarted(&S::z)},     0.01)
        .step(1,    0.01,  {raise(&S::a)},          5.5)
        .last(2,    5.51,  {raise(&S::c)});
    // clang-format on
    return t;
}

engine::Routine toFinal::anim() {
    return playTimeline(*this, timeline());
}

#undef FIELD

}  // namespace game
