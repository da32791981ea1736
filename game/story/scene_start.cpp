/*
 * Plays timed sequences that begin by themselves when their scene starts. In each class start()
 * sets the opening state, update() starts one routine, and that routine walks a static timeline
 * that shows and hides captions and raises flags. runPairs(), called from update(), turns a raised
 * flag into its action, such as playing a clip or switching cameras. Step 0 raises a started flag,
 * z in mainStarter and g in the others, which keeps update() from starting the routine again.
 * mainStarter can also jump ahead through skip(), and subtitle waits for a key press once its
 * timeline is done.
 */
#include "game/story/scene_start.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"

namespace game {

// Declares a field under its own name.
#define FIELD(name) field(#name, &S::name)

// ---------------------------------------------------------------------------------------------------
// mainStarter
// ---------------------------------------------------------------------------------------------------
void mainStarter::describe(engine::Describe& d) {
    using S = mainStarter;
    d.FIELD(p1).FIELD(p2).FIELD(p3).FIELD(m1).FIELD(m2).FIELD(c1).FIELD(c2).FIELD(c3).FIELD(c4);
    d.FIELD(eyeA).FIELD(eyeC).FIELD(changeA).FIELD(t1).FIELD(t2);
}

// p1, m1 and m2 are off and p2 and p3 on for the length of the sequence; flag g reverses all five
// when play resumes.
void mainStarter::start() {
    off(p1);
    on({p2, p3});
    off({m1, m2});
    on(t1);
    off(t2);
    findActor("a1", eyeA, eyeB);
    findActor("Camera2", eyeC, eyeD);
    off({c1, c2, c3, c4});
    findActor("a3", changeA, changeB);
}

// The table has its own method because update() and skip() both run it. It must stay static: the
// returned span only points at the array and would dangle if the array were local.
std::span<const FlagPair<mainStarter>> mainStarter::pairs() {
    using S = mainStarter;
    static const FlagPair<S> pairs[] = {
        {&S::a, &S::b, [](S& s) { play(s.eyeB, "eyes"); }},
        {&S::c, &S::d, [](S& s) { play(s.eyeD, "eye2"); }},
        {&S::e, &S::f, [](S& s) { play(s.changeB, "change"); }},
        {&S::g, &S::h,
         [](S& s) {  // play resumes
             on(s.p1);
             off({s.p2, s.p3});
             on({s.m1, s.m2});
             off(s.t1);
             on(s.t2);
         }},
    };
    return pairs;
}

void mainStarter::update() {
    // update() runs every frame, so without the test on z each frame would start another copy of
    // the routine.
    if (!z) startRoutine(anime());
    runPairs(*this, pairs());
}

void mainStarter::skip() {
    // Step 9 raises g as it gives play back, so from 41.5 s on there is nothing left to skip.
    if (g) return;
    // The old routine has to stop first, or it would go on playing its remaining steps beside the
    // new one.
    stopAllRoutines();
    // catchUp() and playTimeline() must get the same step, since the new routine carries on where
    // the catching up ends. shown passes the result of the first on to the second.
    auto shown = catchUp(*this, timeline(), kResumeStep);
    startRoutine(playTimeline(*this, timeline(), kResumeStep, shown));
    // The flagged steps now rather than next frame, so their clips can be brought to their ends at once.
    runPairs(*this, pairs());
    // The clip names repeat those in pairs(), so a clip renamed there has to be renamed here too.
    finishClip(eyeB, "eyes");
    finishClip(eyeD, "eye2");
    finishClip(changeB, "change");
}

// Captions have a pause between them: c1 is up from 11.0 to 16.0 and c2 follows at 17.0. Step 9
// gives play back and shows c4 together, so c4 stays over the resumed game for 6.0 s and the
// routine ends at 47.5 s.
const Timeline<mainStarter>& mainStarter::timeline() {
    using S = mainStarter;
    // clang-format off
    static const Timeline<S> t = Timeline<S>()
        //    step  At     routine                                 then waits
        .step(0,    0.0,   {setStarted(&S::z)},                    1.0)
        .step(1,    1.0,   {raise(&S::a)},                        10.0)
        .step(2,   11.0,   {show(&S::c1)},                         5.0)
        .step(3,   16.0,   {hide(&S::c1)},                         1.0)
        .step(4,   17.0,   {show(&S::c2)},                         5.0)
        .step(5,   22.0,   {hide(&S::c2), raise(&S::c)},          10.0)
        .step(6,   32.0,   {show(&S::c3)},                         5.0)
        .step(7,   37.0,   {hide(&S::c3)},                         2.0)
        .step(8,   39.0,   {raise(&S::e)},                         2.5)
        .step(9,   41.5,   {raise(&S::g), show(&S::c4)},           6.0)
        .last(10,  47.5,   {hide(&S::c4)});
    // clang-format on
    return t;
}

// This plays from the beginning; skip() uses the same timeline but passes a step to start from.
engine::Routine mainStarter::anime() {
    return playTimeline(*this, timeline());
}

// ---------------------------------------------------------------------------------------------------
// subtitle
// ---------------------------------------------------------------------------------------------------
void subtitle::describe(engine::Describe& d) {
    using S = subtitle;
    d.FIELD(Panel).FIELD(Panel1).FIELD(Panel2).FIELD(Panel3).FIELD(Panel4).FIELD(Panel5).FIELD(Panel6);
    d.FIELD(Panel_blur).FIELD(Panel8).FIELD(Panel9).FIELD(Panel10).FIELD(Panel11).FIELD(Panel12);
    d.FIELD(Panel13).FIELD(Panel14).FIELD(Panel15).FIELD(Panel16).FIELD(Panel17_1).FIELD(Panel17);
    d.FIELD(Panel18).FIELD(Panel19).FIELD(oldCamera).FIELD(newCamera).FIELD(ding);
    d.FIELD(Gblink).FIELD(Gmusic).FIELD(Gtra).FIELD(animator).FIELD(panel7M);
}

void subtitle::start() {
    // Panel16 is missing from these lists, so it keeps the state the scene gives it until flag a
    // switches it off at 3.0 s.
    off({Panel, Panel1, Panel2, Panel3, Panel4, Panel5, Panel6, Panel_blur});
    off({Panel8, Panel9, Panel10, Panel11, Panel12, Panel13, Panel14, Panel15});
    n = false;
    off({Panel17_1, Panel17, Panel18, Panel19});
    off(newCamera);
    // ding is also a described field, but this assignment replaces any value it was given before
    // start().
    ding = ownAudioSource();
    e = false;
    findActor("blink", Gblink, Ablink);
    findActor("music", Gmusic, Amusic);
    findActor("Tra", Gtra, Atra);
    findActor("7M", panel7M, anim_7M);
}

void subtitle::update() {
    using S = subtitle;
    // The pairs are split into three tables so that update() can place the routine start and the
    // key check between them. Merging the tables would change the order of actions within a frame.
    static const FlagPair<S> beforeStart[] = {
        {&S::a, &S::b,
         [](S& s) {
             playSource(s.ding);
             off(s.Panel16);
         }},
        {&S::c, &S::d,
         [](S& s) {
             // Flag c is raised at 50.0 s, in the same step that shows Panel_blur and Panel8.
             play(s.Ablink, "blink");
             play(s.Amusic, "musicOut");
         }},
    };
    static const FlagPair<S> afterStart[] = {
        {&S::z, &S::x,
         [](S& s) {
             off(s.oldCamera);
             on(s.newCamera);
         }},
        {&S::e, &S::f,
         [](S& s) {
             on(s.Panel16);
             play(s.Atra, "TheLastToTransparent");
         }},
    };
    static const FlagPair<S> last[] = {
        {&S::n, &S::m,
         [](S& s) {
             setBool(s.animator, "surprise", true);
             setBool(s.animator, "sleep", false);
         }},
    };
    runPairs(*this, beforeStart);
    if (!g) startRoutine(subTitle());
    runPairs(*this, afterStart);
    // From the end of the routine on, the first Space press plays the closing fade.
    if (inputs::KeySpace.pressed().fired(input()) && q && w) {
        // The last step raises q at 133.0 s. The press is tested together with q and is not
        // stored, so one made earlier does not count. Clearing w keeps later presses from playing
        // the clip again.
        play(anim_7M, "FadeOut_7M");
        engine().setCursor(true, false);
        w = false;
    }
    runPairs(*this, last);
}

// In a run the second time is when the last caption appears: Panel1 to Panel5 take 6 + 6 + 6 + 9 +
// 6 = 33 s from 8.0, so Panel6 comes up at 41.0 and step 8 hides it at 47.0. Panel_blur stays on
// behind Panel8 to Panel14, from 50.0 to 102.0, and needs its own hide in step 16. Panel19 is
// shown last and not hidden here, so it is still up while the key press is awaited.
const Timeline<subtitle>& subtitle::timeline() {
    using S = subtitle;
    // clang-format off
    static const Timeline<S> t = Timeline<S>()
        //    step  At     routine                                                            then waits
        .step(0,    0.0,   {setStarted(&S::g)},                                               3.0)
        .step(1,    3.0,   {raise(&S::a), show(&S::Panel)},                                   5.0)
        .run(2, 7, 8.0, 41.0,
             {{&S::Panel1, 6.0}, {&S::Panel2, 6.0}, {&S::Panel3, 6.0}, {&S::Panel4, 9.0}, {&S::Panel5, 6.0},
              {&S::Panel6, 6.0}})
        .step(8,   47.0,   {hide(&S::Panel6)},                                                3.0)
        .step(9,   50.0,   {raise(&S::c), show(&S::Panel_blur), show(&S::Panel8)},            7.0)
        .run(10, 15, 57.0, 95.0,
             {{&S::Panel9, 7.0}, {&S::Panel10, 9.0}, {&S::Panel11, 7.0}, {&S::Panel12, 8.0},
              {&S::Panel13, 7.0}, {&S::Panel14, 7.0}})
        .step(16, 102.0,   {hide(&S::Panel14), hide(&S::Panel_blur), raise(&S::n), show(&S::Panel15)}, 4.0)
        .step(17, 106.0,   {hide(&S::Panel15), show(&S::Panel16)},                            4.0)
        .step(18, 110.0,   {raise(&S::z)},                                                    1.0)
        .step(19, 111.0,   {raise(&S::e)},                                                    1.0)
        .step(20, 112.0,   {show(&S::Panel17_1)},                                             6.0)
        .step(21, 118.0,   {hide(&S::Panel17_1), show(&S::Panel17)},                          6.0)
        .step(22, 124.0,   {hide(&S::Panel17), show(&S::Panel18)},                            8.0)
        .step(23, 132.0,   {hide(&S::Panel18)},                                               1.0)
        .last(24, 133.0,   {show(&S::Panel19), raise(&S::q)});
    // clang-format on
    return t;
}

engine::Routine subtitle::subTitle() {
    return playTimeline(*this, timeline());
}

// ---------------------------------------------------------------------------------------------------
// Lv1_Plot
// ---------------------------------------------------------------------------------------------------
void Lv1_Plot::describe(engine::Describe& d) {
    using S = Lv1_Plot;
    d.FIELD(Panel).FIELD(Panel1).FIELD(Panel2).FIELD(Panel3).FIELD(Panel4).FIELD(Panel5).FIELD(Panel6);
    d.FIELD(Panel7).FIELD(Panel8).FIELD(Panel9).FIELD(Panel10).FIELD(Gtra).FIELD(panel12);
}

void Lv1_Plot::start() {
    // Panel10 is switched off here with the others but is not in the timeline; the pair of flag q
    // turns it on.
    off({Panel, Panel1, Panel2, Panel3, Panel4, Panel5, Panel6, Panel7, Panel8, Panel9, Panel10});
    findActor("Tra", Gtra, Atra);
    findActor("panelFoo", panel12, anim_12);
}

void Lv1_Plot::update() {
    using S = Lv1_Plot;
    static const FlagPair<S> pairs[] = {
        {&S::a, &S::b, [](S& s) { play(s.Atra, "Lv1WhiteToBlack"); }},
        {&S::q, &S::w,
         [](S& s) {
             on(s.Panel10);
             play(s.anim_12, "FadeOut_12");  // its end event switches the scene
         }},
    };
    // g is raised by step 0 and is not cleared here, so the plot plays once per instance.
    if (!g) startRoutine(plot());
    runPairs(*this, pairs);
}

// Each caption takes two steps, one to show and one to hide, so seven captions fill steps 1 to 14.
// Here the second time is the last hide, not the last show as in a run: Panel6 is up from 45.0 to
// 50.0, and the 1.0 s blank leads to step 15 at 51.0. The second group works alike, with Panel9
// hidden at 70.0 and flag q raised at 71.0.
const Timeline<Lv1_Plot>& Lv1_Plot::timeline() {
    using S = Lv1_Plot;
    // "captions with blanks": each caption is shown for its seconds, hidden, then 1.0 s of nothing.
    // clang-format off
    static const Timeline<S> t = Timeline<S>()
        //    step  At     routine                     then waits
        .step(0,    0.0,   {setStarted(&S::g)},        1.0)
        .blanks(1, 14, 1.0, 50.0,
                {{&S::Panel, 6.0}, {&S::Panel1, 6.0}, {&S::Panel2, 6.0}, {&S::Panel3, 6.0}, {&S::Panel4, 6.0},
                 {&S::Panel5, 8.0}, {&S::Panel6, 5.0}}, 1.0)
        .step(15,  51.0,   {raise(&S::a)},             2.0)
        .blanks(16, 21, 53.0, 70.0, {{&S::Panel7, 5.0}, {&S::Panel8, 5.0}, {&S::Panel9, 5.0}}, 1.0)
        .last(22,  71.0,   {raise(&S::q)});
    // clang-format on
    return t;
}

engine::Routine Lv1_Plot::plot() {
    return playTimeline(*this, timeline());
}

// ---------------------------------------------------------------------------------------------------
// middleOnF3F2 and P2AfterStarter: caption players with no flag pairs
// ---------------------------------------------------------------------------------------------------
void middleOnF3F2::describe(engine::Describe& d) {
    using S = middleOnF3F2;
    d.FIELD(Panel).FIELD(Panel1).FIELD(Panel2);
}

void middleOnF3F2::start() {
    off({Panel, Panel1, Panel2});
}

void middleOnF3F2::update() {
    // With no pairs to run, starting the routine is all update() does. g has to stay raised after
    // the routine ends, or the captions would start over.
    if (!g) startRoutine(plot());
}

// Each step hides one caption and shows the next at the same moment, so there is no blank between
// them. The last one, Panel2, goes at 10.5 + 5.0 = 15.5 s.
const Timeline<middleOnF3F2>& middleOnF3F2::timeline() {
    using S = middleOnF3F2;
    // clang-format off
    static const Timeline<S> t = Timeline<S>()
        //    step  At     routine                               then waits
        .step(0,    0.0,   {setStarted(&S::g)},                  0.5)
        .step(1,    0.5,   {show(&S::Panel)},                    5.0)
        .step(2,    5.5,   {hide(&S::Panel), show(&S::Panel1)},  5.0)
        .step(3,   10.5,   {hide(&S::Panel1), show(&S::Panel2)}, 5.0)
        .last(4,   15.5,   {hide(&S::Panel2)});
    // clang-format on
    return t;
}

engine::Routine middleOnF3F2::plot() {
    return playTimeline(*this, timeline());
}

void P2AfterStarter::describe(engine::Describe& d) {
    using S = P2AfterStarter;
    // The numbering starts at Panel1; this class has no plain Panel as the others do.
    d.FIELD(Panel1).FIELD(Panel2);
}

void P2AfterStarter::start() {
    off({Panel1, Panel2});
}

void P2AfterStarter::update() {
    if (!g) startRoutine(plot());
}

// Panel1 is up from 0.5 to 6.0 and Panel2 from 6.0 to 11.5. The final step is needed to hide
// Panel2, which would otherwise stay on screen.
const Timeline<P2AfterStarter>& P2AfterStarter::timeline() {
    using S = P2AfterStarter;
    // clang-format off
    static const Timeline<S> t = Timeline<S>()
        //    step  At     routine                                then waits
        .step(0,    0.0,   {setStarted(&S::g)},                   0.5)
        .step(1,    0.5,   {show(&S::Panel1)},                    5.5)
        .step(2,    6.0,   {hide(&S::Panel1), show(&S::Panel2)},  5.5)
        .last(3,   11.5,   {hide(&S::Panel2)});
    // clang-format on
    return t;
}

engine::Routine P2AfterStarter::plot() {
    return playTimeline(*this, timeline());
}

#undef FIELD

}  // namespace game
