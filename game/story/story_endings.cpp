/*
 * Plays two long cutscenes that both close on a background, a picture with text, and a button. In
 * each, start() sets the opening state of the objects and finds the animated actors by tag, which
 * update() needs before it can play clips on them. Choosing "watch" starts a routine that walks
 * the timeline. The timeline switches captions itself and raises flags for larger changes, and
 * update() answers those flags through its table of pairs. Timing is therefore edited in
 * timeline() and staging in update(), and a flag has to match in both. One scene shows its menu at
 * once; the other opens it inside a zone.
 */
#include "game/story/story_endings.h"

#include "engine/core/registry.h"

namespace game {

// Declares a field under its own name.
#define FIELD(name) field(#name, &S::name)

// ---------------------------------------------------------------------------------------------------
// Floor3After
// ---------------------------------------------------------------------------------------------------
namespace {
using S = Floor3After;
}

// FIELD turns the member's name into the declared name, so renaming a member also changes the name
// it is known by here. The animation references, such as blackB, are left out because start()
// fills them from the tagged objects.
void Floor3After::describe(engine::Describe& d) {
    d.FIELD(select).FIELD(p1).FIELD(p2).FIELD(p3).FIELD(p4).FIELD(p45).FIELD(p5).FIELD(p6);
    d.FIELD(blackA).FIELD(mobile1).FIELD(mobile2).FIELD(mobile3).FIELD(mobile4);
    d.FIELD(c1).FIELD(c2).FIELD(c3).FIELD(c4).FIELD(c5).FIELD(c6).FIELD(c7).FIELD(c8).FIELD(c9);
    d.FIELD(c10).FIELD(c11).FIELD(c12).FIELD(c13).FIELD(c14).FIELD(c15).FIELD(c16).FIELD(c17);
    d.FIELD(c18).FIELD(c19).FIELD(c20).FIELD(c21).FIELD(c22).FIELD(c23).FIELD(c24).FIELD(c25);
    d.FIELD(c26).FIELD(c26_2).FIELD(c27).FIELD(c28).FIELD(c29);
    d.FIELD(animator).FIELD(animator2).FIELD(BGM1).FIELD(BGM2).FIELD(turnA).FIELD(turnC);
    d.FIELD(finalA).FIELD(finalC).FIELD(finalE).FIELD(button).FIELD(ps);
}

// Sets the opening picture, with the menu already up. Objects not named here, such as mobile3 and
// mobile4, keep the state the scene gives them.
void Floor3After::start() {
    on(select);
    off(p1);
    on({p2, p3});
    off({p4, p45});
    on(p5);
    off(p6);
    // The lookup sees active objects only. If the actor is inactive at this moment, both
    // references stay empty and its later clips are silently skipped.
    findActor("a1", blackA, blackB);
    off({mobile1, mobile2});
    off({BGM1, BGM2});
    // The timeline shows captions one after another and hides those it has shown, so all of them
    // have to begin hidden.
    off({c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, c14, c15});
    off({c16, c17, c18, c19, c20, c21, c22, c23, c24, c25, c26, c26_2, c27, c28, c29});
    findActor("a2", turnA, turnB);
    findActor("a3", turnC, turnD);
    findActor("a4", finalA, finalB);
    findActor("a7", finalC, finalD);
    findActor("a6", finalE, finalF);
    off(button);
    off(ps);
}

// Runs the menu and then the flag pairs every frame. The pairs are what turn a flag raised by the
// running timeline into a visible change.
void Floor3After::update() {
    // Built once and shared by every instance, which is why each action receives the object as a
    // parameter and captures nothing. The first flag in an entry is the one the timeline raises;
    // the second belongs to the same entry, so each entry needs two flags of its own.
    static const FlagPair<S> pairs[] = {
        {&S::a, &S::b,
         [](S& s) {
             // Reached at 22.5 s, two seconds after caption c4 is hidden and two seconds before c5
             // appears, so the clip plays with no caption up.
             play(s.blackB, "toOpacity");
             on(s.ps);
         }},
        {&S::c, &S::d, [](S& s) { setBool(s.animator, "notCry", true); }},
        {&S::e, &S::f,
         [](S& s) {
             // At 93.0 s the animator, the music and the panels change together. The p5 to p6
             // switch is a separate flag because it comes one second later, at 94.0 s.
             setBool(s.animator, "Idle", true);
             setBool(s.animator, "notCry", false);
             off(s.BGM1);
             on(s.BGM2);
             on({s.p4, s.p45});
             play(s.turnB, "toggle");
             play(s.turnD, "toggleText");
         }},
        {&S::g, &S::h,
         [](S& s) {
             off(s.p5);
             on(s.p6);
         }},
        {&S::i, &S::j, [](S& s) { setBool(s.animator2, "idle", true); }},
        {&S::k, &S::l,
         [](S& s) {
             // The ending background starts at 174.5 s, but the panels are left up here. They go
             // through flag kk at 178.5 s, giving the background clip four seconds before what was
             // on screen is removed.
             off(s.ps);
             off({s.mobile3, s.mobile4});
             play(s.finalB, kEndingBG);
         }},
        {&S::kk, &S::ll,
         [](S& s) {
             // Raised in the same step that shows c27, so the last three captions appear with
             // these panels gone.
             off({s.p4, s.p45, s.p5, s.p6});
         }},
        {&S::m, &S::n,
         [](S& s) {
             // Text and picture are separate actors, started by one flag so that they begin in the
             // same frame, at 202.0 s. The button follows four seconds later through flag o.
             play(s.finalD, kEndingText);
             play(s.finalF, kEndingPic);
         }},
        {&S::o, &S::p, [](S& s) { on(s.button); }},
    };
    // The menu is up from the first frame: no toggle, and "watch" starts the routine itself.
    if (wentDown(inputs::exit)) {
        // The scene change is only requested here and happens at the end of the frame, so the rest
        // of update() still runs once.
        off(select);
        loadScene("Floor3_After2");
    }
    // z is set by step 0 of the timeline. Testing it keeps a second "watch" press from starting
    // another routine over the running one.
    if (wentDown(inputs::watch) && !z) {
        off(select);
        startRoutine(anime());
        // start() left both music objects off, so music begins with this choice. BGM1 stays on
        // until flag e swaps it for BGM2.
        on(BGM1);
        off(BGM2);
    }
    runPairs(*this, pairs);
}

// Each step's time is the previous step's time plus its wait, so changing one wait moves all later
// times. A run covers several captions and gives the times of its first and last step: steps 2 to
// 4 start at 6.5, 12.0 and 17.5, and the 3.0 wait of c4 leads to step 5 at 20.5. Step 0 sets z,
// which must stay first because update() relies on it to refuse a second start.
const Timeline<S>& Floor3After::timeline() {
    // clang-format off
    static const Timeline<S> t = Timeline<S>()
        //    step  At     routine                                            then waits
        .step(0,    0.0,   {setStarted(&S::z)},                               1.0)
        .step(1,    1.0,   {show(&S::c1)},                                    5.5)
        .run(2, 4, 6.5, 17.5, {{&S::c2, 5.5}, {&S::c3, 5.5}, {&S::c4, 3.0}})
        .step(5,   20.5,   {hide(&S::c4)},                                    2.0)
        .step(6,   22.5,   {raise(&S::a)},                                    2.0)
        .step(7,   24.5,   {show(&S::c5)},                                    5.5)
        .run(8, 11, 30.0, 47.0, {{&S::c6, 5.5}, {&S::c7, 6.0}, {&S::c8, 5.5}, {&S::c9, 5.5}})
        .step(12,  52.5,   {hide(&S::c9)},                                    1.0)
        .step(13,  53.5,   {show(&S::c10)},                                   5.5)
        .step(14,  59.0,   {hide(&S::c10)},                                   1.0)
        .step(15,  60.0,   {raise(&S::c), show(&S::c11)},                     5.5)
        .run(16, 18, 65.5, 77.5, {&S::c12, &S::c13, &S::c14},                 6.0)
        .step(19,  83.5,   {hide(&S::c14)},                                   2.0)
        .step(20,  85.5,   {show(&S::c15)},                                   5.5)
        .step(21,  91.0,   {hide(&S::c15)},                                   2.0)
        .step(22,  93.0,   {raise(&S::e)},                                    1.0)
        .step(23,  94.0,   {raise(&S::g)},                                    4.0)
        .step(24,  98.0,   {show(&S::c16)},                                   5.5)
        .step(25, 103.5,   {hide(&S::c16)},                                   1.0)
        .step(26, 104.5,   {show(&S::c17)},                                   5.5)
        .run(27, 30, 110.0, 127.0, {{&S::c18, 5.5}, {&S::c19, 6.0}, {&S::c20, 5.5}, {&S::c21, 7.0}})
        .step(31, 134.0,   {hide(&S::c21), raise(&S::i), show(&S::c22)},     5.5)
        .run(32, 34, 139.5, 151.5, {&S::c23, &S::c24, &S::c25},               6.0)
        .step(35, 157.5,   {hide(&S::c25)},                                   2.0)
        .step(36, 159.5,   {show(&S::c26)},                                   7.0)
        .step(37, 166.5,   {hide(&S::c26), show(&S::c26_2)},                  7.0)
        .step(38, 173.5,   {hide(&S::c26_2)},                                 1.0)
        .step(39, 174.5,   {raise(&S::k)},                                    4.0)
        .step(40, 178.5,   {raise(&S::kk), show(&S::c27)},                    6.0)
        .step(41, 184.5,   {hide(&S::c27), show(&S::c28)},                   10.0)
        .step(42, 194.5,   {hide(&S::c28), show(&S::c29)},                    5.5)
        .step(43, 200.0,   {hide(&S::c29)},                                   2.0)
        .step(44, 202.0,   {raise(&S::m)},                                    4.0)
        .last(45, 206.0,   {raise(&S::o)});
    // clang-format on
    return t;
}

// Binds the shared, constant timeline to this object. update() starts the returned routine when
// "watch" is chosen.
engine::Routine Floor3After::anime() {
    return playTimeline(*this, timeline());
}

// ---------------------------------------------------------------------------------------------------
// P3After3Trigger
// ---------------------------------------------------------------------------------------------------
namespace {
using P = P3After3Trigger;
}
#undef FIELD
// The macro names the class through an alias, so it has to be defined again for the second class;
// with the old definition it would look for members in Floor3After.
#define FIELD(name) field(#name, &P::name)

// Flags and the references that start() looks up, such as gunAS and blackB, are not declared. c30,
// c37 and c52 are declared like the other captions although the timeline does not use them.
void P3After3Trigger::describe(engine::Describe& d) {
    d.FIELD(select);
    d.FIELD(p1).FIELD(p2).FIELD(p3).FIELD(p4).FIELD(p5).FIELD(p6).FIELD(p7);
    d.FIELD(p8).FIELD(p9).FIELD(p10).FIELD(p11).FIELD(p12).FIELD(p13).FIELD(p14);
    d.FIELD(mobile1).FIELD(mobile2).FIELD(BGM0).FIELD(BGM1).FIELD(BGM2);
    d.FIELD(blackA).FIELD(blackC).FIELD(blackE).FIELD(blackG).FIELD(blackI).FIELD(blackK);
    d.FIELD(animator).FIELD(ps).FIELD(UIP).FIELD(pic1).FIELD(button).FIELD(t1).FIELD(t2);
    d.FIELD(c3).FIELD(c4).FIELD(c5).FIELD(c6).FIELD(c7).FIELD(c8).FIELD(c9).FIELD(c10).FIELD(c11);
    d.FIELD(c12).FIELD(c13).FIELD(c14).FIELD(c15).FIELD(c16).FIELD(c17).FIELD(c18).FIELD(c19).FIELD(c20);
    d.FIELD(c21).FIELD(c22).FIELD(c23).FIELD(c24).FIELD(c25).FIELD(c26).FIELD(c27).FIELD(c28).FIELD(c29);
    d.FIELD(c30).FIELD(c31).FIELD(c32).FIELD(c33).FIELD(c34).FIELD(c35).FIELD(c36).FIELD(c37).FIELD(c38);
    d.FIELD(c39).FIELD(c40).FIELD(c41).FIELD(c42).FIELD(c43).FIELD(c44).FIELD(c45).FIELD(c46).FIELD(c47);
    d.FIELD(c48).FIELD(c49).FIELD(c50).FIELD(c51).FIELD(c52).FIELD(c53).FIELD(c54).FIELD(c55).FIELD(c56);
    d.FIELD(c57).FIELD(c58).FIELD(c59).FIELD(c60).FIELD(c61).FIELD(c62).FIELD(c63).FIELD(c64).FIELD(c65);
    d.FIELD(c66).FIELD(c67).FIELD(c68).FIELD(c69).FIELD(c70).FIELD(c71).FIELD(c72).FIELD(c73).FIELD(c74);
    d.FIELD(c75).FIELD(c76).FIELD(c77).FIELD(c78).FIELD(c79).FIELD(c80).FIELD(c81).FIELD(c82).FIELD(c83);
    d.FIELD(c84).FIELD(shootAC);
}

// Sets the opening picture with the menu closed; it is opened later from inside the zone. Of the
// three music objects only BGM0 is on, so it plays before the cutscene too and lasts until flag u.
void P3After3Trigger::start() {
    off(select);
    // Taken from the script's own object. Without an audio source there, the shot at flag o is
    // skipped and the step's other changes still happen.
    gunAS = ownAudioSource();
    on(p1);
    off({p2, p3, p4, p5, p6});
    off({p8, p9, p10});
    on(p11);
    off({p12, p13});
    on(BGM0);
    off({BGM1, BGM2});
    // These run after the panels above are switched, and only active objects are found. An actor
    // placed under a panel that has just been switched off would therefore be missed.
    findActor("a1", blackA, blackB);
    findActor("Camera2", blackC, blackD);
    findActor("king", blackE, blackF);
    findActor("a2", blackG, blackH);
    findActor("a3", blackI, blackJ);
    findActor("a4", blackK, blackL);
    off(ps);
    on(t1);
    off(t2);
    off(pic1);
    off(button);
    // The list includes c30, c37 and c52. No step touches them, so this call is what keeps them
    // hidden for the whole scene.
    off({c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, c14, c15, c16, c17, c18, c19, c20, c21, c22});
    off({c23, c24, c25, c26, c27, c28, c29, c30, c31, c32, c33, c34, c35, c36, c37, c38, c39, c40, c41, c42});
    off({c43, c44, c45, c46, c47, c48, c49, c50, c51, c52, c53, c54, c55, c56, c57, c58, c59, c60, c61, c62});
    off({c63, c64, c65, c66, c67, c68, c69, c70, c71, c72, c73, c74, c75, c76, c77, c78, c79, c80, c81, c82});
    off({c83, c84});
}

// Combines the zone menu with the flag pairs. The menu handles opening, leaving and starting; the
// pairs carry out the changes the timeline asks for once it runs.
void P3After3Trigger::update() {
    // The values are matched to SelectMenu by position: panel, toggle, zone flag, watch flag,
    // started flag. The last four have the same type, so swapping two of them would still compile.
    // "watch" sets xx, and the routine starts in that frame if zz is not set; step 0 of the
    // timeline then sets zz, which stops the menu from starting it again on later frames.
    static const SelectMenu<P> menu{&P::select,
                                    &P::ss,
                                    &P::range,
                                    &P::xx,
                                    &P::zz,
                                    [](P& s) { off(s.UIP); },
                                    [](P& s) {
                                        // The load takes effect at the end of the frame, so UIP is
                                        // still hidden after the request.
                                        s.loadScene("Past3_After4");
                                        off(s.UIP);
                                    },
                                    &P::anim};
    // The clip "wbw" plays five times on one actor, through flags a, g, m, s and uu. Each playing
    // has its own pair of flags. It leads each change of picture by one second: a at 0.1 s comes
    // before c at 1.1 s, and s at 145.7 s before u at 146.7 s. Moving one of these steps means
    // moving its partner.
    static const FlagPair<P> pairs[] = {
        {&P::a, &P::b, [](P& s) { play(s.blackB, "wbw"); }},
        {&P::c, &P::d,
         [](P& s) {
             // Replaces the opening picture at 1.1 s, one second into "wbw". ps stays on from here
             // until the ending background starts.
             off(s.p1);
             on({s.p2, s.p3, s.p4, s.ps});
             off(s.t1);
             on(s.t2);
             off({s.mobile1, s.mobile2});
         }},
        {&P::e, &P::f,
         [](P& s) {
             // Comes one second after the new picture is up. The next "wbw" waits four seconds
             // more, until 6.1 s.
             play(s.blackD, "Camera2");
             setBool(s.animator, "Idle", true);
         }},
        {&P::g, &P::h, [](P& s) { play(s.blackB, "wbw"); }},
        {&P::i, &P::j, [](P& s) { on(s.p5); }},
        {&P::k, &P::l, [](P& s) { setBool(s.animator, "Head", true); }},
        {&P::m, &P::n, [](P& s) { play(s.blackB, "wbw"); }},
        {&P::o, &P::p,
         [](P& s) {
             // At 120.2 s the panel swap, the actor's clip and the shot start in one frame, so
             // picture and sound stay together. The second clip on this actor follows at 141.7 s,
             // after captions c24 to c26.
             off(s.p5);
             on({s.p6, s.p7});
             play(s.blackF, "ghostKing");
             oneShot(s.gunAS, s.shootAC);
         }},
        {&P::q, &P::r, [](P& s) { play(s.blackF, "ghostKing2"); }},
        {&P::s, &P::t, [](P& s) { play(s.blackB, "wbw"); }},
        {&P::u, &P::v,
         [](P& s) {
             // The largest change of the scene, at 146.7 s: the music moves from BGM0 to BGM1 and
             // a new set of panels comes up. p13 is not part of it and waits for flag w at 387.8
             // s, together with caption c70.
             off(s.p7);
             off(s.BGM0);
             on(s.BGM1);
             on({s.p8, s.p9, s.p10});
             off(s.p11);
             on(s.p12);
             off(s.p14);
         }},
        {&P::uu, &P::vv, [](P& s) { play(s.blackB, "wbw"); }},
        {&P::w, &P::x, [](P& s) { on(s.p13); }},
        {&P::aaa, &P::bbb,
         [](P& s) {
             // Starts the ending at 448.7 s and moves the music on to BGM2. p10 and p12 stay up
             // for now.
             play(s.blackH, kEndingBG);
             off(s.ps);
             off(s.BGM1);
             on(s.BGM2);
         }},
        {&P::ggg, &P::hhh,
         [](P& s) {
             // Two seconds after the background clip starts, at 450.7 s, in the same step that
             // shows c80.
             off({s.p10, s.p12});
         }},
        {&P::ccc, &P::ddd,
         [](P& s) {
             // Both clips start in one frame at 484.4 s, 2.5 seconds after the last caption is
             // hidden. The button follows one second later.
             play(s.blackJ, kEndingPic);
             play(s.blackL, kEndingText);
         }},
        {&P::eee, &P::fff, [](P& s) { on(s.button); }},
    };
    runSelectMenu(*this, menu);
    runPairs(*this, pairs);
}

// Times add up as in the other timeline: step 0 waits 0.1, so step 1 is at 0.1, and its wait of
// 1.0 puts step 2 at 1.1. A run needs one caption for each step number it covers, so steps 22 to
// 26 list five, c19 to c23. Adding or removing a caption therefore shifts both the numbers and the
// times of everything after it. The picture pic1 is shown and hidden directly by steps 54 and 58,
// with no flag.
const Timeline<P>& P3After3Trigger::timeline() {
    // The captions c30, c37 and c52 are never shown: the runs skip them.
    // clang-format off
    static const Timeline<P> t = Timeline<P>()
        //    step  At     routine                                            then waits
        .step(0,    0.0,   {setStarted(&P::zz)},                              0.1)
        .step(1,    0.1,   {raise(&P::a)},                                    1.0)
        .step(2,    1.1,   {raise(&P::c)},                                    1.0)
        .step(3,    2.1,   {raise(&P::e)},                                    4.0)
        .step(4,    6.1,   {raise(&P::g)},                                    1.0)
        .step(5,    7.1,   {raise(&P::i)},                                    3.0)
        .step(6,   10.1,   {show(&P::c3)},                                    4.3)
        .run(7, 20, 14.4, 81.5,
             {{&P::c4, 4.3}, {&P::c5, 4.3}, {&P::c6, 4.3}, {&P::c7, 5.5}, {&P::c8, 5.3}, {&P::c9, 5.5},
              {&P::c10, 5.3}, {&P::c11, 6.3}, {&P::c12, 5.5}, {&P::c13, 5.5}, {&P::c14, 5.5}, {&P::c15, 5.5},
              {&P::c16, 4.3}, {&P::c17, 4.3}})
        .step(21,  85.8,   {hide(&P::c17), raise(&P::k), show(&P::c18)},     4.3)
        .run(22, 26, 90.1, 111.7,
             {{&P::c19, 4.3}, {&P::c20, 5.5}, {&P::c21, 5.5}, {&P::c22, 6.3}, {&P::c23, 5.5}})
        .step(27, 117.2,   {hide(&P::c23)},                                   2.0)
        .step(28, 119.2,   {raise(&P::m)},                                    1.0)
        .step(29, 120.2,   {raise(&P::o)},                                    4.0)
        .step(30, 124.2,   {show(&P::c24)},                                   5.5)
        .step(31, 129.7,   {hide(&P::c24), show(&P::c25)},                    5.5)
        .step(32, 135.2,   {hide(&P::c25), show(&P::c26)},                    5.5)
        .step(33, 140.7,   {hide(&P::c26)},                                   1.0)
        .step(34, 141.7,   {raise(&P::q)},                                    4.0)
        .step(35, 145.7,   {raise(&P::s)},                                    1.0)
        .step(36, 146.7,   {raise(&P::u)},                                    3.0)
        .step(37, 149.7,   {show(&P::c27)},                                   5.5)
        .run(38, 52, 155.2, 238.5,
             {{&P::c28, 5.5}, {&P::c29, 6.8}, {&P::c31, 5.5}, {&P::c32, 5.5}, {&P::c33, 6.3}, {&P::c34, 5.5},
              {&P::c35, 6.8}, {&P::c36, 6.3}, {&P::c38, 5.5}, {&P::c39, 6.3}, {&P::c40, 5.5}, {&P::c41, 6.8},
              {&P::c42, 5.5}, {&P::c43, 5.5}, {&P::c44, 5.5}})
        .step(53, 244.0,   {hide(&P::c44), raise(&P::uu)},                    1.0)
        .step(54, 245.0,   {show(&P::pic1)},                                  3.0)
        .step(55, 248.0,   {show(&P::c45)},                                   5.5)
        .step(56, 253.5,   {hide(&P::c45), show(&P::c46)},                    5.5)
        .step(57, 259.0,   {hide(&P::c46), show(&P::c47)},                    5.5)
        .step(58, 264.5,   {hide(&P::c47), hide(&P::pic1)},                   1.0)
        .step(59, 265.5,   {show(&P::c48)},                                   6.3)
        .run(60, 79, 271.8, 382.3,
             {{&P::c49, 5.5}, {&P::c50, 5.5}, {&P::c51, 5.5}, {&P::c53, 6.8}, {&P::c54, 5.5}, {&P::c55, 6.8},
              {&P::c56, 5.5}, {&P::c57, 5.5}, {&P::c58, 5.5}, {&P::c59, 5.5}, {&P::c60, 6.8}, {&P::c61, 6.8},
              {&P::c62, 5.5}, {&P::c63, 5.5}, {&P::c64, 5.5}, {&P::c65, 5.5}, {&P::c66, 5.5}, {&P::c67, 6.3},
              {&P::c68, 5.5}, {&P::c69, 5.5}})
        .step(80, 387.8,   {hide(&P::c69), raise(&P::w), show(&P::c70)},     6.8)
        .run(81, 89, 394.6, 439.9,
             {{&P::c71, 5.5}, {&P::c72, 5.5}, {&P::c73, 5.5}, {&P::c74, 5.5}, {&P::c75, 5.5}, {&P::c76, 5.5},
              {&P::c77, 6.8}, {&P::c78, 5.5}, {&P::c79, 6.8}})
        .step(90, 446.7,   {hide(&P::c79)},                                   2.0)
        .step(91, 448.7,   {raise(&P::aaa)},                                  2.0)
        .step(92, 450.7,   {raise(&P::ggg), show(&P::c80)},                   5.5)
        .run(93, 96, 456.2, 475.6, {{&P::c81, 6.3}, {&P::c82, 6.3}, {&P::c83, 6.8}, {&P::c84, 6.3}})
        .step(97, 481.9,   {hide(&P::c84)},                                   2.5)
        .step(98, 484.4,   {raise(&P::ccc)},                                  1.0)
        .last(99, 485.4,   {raise(&P::eee)});
    // clang-format on
    return t;
}

// The menu in update() holds a pointer to this method and calls it to get the routine it starts.
engine::Routine P3After3Trigger::anim() {
    return playTimeline(*this, timeline());
}

#undef FIELD

}  // namespace game
