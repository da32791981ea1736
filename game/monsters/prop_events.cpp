/*
 * Drives a family of trigger events from constant data rows, with one shared class doing the work.
 * start finds the actor, takes the audio source and hides or shows objects as the row says.
 * Depending on the row's trigger, update or entered then calls begin, which starts the row's
 * routine or timeline. Timeline steps switch captions directly and raise flags, and runPairs at
 * the end of update turns those flags into clips, sounds and object switches. A row's startedFlag
 * must be the same flag that its timeline or routine sets first, or the event would not know that
 * it has begun.
 */
#include "game/monsters/prop_events.h"

#include <cstring>
#include <variant>

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/render/components.h"
#include "game/common/shared_statics.h"
#include "game/monsters/camera_effects.h"

namespace game {

namespace {

using P = PropEvent;
using TL = Timeline<PropEvent>;

// The timelines, read against the members' tables: step, At (s), what the routine does, then its wait.
// Captions switch at once; the other actions are flag pairs that run in the next frame's handler.
const TL kBodyDownTL = TL().step(0, 0.00, {setStarted(&P::zz)}, 0.01)
                           .step(1, 0.01, {raise(&P::a)}, 0.5)
                           .step(2, 0.51, {show(&P::ui1), raise(&P::c)}, 5.5)
                           .last(3, 6.01, {hide(&P::ui1)});
// Caption and action share one step here, so the single flag a is enough; the caption is up from
// 0.01 to 5.51 s.
const TL kHandAppTL = TL().step(0, 0.00, {setStarted(&P::zz)}, 0.01)
                          .step(1, 0.01, {show(&P::ui1), raise(&P::a)}, 5.5)
                          .last(2, 5.51, {hide(&P::ui1)});
// Two captions follow each other without a gap: ui1 gives way to ui2 at 5.51 s, and the same step
// raises a, so the action comes with the second caption. ui2 goes at 11.01 s.
const TL kCandyDown3TL = TL().step(0, 0.00, {setStarted(&P::zz)}, 0.01)
                             .step(1, 0.01, {show(&P::ui1)}, 5.5)
                             .step(2, 5.51, {hide(&P::ui1), show(&P::ui2), raise(&P::a)}, 5.5)
                             .last(3, 11.01, {hide(&P::ui2)});
// The fall starts at 0.1 s. One second later the caption and the flag for the blood come together,
// and only the caption is taken away again, at 6.1 s.
const TL kZombieDropTL = TL().step(0, 0.0, {setStarted(&P::z)}, 0.1)
                             .step(1, 0.1, {raise(&P::a)}, 1.0)
                             .step(2, 1.1, {show(&P::Panel), raise(&P::c)}, 5.0)
                             .last(3, 6.1, {hide(&P::Panel)});
// Same shape as the zombie timeline, but the caption is c1 and stays 3 s, from 1.1 to 4.1 s.
const TL kNurseDownTL = TL().step(0, 0.0, {setStarted(&P::z)}, 0.1)
                            .step(1, 0.1, {raise(&P::a)}, 1.0)
                            .step(2, 1.1, {show(&P::c1), raise(&P::c)}, 3.0)
                            .last(3, 4.1, {hide(&P::c1)});
// Shared by rows that differ only in what their pair on a does.
const TL kOneObjectTL = TL().step(0, 0.00, {setStarted(&P::z)}, 0.01).last(1, 0.01, {raise(&P::a)});
// Raises no flags, so rows using it need no pairs.
const TL kOneLineTL = TL().step(0, 0.0, {setStarted(&P::z)}, 0.1)
                          .step(1, 0.1, {show(&P::ui)}, 5.0)
                          .last(2, 5.1, {hide(&P::ui)});

// oneDestroy2: the shot at 0.01 s, then at the end of the frame 0.3 s later the flash stops and the
// object goes.
engine::Routine oneDestroy2Shot(PropEvent& s) {
    // A written-out routine has to set the started flag itself, as setStarted does in the
    // timelines. Without it update would call begin again in every frame the player is in range.
    s.z = true;
    co_await engine::seconds(0.01);
    s.shoot();
    s.muzzleflash->play();
    co_await engine::seconds(0.3);
    co_await engine::endOfFrame();
    s.muzzleflash->stop();
    // ob is tested first, so an empty reference skips the destroy and the routine still ends
    // normally.
    if (engine::GameObject* o = s.ob.get()) s.scene().destroy(*o);
}

// Goes through actorAnimation, so the same call works whichever pair of fields the row uses for
// its actor.
void actorClip(PropEvent& s, const char* clip) {
    s.actorAnimation().play(clip);
}

}  // namespace

// clang-format off
const PropRow kbodyDown{
    .startedFlag = &P::zz, .actorFields = ActorFields::A1, .actorTag = "a5", .sources = SrcGunAS,
    .hideAtStart = {&P::ui1}, .timeline = &kBodyDownTL,
    .pairs = {{&P::a, &P::b, [](P& s) { actorClip(s, "bodyDown"); }},
              {&P::c, &P::d, [](P& s) { s.shoot(); }}},
    .fields = {"a1", "shootAC", "ui1"}};
const PropRow kcandyDown{
    .startedFlag = &P::zz, .actorFields = ActorFields::A1, .actorTag = "a1", .sources = SrcGunAS,
    .hideAtStart = {&P::ui1, &P::seven}, .timeline = &kBodyDownTL,
    .pairs = {{&P::a, &P::b, [](P& s) { actorClip(s, "newCandy"); }},
              {&P::c, &P::d, [](P& s) { s.seven->setActive(true); s.shoot(); }}},
    .fields = {"a1", "shootAC", "ui1", "seven"}};
// wind is the reverse of the other objects: on from start and switched off at the moment the sound
// plays.
const PropRow kcandyDown2{
    .startedFlag = &P::zz, .actorFields = ActorFields::A1, .actorTag = "a2", .sources = SrcGunAS,
    .hideAtStart = {&P::ui1, &P::seven}, .showAtStart = {&P::wind}, .timeline = &kBodyDownTL,
    .pairs = {{&P::a, &P::b, [](P& s) { actorClip(s, "candy2"); }},
              {&P::c, &P::d, [](P& s) { s.seven->setActive(true); s.shoot(); s.wind->setActive(false); }}},
    .fields = {"a1", "shootAC", "ui1", "seven", "wind"}};
// Clip, object and sound share one pair, so they all happen in the same frame.
const PropRow khandApp{
    .startedFlag = &P::zz, .actorFields = ActorFields::A1, .actorTag = "a5", .sources = SrcGunAS,
    .hideAtStart = {&P::ui1, &P::seven}, .timeline = &kHandAppTL,
    .pairs = {{&P::a, &P::b, [](P& s) { actorClip(s, "hand2"); s.seven->setActive(true); s.shoot(); }}},
    .fields = {"a1", "shootAC", "ui1", "seven"}};
// Starts on a key press instead of mere presence. The pair fires only when the first caption gives
// way to the second, about 5.5 s after the press.
const PropRow kcandyDown3{
    .trigger = PropTrigger::PressE, .zone = ZoneKind::Flag,
    .startedFlag = &P::zz, .actorFields = ActorFields::A1, .actorTag = "a3", .sources = SrcGunAS,
    .hideAtStart = {&P::ui1, &P::seven}, .timeline = &kCandyDown3TL,
    .pairs = {{&P::a, &P::b, [](P& s) { s.seven->setActive(true); actorClip(s, "candy3"); s.shoot(); }}},
    .fields = {"a1", "shootAC", "ui1", "ui2", "seven"}};
// startedFlag is left at its default z, which is the flag that kZombieDropTL sets.
const PropRow kzombieDrop{
    .trigger = PropTrigger::OnEntry, .zone = ZoneKind::Immediate,
    .actorFields = ActorFields::PanelFoo, .actorTag = "zombie", .sources = SrcDrop,
    .hideAtStart = {&P::blood, &P::Panel}, .timeline = &kZombieDropTL,
    .pairs = {{&P::a, &P::b, [](P& s) { actorClip(s, "zombieDrop"); s.drop->play(); }},
              {&P::c, &P::d, [](P& s) { s.blood->setActive(true); }}},
    .fields = {"panel_Foo", "drop", "blood", "Panel"}};
// Differs from kzombieDrop only in the actor tag and the clip name.
const PropRow kzombieDrop2{
    .trigger = PropTrigger::OnEntry, .zone = ZoneKind::Immediate,
    .actorFields = ActorFields::PanelFoo, .actorTag = "zombie2", .sources = SrcDrop,
    .hideAtStart = {&P::blood, &P::Panel}, .timeline = &kZombieDropTL,
    .pairs = {{&P::a, &P::b, [](P& s) { actorClip(s, "zombieDrop2"); s.drop->play(); }},
              {&P::c, &P::d, [](P& s) { s.blood->setActive(true); }}},
    .fields = {"panel_Foo", "drop", "blood", "Panel"}};
// Has no tagged actor: n1 and animator are references set in the scene, and the pose changes
// through an animator parameter, not a legacy clip.
const PropRow knurseDown{
    .zone = ZoneKind::Flag, .sources = SrcDing,
    .hideAtStart = {&P::n1, &P::c1}, .timeline = &kNurseDownTL,
    .pairs = {{&P::a, &P::b, [](P& s) { s.n1->setActive(true); s.ding->play(); }},
              {&P::c, &P::d, [](P& s) { s.animator->setBool("sleep", true); }}},
    .fields = {"n1", "c1", "ding", "animator"}};
// Has neither timeline nor routine. The zone writes a directly, through zoneFlag, and the pair
// then does everything in one go.
const PropRow kwoodDrop{
    .trigger = PropTrigger::EntryFlag, .zone = ZoneKind::Latch,
    .actorFields = ActorFields::DropOb, .actorTag = "drop", .sources = SrcBombs,
    .hideAtStart = {&P::fire, &P::Block, &P::light},
    .pairs = {{&P::a, &P::b, [](P& s) {
        actorClip(s, "woodDrop");
        s.fire->setActive(true);
        s.lamp->setActive(false);
        s.Block->setActive(true);
        s.light->setActive(true);
        s.bomb->play();  // `bomb2` is the same source: one sound per drop
    }}},
    .fields = {"dropOb", "fire", "lamp", "Block", "light", "bomb", "bomb2"}};
const PropRow koneObject{
    .hideAtStart = {&P::ob}, .marksStart = true, .timeline = &kOneObjectTL,
    .pairs = {{&P::a, &P::b, [](P& s) { s.ob->setActive(true); }}},
    .fields = {"c", "ob"}};
// Despite its name nothing is destroyed: both objects are hidden at start and shown when the event
// fires.
const PropRow koneDestroy{
    .hideAtStart = {&P::ob, &P::cube}, .marksStart = true, .timeline = &kOneObjectTL,
    .pairs = {{&P::a, &P::b, [](P& s) { s.ob->setActive(true); s.cube->setActive(true); }}},
    .fields = {"c", "ob", "cube"}};
// Uses a routine because its wait for the end of the frame and the destroy of ob are written out
// by hand; there are no pairs to run.
const PropRow koneDestroy2{
    .sources = SrcGunAS, .marksStart = true, .stopsFlash = true, .routine = &oneDestroy2Shot,
    .fields = {"c", "ob", "shootAC", "muzzleflash"}};
const PropRow koneLine{
    .hideAtStart = {&P::ui}, .marksStart = true, .timeline = &kOneLineTL,
    .fields = {"c", "ui"}};
// The caption of koneLine plus a new run speed of 8, which is written as the event begins and not
// put back here.
const PropRow koneSpeed{
    .hideAtStart = {&P::ui}, .marksStart = true, .runSpeed = 8.f, .timeline = &kOneLineTL,
    .fields = {"c", "ui"}};
// Keeps no started flag, so each entry shows both objects again; nothing here hides them after
// start.
const PropRow khousekeeper{
    .trigger = PropTrigger::EveryEntry, .zone = ZoneKind::Immediate,
    .hideAtStart = {&P::hk, &P::story}, .showOnEntry = {&P::hk, &P::story},
    .fields = {"hk", "story"}};
// clang-format on

namespace {
using Member =
    std::variant<bool P::*, engine::Ref<engine::GameObject> P::*, engine::Ref<engine::AudioSource> P::*,
                 engine::AudioClipRef P::*, engine::Ref<engine::Animator> P::*,
                 engine::Ref<engine::render::ParticleSystem> P::*>;
// Ties a scene name to a member. The members have different types, so the pointer is held in a
// variant and unpacked by std::visit in describeRow.
struct NamedMember {
    const char* name;
    Member member;
};
// clang-format off
const NamedMember kFields[] = {
    {"c", &P::c}, {"a1", &P::a1}, {"panel_Foo", &P::panel_Foo}, {"dropOb", &P::dropOb},
    {"drop", &P::drop}, {"ding", &P::ding}, {"bomb", &P::bomb}, {"bomb2", &P::bomb2},
    {"shootAC", &P::shootAC}, {"ui", &P::ui}, {"ui1", &P::ui1}, {"ui2", &P::ui2}, {"Panel", &P::Panel},
    {"c1", &P::c1}, {"seven", &P::seven}, {"wind", &P::wind}, {"blood", &P::blood}, {"n1", &P::n1},
    {"ob", &P::ob}, {"cube", &P::cube}, {"fire", &P::fire}, {"lamp", &P::lamp}, {"Block", &P::Block},
    {"light", &P::light}, {"hk", &P::hk}, {"story", &P::story}, {"animator", &P::animator},
    {"muzzleflash", &P::muzzleflash}};
// clang-format on
}  // namespace

// The row is kept by reference and must outlive the object; the rows above are namespace-scope
// constants, so they do.
PropEvent::PropEvent(const PropRow& row) : Zone(row.zone), row_(row) {}

// Declares just the members the row names, in the row's order. A name that is not in kFields
// matches nothing and is skipped silently, so a new field needs an entry in both places.
void PropEvent::describeRow(engine::Describe& d, const PropRow& r) {
    for (const char* name : r.fields)
        for (const NamedMember& f : kFields)
            if (std::strcmp(f.name, name) == 0) std::visit([&](auto m) { d.field(f.name, m); }, f.member);
}

// Only PressE rows offer an action; the others return nothing.
std::optional<ZoneAction> PropEvent::zoneAction() {
    if (row_.trigger != PropTrigger::PressE) return std::nullopt;
    return ZoneAction{inputs::E.pressed(), "action.take"};
}

// Picks the flag the zone works on. EntryFlag rows hand out a itself, so the entry raises their
// flag pair without a routine, while the two entry-event triggers use entered and need no flag.
bool* PropEvent::zoneFlag() {
    switch (row_.trigger) {
        case PropTrigger::InZone:
        case PropTrigger::PressE:
            return &range;
        case PropTrigger::EntryFlag:
            return &a;
        case PropTrigger::OnEntry:
        case PropTrigger::EveryEntry:
            break;
    }
    return nullptr;
}

// Reads z or zz through the row's member pointer.
bool PropEvent::started() const {
    return this->*(row_.startedFlag);
}

engine::Animation& PropEvent::actorAnimation() {
    switch (row_.actorFields) {
        case ActorFields::A1:
            return *a2;
        case ActorFields::PanelFoo:
            return *anim_Foo;
        case ActorFields::DropOb:
            return *animOb;
        case ActorFields::None:
            break;
    }
    // Reached when a row without an actor plays a clip, which means its actorFields and its pairs
    // do not agree.
    throw engine::MissingReference("this prop has no actor");
}

void PropEvent::shoot() {
    // gunAS is filled in start only for rows with SrcGunAS, so any row whose steps call shoot must
    // carry that bit.
    gunAS->playOneShot(shootAC, 1.f);
}

void PropEvent::start() {
    // Rows without an actor leave actorTag null, so the lookup is skipped for them.
    if (row_.actorFields != ActorFields::None) {
        engine::GameObject* actor = scene().findWithTag(row_.actorTag);
        // A missing actor gives a null animation too, and both fields are then stored empty.
        engine::Animation* anim = actor ? actor->getComponent<engine::Animation>() : nullptr;
        switch (row_.actorFields) {
            case ActorFields::A1:
                a1 = actor, a2 = anim;
                break;
            case ActorFields::PanelFoo:
                panel_Foo = actor, anim_Foo = anim;
                break;
            case ActorFields::DropOb:
                dropOb = actor, animOb = anim;
                break;
            case ActorFields::None:
                break;
        }
    }
    const engine::Ref<engine::AudioSource> self = own<engine::AudioSource>(*this);
    // The bits are tested one by one and can be combined: a value of 3 would fill both gunAS and
    // drop, since 3 & 1 and 3 & 2 are both non-zero.
    if (row_.sources & SrcGunAS) gunAS = self;
    if (row_.sources & SrcDrop) drop = self;
    if (row_.sources & SrcDing) ding = self;
    if (row_.sources & SrcBombs) bomb = bomb2 = self;
    if (row_.marksStart) c = false;
    if (row_.stopsFlash) muzzleflash->stop();
    for (PropObject o : row_.hideAtStart) (this->*o)->setActive(false);
    // Runs after the hiding loop, so an object listed in both ends up shown.
    for (PropObject o : row_.showAtStart) (this->*o)->setActive(true);
}

void PropEvent::begin() {
    // On these rows c is only a marker. A row that also used c in a flag pair would have that pair
    // raised at once, before any timeline step.
    if (row_.marksStart) c = true;
    // The speed is a shared static, so it affects more than this object and stays after the event.
    // Zero leaves it untouched.
    if (row_.runSpeed > 0) SharedRunSpeed::m_RunSpeed = row_.runSpeed;
    // A written-out routine takes precedence over a timeline; a row with neither starts nothing.
    if (row_.routine)
        startRoutine(row_.routine(*this));
    else if (row_.timeline)
        startRoutine(playTimeline(*this, *row_.timeline));
}

void PropEvent::entered(engine::Collider&) {
    // The started check makes this a one-time event, while EveryEntry below has no such check.
    if (row_.trigger == PropTrigger::OnEntry && !started()) begin();
    if (row_.trigger == PropTrigger::EveryEntry)
        for (PropObject o : row_.showOnEntry) (this->*o)->setActive(true);
}

void PropEvent::update() {
    switch (row_.trigger) {
        case PropTrigger::InZone:
            if (range && !started()) begin();
            break;
        case PropTrigger::PressE:
            // The key is tested last, so it counts only while the player is in range and the event
            // has not begun.
            if (range && !started() && inputs::E.pressed().fired(input())) begin();
            break;
        case PropTrigger::OnEntry:
        case PropTrigger::EntryFlag:
        case PropTrigger::EveryEntry:
            break;
    }
    // Runs for every trigger, including those the switch passes over: EntryFlag rows act only
    // through this call, and a routine's flags are still raised long after begin.
    runPairs(*this, std::span<const FlagPair<PropEvent>>(row_.pairs));
}

}  // namespace game
