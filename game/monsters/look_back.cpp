/*
 * Plays two cutscenes, each set off when the player enters a trigger volume. start puts the scene
 * objects in their waiting state and looks up the tagged ones. entered then swaps the player
 * object for a cutscene camera and starts the timed routine. The routine switches captions itself
 * but only raises flags for clips, sounds and effects, which update carries out through its flag
 * pairs. The flag z, set by the first step of each timeline, makes later entries do nothing.
 */
#include "game/monsters/look_back.h"

#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "game/monsters/camera_effects.h"

namespace game {

// Declares a field under its own name.
#define FIELD(name) field(#name, &S::name)

namespace {

// Both events look for this tag and keep the result in panel_Foo. Trigger_statue also has a field
// named Camera2, which is its cutscene camera and is set separately from this lookup.
constexpr const char* kTurningCameraTag = "Camera2";

/// The first active object tagged `tag` and its legacy animation (both empty when there is none).
void findTagged(const engine::Component& from, const char* tag, engine::Ref<engine::GameObject>& object,
                engine::Ref<engine::Animation>& animation) {
    engine::GameObject* o = from.scene().findWithTag(tag);
    // Both outputs are overwritten on every call, so a failed lookup also clears whatever
    // reference the caller held before.
    object = o;
    animation = o ? o->getComponent<engine::Animation>() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// PlayerStop
// ---------------------------------------------------------------------------------------------------
void PlayerStop::describe(engine::Describe& d) {
    using S = PlayerStop;
    d.FIELD(Player).FIELD(Camera3);
    d.FIELD(Panel1).FIELD(Panel2).FIELD(Panel3).FIELD(Panel4).FIELD(Panel5).FIELD(Panel5_5);
    d.FIELD(Panel6).FIELD(Panel6_5).FIELD(Panel7).FIELD(Panel8).FIELD(Panel9);
    d.FIELD(blur).FIELD(sit).FIELD(up).FIELD(panel_Foo).FIELD(Monster).FIELD(Monster_Yell2);
    d.FIELD(ding).FIELD(panel67).FIELD(beat);
}

// Each At is the previous At plus the previous wait. A blanks row covers a show and a hide step
// per caption: steps 2 to 7 show Panel2 at 7.3, hide it at 14.3, show Panel3 at 14.6, and so on
// until Panel4 goes at 28.9; 0.3 s later step 8 starts at 29.2. Changing one wait therefore moves
// every later At. The table is built on the first call and shared by all instances.
const Timeline<PlayerStop>& PlayerStop::timeline() {
    using S = PlayerStop;
    // Each caption stays up its seconds and is followed by a 0.3 s gap, except Panel5, which gives way
    // to Panel5_5 at once. Then the turn, 0.4 s to the yell and 5 s to the fade.
    // clang-format off
    static const Timeline<S> t = Timeline<S>()
        //      step  At     routine                                        then waits
        .step(  0,    0.0,   {setStarted(&S::z), show(&S::Panel1)},         7.0)
        .step(  1,    7.0,   {hide(&S::Panel1)},                            0.3)
        .blanks(2, 7, 7.3, 28.9, {{&S::Panel2, 7.0}, {&S::Panel3, 7.0}, {&S::Panel4, 7.0}}, 0.3)
        .step(  8,   29.2,   {show(&S::Panel5)},                            7.0)
        .step(  9,   36.2,   {next(&S::Panel5_5)},                          7.0)
        .step( 10,   43.2,   {hide(&S::Panel5_5)},                          0.3)
        .blanks(11, 14, 43.5, 66.8, {{&S::Panel6, 16.0}, {&S::Panel6_5, 7.0}}, 0.3)
        .step( 15,   67.1,   {hide(&S::sit), show(&S::up), show(&S::Panel7)}, 7.0)
        .step( 16,   74.1,   {hide(&S::Panel7)},                            0.3)
        .blanks(17, 18, 74.4, 86.4, {{&S::Panel8, 12.0}}, 0.3)
        .step( 19,   86.7,   {show(&S::Panel9)},                            6.0)
        .step( 20,   92.7,   {hide(&S::Panel9), raise(&S::a)},              0.4)
        .step( 21,   93.1,   {raise(&S::c)},                                5.0)
        .last( 22,   98.1,   {raise(&S::g), raise(&S::e)});
    // clang-format on
    return t;
}

// The routine is bound to this object, while the timeline it walks is shared and constant.
engine::Routine PlayerStop::menuOp() {
    return playTimeline(*this, timeline());
}

void PlayerStop::start() {
    Camera3->setActive(false);
    // All eleven captions start hidden, because the timeline only switches on the one it needs
    // next.
    for (auto* p : {&Panel1, &Panel2, &Panel3, &Panel4, &Panel5, &Panel5_5, &Panel6, &Panel6_5, &Panel7,
                    &Panel8, &Panel9})
        (*p)->setActive(false);
    // This replaces any panel_Foo set in the scene, even when no object has the tag. The same goes
    // for panel67, ding and beat below.
    findTagged(*this, kTurningCameraTag, panel_Foo, anim_Foo);
    // Only the half of the pair that the timeline raises is reset here; its partner b keeps its
    // initial true, which marks the action as still to be done.
    a = false;
    up->setActive(false);
    Monster->setActive(false);
    c = false;
    ding = own<engine::AudioSource>(*this);
    beat = ding;
    findTagged(*this, "panel67", panel67, anim_67);
    e = false;
    // Taken at start, before entered switches Player off; the last flag pair writes to it 98.1 s
    // into the routine.
    vignette = playerCameraEffect<engine::render::Vignette>(*this);
}

void PlayerStop::entered(engine::Collider&) {
    // z is set by step 0 of the timeline, not here, and nothing in this class clears it, so the
    // scene plays at most once per object.
    if (z) return;
    Player->setActive(false);
    Camera3->setActive(true);
    startRoutine(menuOp());
}

// The pairs table is static and shared, so its actions capture nothing and receive the instance as
// s. The timeline raises a at 92.7 s, c at 93.1 s, and g and e together at 98.1 s.
void PlayerStop::update() {
    using S = PlayerStop;
    // Tested in this order; the fade and the blur fall due in the same frame.
    static const FlagPair<S> pairs[] = {
        {&S::a, &S::b,
         [](S& s) {  // the camera turns round
             s.anim_Foo->play("turnBack");
             s.beat->play();
         }},
        {&S::c, &S::d,
         [](S& s) {  // the monster yells (restarting the same source)
             // Monster has been off since start, so it is switched on before its yell parameter is
             // set.
             s.Monster->setActive(true);
             s.Monster_Yell2->setBool("yell", true);
             s.ding->play();
         }},
        {&S::e, &S::f, [](S& s) { s.anim_67->play("FadeOut_67"); }},
        {&S::g, &S::h,
         [](S& s) {
             // Both values stay in force afterwards, as no later step puts them back.
             s.blur->blurAmount = 1.1f;
             s.vignette->intensity = 0.703f;
         }},
    };
    runPairs(*this, pairs);
}

// ---------------------------------------------------------------------------------------------------
// Trigger_statue
// ---------------------------------------------------------------------------------------------------
void Trigger_statue::describe(engine::Describe& d) {
    using S = Trigger_statue;
    d.FIELD(Player).FIELD(Camera2).FIELD(Panel1).FIELD(Panel2).FIELD(Panel3).FIELD(Panel4);
    d.FIELD(panel_Foo).FIELD(panel_B).FIELD(statues).FIELD(ding);
}

// Waits add up as in PlayerStop: Panel4 appears at 15.0, goes 4.0 s later at 19.0, and 5.0 s after
// that the last step falls at 24.0. In step 3 the statues are shown by the routine itself, while
// the turn waits for update to see a, so they already stand there when the camera starts to move.
const Timeline<Trigger_statue>& Trigger_statue::timeline() {
    using S = Trigger_statue;
    // clang-format off
    static const Timeline<S> t = Timeline<S>()
        //    step  At     routine                                                 then waits
        .step(0,    0.0,   {setStarted(&S::z), show(&S::Panel1)},                  6.0)
        .step(1,    6.0,   {hide(&S::Panel1)},                                     1.0)
        .step(2,    7.0,   {show(&S::Panel2)},                                     2.0)
        .step(3,    9.0,   {hide(&S::Panel2), show(&S::statues), raise(&S::a)},    1.0)
        .step(4,   10.0,   {show(&S::Panel3)},                                     4.0)
        .step(5,   14.0,   {hide(&S::Panel3)},                                     1.0)
        .step(6,   15.0,   {raise(&S::c), show(&S::Panel4)},                       4.0)
        .step(7,   19.0,   {hide(&S::Panel4)},                                     5.0)
        .last(8,   24.0,   {raise(&S::e), destroy(&S::panel_B)});
    // clang-format on
    return t;
}

engine::Routine Trigger_statue::turn2() {
    return playTimeline(*this, timeline());
}

void Trigger_statue::start() {
    // This is switched off before the tag lookup below, which finds active objects only, so the
    // object tagged "Camera2" has to be a different one.
    Camera2->setActive(false);
    for (auto* p : {&Panel1, &Panel2, &Panel3, &Panel4}) (*p)->setActive(false);
    findTagged(*this, kTurningCameraTag, panel_Foo, anim_Foo);
    a = false;
    c = false;
    // The overlay is needed twice: its animation darkens it at the second turn, and the timeline
    // destroys the object in its last step.
    findTagged(*this, "BBB", panel_B, anim_B);
    statues->setActive(false);
    ding = own<engine::AudioSource>(*this);
}

void Trigger_statue::entered(engine::Collider&) {
    // z stays true after control returns, so walking through the volume again does not replay the
    // scene.
    if (z) return;
    Player->setActive(false);
    Camera2->setActive(true);
    startRoutine(turn2());
}

void Trigger_statue::update() {
    using S = Trigger_statue;
    static const FlagPair<S> pairs[] = {
        {&S::a, &S::b,
         [](S& s) {  // first turn
             // The sound started here runs for up to 6 s, from the flag at 9.0 s until the second
             // turn at 15.0 s stops it.
             s.anim_Foo->play("turnBackAgain");
             s.ding->play();
         }},
        {&S::c, &S::d,
         [](S& s) {  // second turn, the overlay darkens
             s.anim_Foo->play("turnBack2");
             s.anim_B->play("opacityToBlack");
             s.ding->stop();
         }},
        {&S::e, &S::f,
         [](S& s) {  // play resumes
             // Undoes the two switches made in entered.
             s.Player->setActive(true);
             s.Camera2->setActive(false);
             // Fog density belongs to the scene settings, so the change outlasts this event and
             // affects the whole scene.
             s.scene().settings().fogDensity = 0.003f;
         }},
    };
    runPairs(*this, pairs);
}

#undef FIELD

}  // namespace game
