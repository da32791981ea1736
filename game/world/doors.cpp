/*
 * Runs a family of doors whose differences sit in constant tables, so that shared methods read
 * marks instead of each door having its own code. A `DoorRow` joins an entry from each table;
 * `describeRow` declares the fields it needs and `checkRow` returns the first contradiction in it.
 * In play, `start` fetches and hides what the row marks, the `update` of the press, key-hint or
 * timed kind decides when to act, and `open` carries out the marked steps in a fixed order. These
 * methods follow the row's optional parts without testing each one, so they need a row that passes
 * `checkRow`.
 */
#include "game/world/doors.h"

#include <string>

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "game/world/key.h"

namespace game {

namespace {

using enum PromptUse;
using enum PromptOnOpen;
using inputs::E;
using inputs::EE;
using inputs::KeyE;

// Each pair ties a field's name to a pointer to that member. The tables hold the pair, and the
// shared methods reach the field on the current door with `this->*`.
const FlagName insideTrigger{"_isInsideTrigger", &DoorFamily::_isInsideTrigger};
const FlagName rangeFlag{"range", &DoorFamily::range};
const FlagName doorFlag{"Door", &DoorFamily::Door};
const ObjectName openPanel{"OpenPanel", &DoorFamily::OpenPanel};
const ObjectName uiPanel{"ui", &DoorFamily::ui};
// `Key` and `key` are two different members that differ only in case. A row naming the wrong one
// would declare and test the other field.
const ObjectName keyUpper{"Key", &DoorFamily::Key};
const ObjectName keyLower{"key", &DoorFamily::key};
constexpr bool Y = true;   // the table's marks: the member does this
constexpr bool _ = false;  // the member does not

// The members, one row per member in each table, read against the door table's columns.
// clang-format off

// Zone, prompt and input.
namespace trigger {
//                                        zone           alsoZone       input           prompt     promptUse key       closesOnLeave
const DoorTrigger Opener                 {insideTrigger, {},            E.held(),       openPanel, Declared, {},       _};
// `Declared` makes the panel an editor field and no more: `promptPanel` returns null for it and
// the zone is built as a flag zone, so no step here shows or hides it.
const DoorTrigger Opener_Doctor          {insideTrigger, {},            E.held(),       openPanel, Declared, {},       _};
// Two flags follow this zone: `Door` is the zone's own flag, and `entered` and `left` keep
// `_isInsideTrigger` in step with it. Leaving also sets the animator's "open" back to false.
const DoorTrigger Opener_NeedKey         {doorFlag,      insideTrigger, E.pressed(),    openPanel, KeyHint,  keyUpper, Y};
const DoorTrigger Opener_NeedKey_jail    {insideTrigger, {},            E.held(),       openPanel, InZone,   keyLower, _};
const DoorTrigger Opener_Nonkey          {insideTrigger, {},            E.held(),       openPanel, InZone,   {},       _};
const DoorTrigger Opener_Nonkey_egg1     {insideTrigger, {},            E.held(),       {},        None,     {},       _};
const DoorTrigger DoorScript             {insideTrigger, {},            KeyE.pressed(), openPanel, InZone,   {},       Y};
const DoorTrigger woodDoor               {doorFlag,      {},            KeyE.pressed(), {},        None,     {},       _};
const DoorTrigger Floor1HospitalDoor     {rangeFlag,     {},            E.pressed(),    uiPanel,   KeyHint,  keyUpper, _};
const DoorTrigger Floor2PoliceDoor       {rangeFlag,     {},            E.pressed(),    uiPanel,   KeyHint,  keyUpper, _};
const DoorTrigger YingHuaDoor            {rangeFlag,     {},            E.held(),       uiPanel,   InZone,   {},       _};
const DoorTrigger Past3_After4_japanDoor {rangeFlag,     {},            EE.pressed(),   uiPanel,   InZone,   {},       _};
const DoorTrigger Past3_After5_japanDoor {rangeFlag,     {},            EE.pressed(),   uiPanel,   InZone,   {},       _};
// With no input, `conditionsHold` skips the key test and `zoneAction` offers nothing, so being
// inside is enough to open.
const DoorTrigger touchThenOpen          {rangeFlag,     {},            {},             uiPanel,   InZone,   {},       _};
}  // namespace trigger

// Further conditions of the opening, besides the zone flag and the input.
namespace gates {
//                                          once panelActive keyTaken notStarted
constexpr DoorGates Opener                 {_,   _,          _,       _};
constexpr DoorGates Opener_Doctor          {_,   _,          _,       Y};
// The key-hint rows leave all gates off because `KeyHintDoor::update` tests the key itself and
// does not call `conditionsHold`. A mark set here would have no effect.
constexpr DoorGates Opener_NeedKey         {_,   _,          _,       _};
// `once` works as a pair with `clearB` in the opening table: the gate wants `b` true and the
// opening sets it to false. A row with `once` but without `clearB` would never shut its gate.
constexpr DoorGates Opener_NeedKey_jail    {Y,   Y,          Y,       _};
constexpr DoorGates Opener_Nonkey          {Y,   Y,          _,       _};
constexpr DoorGates Opener_Nonkey_egg1     {Y,   _,          _,       _};
// The panel gate also limits repeats here, because opening hides the panel first. A second press
// finds `OpenPanel` inactive and does nothing until the panel is shown again.
constexpr DoorGates DoorScript             {_,   Y,          _,       _};
constexpr DoorGates woodDoor               {_,   _,          _,       _};
constexpr DoorGates Floor1HospitalDoor     {_,   _,          _,       _};
constexpr DoorGates Floor2PoliceDoor       {_,   _,          _,       _};
constexpr DoorGates YingHuaDoor            {_,   _,          _,       _};
constexpr DoorGates Past3_After4_japanDoor {_,   _,          _,       Y};
constexpr DoorGates Past3_After5_japanDoor {_,   _,          _,       Y};
// This row has no key to wait for, so without the gate it would open on every update spent in the
// zone. Its opening sets `zz`, which shuts the gate after the first time.
constexpr DoorGates touchThenOpen          {_,   _,          _,       Y};
}  // namespace gates

// Object start.
namespace start {
//                                          takeDing clearC hidePrompt hideCaption hideFlNext findDoctor childDoorAnimator opendoorOnce
constexpr DoorStart Opener                 {Y,       _,     _,         _,          _,         _,         _,                _};
// All columns are bool and are matched by position, so two swapped marks still compile and quietly
// change what the door does at start.
constexpr DoorStart Opener_Doctor          {Y,       _,     _,         _,          _,         Y,         _,                _};
// The rows that clear `c` are the same ones that declare it as an editor field, so a value set in
// the editor does not outlast `start`.
constexpr DoorStart Opener_NeedKey         {Y,       Y,     _,         _,          _,         _,         _,                _};
constexpr DoorStart Opener_NeedKey_jail    {Y,       _,     _,         _,          _,         _,         _,                _};
constexpr DoorStart Opener_Nonkey          {Y,       _,     _,         _,          _,         _,         _,                _};
constexpr DoorStart Opener_Nonkey_egg1     {_,       _,     _,         _,          _,         _,         _,                _};
// The animator is looked up among the children here, which is why the fields table does not
// declare `_animator` for this row.
constexpr DoorStart DoorScript             {_,       _,     _,         _,          _,         _,         Y,                _};
constexpr DoorStart woodDoor               {_,       _,     _,         _,          _,         _,         _,                Y};
constexpr DoorStart Floor1HospitalDoor     {_,       Y,     Y,         _,          _,         _,         _,                _};
constexpr DoorStart Floor2PoliceDoor       {_,       Y,     Y,         _,          _,         _,         _,                _};
constexpr DoorStart YingHuaDoor            {_,       Y,     Y,         _,          _,         _,         _,                _};
constexpr DoorStart Past3_After4_japanDoor {_,       Y,     Y,         Y,          _,         _,         _,                _};
constexpr DoorStart Past3_After5_japanDoor {_,       Y,     Y,         Y,          _,         _,         _,                _};
constexpr DoorStart touchThenOpen          {_,       Y,     Y,         _,          Y,         _,         _,                _};
}  // namespace start

// The timed doors' routines: caption, its delay after the opening step, whether starting sets `c`.
const DoorTimer doctorTimer{{"c1", &DoorFamily::c1}, 1.5, _};
// The delay counts from the opening step, itself 0.1 s into the routine. This caption therefore
// appears 0.1 + 1.5 = 1.6 s after the start, and the one of `after5Timer` after 0.1 + 1.0 = 1.1 s.
const DoorTimer after4Timer{{"ui2", &DoorFamily::ui2}, 1.5, Y};
const DoorTimer after5Timer{{"ui2", &DoorFamily::ui2}, 1.0, Y};

// What opening does, in the order of the columns. A clip is {"object name", "clip"}.
namespace opening {
//                                            prompt        animatorOpen doorState       clip1                           clip2                           ding doctorClip destroyDoor showFlNext setC clearB setZz
constexpr DoorOpening Opener                 {Keep,         Y,           nullptr,        {},                             {},                             Y,   _,         _,          _,         _,   _,     _};
constexpr DoorOpening Opener_Doctor          {Keep,         Y,           nullptr,        {},                             {},                             Y,   Y,         _,          _,         _,   _,     _};
constexpr DoorOpening Opener_NeedKey         {Keep,         Y,           nullptr,        {},                             {},                             Y,   _,         _,          _,         Y,   _,     _};
// The object name is looked up in the whole scene at the moment of opening, so renaming the object
// or the clip there breaks this row without a compile error.
constexpr DoorOpening Opener_NeedKey_jail    {DestroyFirst, _,           nullptr,        {"Door_A", "openJailDoor"},     {},                             Y,   _,         _,          _,         _,   Y,     _};
// Two halves, two clips. They are started one after the other in the same call, and if the first
// object is missing the second clip is not started either.
constexpr DoorOpening Opener_Nonkey          {DestroyFirst, _,           nullptr,        {"fence_gate1", "portWithLv1"}, {"fence_gate2", "portWithLv2"}, Y,   _,         _,          _,         _,   Y,     _};
constexpr DoorOpening Opener_Nonkey_egg1     {Keep,         _,           nullptr,        {"Door_Egg", "Egg1_door"},      {},                             _,   _,         _,          _,         _,   Y,     _};
constexpr DoorOpening DoorScript             {HideFirst,    Y,           nullptr,        {},                             {},                             _,   _,         _,          _,         _,   _,     _};
constexpr DoorOpening woodDoor               {Keep,         _,           nullptr,        {"位置以這為主", "opendoor"},   {},                             _,   _,         _,          _,         _,   _,     _};
// The clip plays on the object found by name, while `destroyDoor` removes the one set in the
// `door` field; the two are looked up independently.
constexpr DoorOpening Floor1HospitalDoor     {Keep,         _,           nullptr,        {"Rectangle078", "glassDoor"},  {},                             _,   _,         Y,          _,         Y,   _,     _};
constexpr DoorOpening Floor2PoliceDoor       {Keep,         _,           nullptr,        {"Rectangle078", "policeDoor"}, {},                             _,   _,         Y,          _,         Y,   _,     _};
// "YingHuaDoorA" is a state played on the animator of the `door` object, not a clip on an object
// found by name.
constexpr DoorOpening YingHuaDoor            {DestroyLast,  _,           "YingHuaDoorA", {},                             {},                             _,   _,         _,          _,         Y,   _,     _};
constexpr DoorOpening Past3_After4_japanDoor {HideLast,     _,           nullptr,        {"couldOpen", "japanDoor"},     {},                             _,   _,         _,          _,         _,   _,     _};
constexpr DoorOpening Past3_After5_japanDoor {HideLast,     _,           nullptr,        {"Open1", "Open1"},             {"Open2", "Open2"},             _,   _,         _,          _,         _,   _,     _};
// `setZz` belongs to the `notStarted` gate of this row. The timed doors need no such mark, as
// their routine sets `zz` itself.
constexpr DoorOpening touchThenOpen          {Keep,         _,           nullptr,        {"Open1", "Open1"},             {"Open2", "Open2"},             _,   _,         _,          Y,         Y,   _,     Y};
}  // namespace opening

// Editor-set fields besides zone, prompt, key and caption.
namespace fields {
//                                           animator c  door flNext
constexpr DoorFields Opener                 {Y,       _, _,   _};
constexpr DoorFields Opener_Doctor          {Y,       _, _,   _};
constexpr DoorFields Opener_NeedKey         {Y,       Y, _,   _};
constexpr DoorFields Opener_NeedKey_jail    {Y,       _, _,   _};
constexpr DoorFields Opener_Nonkey          {Y,       _, _,   _};
constexpr DoorFields Opener_Nonkey_egg1     {_,       _, _,   _};
constexpr DoorFields DoorScript             {_,       _, _,   _};
constexpr DoorFields woodDoor               {_,       _, _,   _};
// `door` has to be declared because the opening destroys that object; `checkRow` refuses the one
// without the other.
constexpr DoorFields Floor1HospitalDoor     {_,       Y, Y,   _};
constexpr DoorFields Floor2PoliceDoor       {_,       Y, Y,   _};
constexpr DoorFields YingHuaDoor            {_,       Y, Y,   _};
constexpr DoorFields Past3_After4_japanDoor {_,       Y, _,   _};
constexpr DoorFields Past3_After5_japanDoor {_,       Y, _,   _};
constexpr DoorFields touchThenOpen          {_,       Y, _,   Y};
}  // namespace fields

}  // namespace

//                                     trigger                          gates                          start                          timer        opening                          fields
const DoorRow kOpener                 {trigger::Opener,                 gates::Opener,                 start::Opener,                 {},          opening::Opener,                 fields::Opener};
// Objects in one source file are initialised in the order they are defined, so these rows must
// stay below the trigger tables and timers they are built from.
const DoorRow kOpener_Doctor          {trigger::Opener_Doctor,          gates::Opener_Doctor,          start::Opener_Doctor,          doctorTimer, opening::Opener_Doctor,          fields::Opener_Doctor};
const DoorRow kOpener_NeedKey         {trigger::Opener_NeedKey,         gates::Opener_NeedKey,         start::Opener_NeedKey,         {},          opening::Opener_NeedKey,         fields::Opener_NeedKey};
const DoorRow kOpener_NeedKey_jail    {trigger::Opener_NeedKey_jail,    gates::Opener_NeedKey_jail,    start::Opener_NeedKey_jail,    {},          opening::Opener_NeedKey_jail,    fields::Opener_NeedKey_jail};
const DoorRow kOpener_Nonkey          {trigger::Opener_Nonkey,          gates::Opener_Nonkey,          start::Opener_Nonkey,          {},          opening::Opener_Nonkey,          fields::Opener_Nonkey};
const DoorRow kOpener_Nonkey_egg1     {trigger::Opener_Nonkey_egg1,     gates::Opener_Nonkey_egg1,     start::Opener_Nonkey_egg1,     {},          opening::Opener_Nonkey_egg1,     fields::Opener_Nonkey_egg1};
const DoorRow kDoorScript             {trigger::DoorScript,             gates::DoorScript,             start::DoorScript,             {},          opening::DoorScript,             fields::DoorScript};
const DoorRow kwoodDoor               {trigger::woodDoor,               gates::woodDoor,               start::woodDoor,               {},          opening::woodDoor,               fields::woodDoor};
const DoorRow kFloor1HospitalDoor     {trigger::Floor1HospitalDoor,     gates::Floor1HospitalDoor,     start::Floor1HospitalDoor,     {},          opening::Floor1HospitalDoor,     fields::Floor1HospitalDoor};
const DoorRow kFloor2PoliceDoor       {trigger::Floor2PoliceDoor,       gates::Floor2PoliceDoor,       start::Floor2PoliceDoor,       {},          opening::Floor2PoliceDoor,       fields::Floor2PoliceDoor};
const DoorRow kYingHuaDoor            {trigger::YingHuaDoor,            gates::YingHuaDoor,            start::YingHuaDoor,            {},          opening::YingHuaDoor,            fields::YingHuaDoor};
const DoorRow kPast3_After4_japanDoor {trigger::Past3_After4_japanDoor, gates::Past3_After4_japanDoor, start::Past3_After4_japanDoor, after4Timer, opening::Past3_After4_japanDoor, fields::Past3_After4_japanDoor};
const DoorRow kPast3_After5_japanDoor {trigger::Past3_After5_japanDoor, gates::Past3_After5_japanDoor, start::Past3_After5_japanDoor, after5Timer, opening::Past3_After5_japanDoor, fields::Past3_After5_japanDoor};
const DoorRow ktouchThenOpen          {trigger::touchThenOpen,          gates::touchThenOpen,          start::touchThenOpen,          {},          opening::touchThenOpen,          fields::touchThenOpen};
// clang-format on

namespace {

/// Plays `clip` on the legacy animation of the object named `name`; throws when either is missing, which
/// stops the opening at that point.
void playClipOnNamed(engine::Scene& scene, const char* name, const char* clip) {
    // The lookup is repeated on each opening, so no pointer is kept to an object that may be gone
    // by the next one.
    engine::GameObject* o = scene.find(name);
    if (!o) throw engine::MissingReference(std::string("no active object named \"") + name + "\"");
    auto* a = o->getComponent<engine::Animation>();
    if (!a) throw engine::MissingReference(std::string("object \"") + name + "\" has no Animation");
    a->play(clip);
}

}  // namespace

// The base class is built before `row_`, so the zone kind has to be read from the parameter. The
// two kinds of use that give a prompt zone are the same two for which `promptPanel` returns a
// panel.
DoorFamily::DoorFamily(const DoorRow& row)
    : Zone(row.trigger.promptUse == PromptUse::InZone || row.trigger.promptUse == PromptUse::KeyHint
               ? ZoneKind::Prompt
               : ZoneKind::Flag),
      row_(row) {}

// Declares only the fields this row uses, so each door shows its own set although all share one
// class. A field used by `open` or `start` but left out here could not be set in the editor, which
// is what several tests in `checkRow` look for.
void DoorFamily::describeRow(engine::Describe& d, const DoorRow& r) {
    const DoorTrigger& t = r.trigger;
    if (r.fields.animator) d.field("_animator", &DoorFamily::_animator);
    if (t.prompt) d.field(t.prompt->name, t.prompt->member);
    if (t.keyField) d.field(t.keyField->name, t.keyField->member);
    if (r.timer) d.field(r.timer->caption.name, r.timer->caption.member);
    if (r.fields.door) d.field("door", &DoorFamily::door);
    if (r.fields.flNext) d.field("fl", &DoorFamily::fl).field("next", &DoorFamily::next);
    if (r.fields.c) d.field("c", &DoorFamily::c);
    if (t.zone.member == &DoorFamily::Door) d.field("Door", &DoorFamily::Door);  // public in these members
}

namespace {

// True when no column asks for anything. A new column in `DoorOpening` has to be added here too,
// or a row that uses only that column would be rejected as empty.
bool opensToNothing(const DoorOpening& o) {
    return o.prompt == PromptOnOpen::Keep && !o.animatorOpen && !o.doorState && !o.clip1.object &&
           !o.clip2.object && !o.ding && !o.doctorClip && !o.destroyDoor && !o.showFlNext && !o.setC &&
           !o.clearB && !o.setZz;
}

// True when exactly one of the two names is set. An empty `{}` has neither and counts as complete,
// since it means that no clip is wanted.
bool clipIncomplete(const NamedClip& c) {
    return (c.object == nullptr) != (c.clip == nullptr);
}

}  // namespace

// Returns the text of the first problem found, or an empty string for a usable row. The wording
// continues a sentence that begins with the door's name, so new messages should start with a verb.
std::string DoorFamily::checkRow(const DoorRow& r) {
    const DoorTrigger& t = r.trigger;
    const DoorOpening& o = r.opening;
    const bool promptInZone =
        t.prompt && (t.promptUse == PromptUse::InZone || t.promptUse == PromptUse::KeyHint);
    // `start` and `actOnPrompt` dereference the result of `promptPanel`, which is null unless the
    // prompt is used as `InZone` or `KeyHint`.
    if (r.start.hidePrompt || o.prompt != PromptOnOpen::Keep)
        if (!promptInZone)
            return "hides or destroys its prompt, which the zone does not use: set .prompt and .promptUse = "
                   "PromptUse::InZone";
    if (r.gates.keyTaken && !t.keyField) return "has the key gate but no key: set .keyField";
    // `IsOpenPanelActive` reads the `OpenPanel` member directly, whatever prompt the row names. A
    // row with `uiPanel` would therefore be tested against a panel it does not declare.
    if (r.gates.panelActive && !(t.prompt && t.prompt->member == &DoorFamily::OpenPanel))
        return "tests that OpenPanel is active but its prompt is not OpenPanel: set .prompt = OpenPanel";
    if (r.start.hideCaption && !r.timer)
        return "hides a caption at start but has no timer caption: set .timer, or drop .start.hideCaption";
    // An animator can come from two places, the editor field or the child search in `start`;
    // either one satisfies the test.
    if ((o.animatorOpen || t.closesOnLeave) && !(r.fields.animator || r.start.childDoorAnimator))
        return "opens or closes `_animator`, which it neither declares nor finds: set .fields.animator, or "
               ".start.childDoorAnimator";
    if (o.ding && !r.start.takeDing) return "plays `ding` without taking it: set .start.takeDing";
    if (o.doctorClip && !r.start.findDoctor)
        return "plays the doctor's clip without finding the doctor: set .start.findDoctor";
    if ((o.doorState || o.destroyDoor) && !r.fields.door)
        return "acts on `door`, which it does not declare: set .fields.door";
    if ((o.showFlNext || r.start.hideFlNext) && !r.fields.flNext)
        return "shows or hides `fl` and `next`, which it does not declare: set .fields.flNext";
    // `open` looks only at the object name before playing, so a missing clip name would reach the
    // animation as a null pointer.
    if (clipIncomplete(o.clip1) || clipIncomplete(o.clip2))
        return "has a clip without its object or clip: write it as {\"object\", \"clip\"}";
    if (o.clip2.object && !o.clip1.object) return "has a second clip without a first: move it to .clip1";
    if (opensToNothing(o)) return "opens to nothing: say what opening does in .opening";
    return "";
}

// Tests first what this kind of door cannot handle, as its `update` neither shows a key hint nor
// runs a timer, and then leaves the rest to the shared checks.
std::string PressDoor::checkRow(const DoorRow& r) {
    if (r.trigger.promptUse == PromptUse::KeyHint)
        return "uses its prompt as a key hint: make the member a KeyHintDoor";
    if (r.timer) return "has a timer: make the member a TimedDoor";
    return DoorFamily::checkRow(r);
}

std::string KeyHintDoor::checkRow(const DoorRow& r) {
    const DoorTrigger& t = r.trigger;
    if (!t.prompt || t.promptUse != PromptUse::KeyHint)
        return "is a key-hint door without a key-hint prompt: set .prompt and .promptUse = "
               "PromptUse::KeyHint";
    // `KeyHintDoor::update` follows the key and the input without testing that they exist, so both
    // are demanded here rather than left optional as in the shared checks.
    if (!t.keyField) return "is a key-hint door without a key: set .keyField";
    if (!t.input) return "is a key-hint door without an input: set .input";
    if (r.timer) return "has a timer: make the member a TimedDoor";
    return DoorFamily::checkRow(r);
}

std::string TimedDoor::checkRow(const DoorRow& r) {
    if (!r.timer) return "is a timed door without a timer: set .timer";
    // The routine runs for seconds while `update` goes on. With a held key such as the one of
    // `Opener_Doctor`, each frame would otherwise start another copy.
    if (!r.gates.notStarted)
        return "is a timed door that could start its routine on every press: set .gates.notStarted";
    if (r.trigger.promptUse == PromptUse::KeyHint)
        return "uses its prompt as a key hint: make the member a KeyHintDoor";
    return DoorFamily::checkRow(r);
}

std::optional<ZoneAction> DoorFamily::zoneAction() {
    if (!row_.trigger.input) return std::nullopt;
    return ZoneAction{*row_.trigger.input, "action.open"};
}

// Hands out the address of this door's own flag, so the zone code and the methods here work on one
// and the same bool.
bool* DoorFamily::zoneFlag() {
    return &(this->*(row_.trigger.zone.member));
}

// Null means that the zone has no panel to handle, which covers a row without a prompt as well as
// one whose prompt is merely declared.
engine::Ref<engine::GameObject>* DoorFamily::promptPanel() {
    const DoorTrigger& t = row_.trigger;
    if (!t.prompt || t.promptUse == PromptUse::None || t.promptUse == PromptUse::Declared) return nullptr;
    return &(this->*(t.prompt->member));
}

bool DoorFamily::IsOpenPanelActive() const {
    return OpenPanel->activeInHierarchy();
}

void DoorFamily::start() {
    const DoorStart& s = row_.start;
    if (s.takeDing) ding = gameObject().getComponent<engine::AudioSource>();
    if (s.clearC) c = false;
    // `promptPanel` gives a pointer to the reference, hence the extra dereference before the call.
    if (s.hidePrompt) (*promptPanel())->setActive(false);
    if (s.hideCaption) (this->*(row_.timer->caption.member))->setActive(false);
    if (s.hideFlNext) {
        fl->setActive(false);
        next->setActive(false);
    }
    // The doctor is found by tag and not through an editor field; its animation is kept for the
    // `doctorClip` step of `open`.
    if (s.findDoctor) {
        panel_Foo = scene().findWithTag("Doctor");
        anim_Foo = panel_Foo->getComponent<engine::Animation>();
    }
    if (s.childDoorAnimator) {
        engine::GameObject* child = nullptr;
        // Only direct children are searched and the first one named "Door" wins. If there is none,
        // `_animator` ends up null.
        for (engine::Transform* t : transform().children())
            if (t->gameObject().name() == "Door") {
                child = &t->gameObject();
                break;
            }
        _animator = child ? child->getComponent<engine::Animator>() : nullptr;
    }
    // The clip is set to stop at its end instead of repeating. This changes the animation on the
    // door's own object, whereas `open` plays "opendoor" on the object it finds by name.
    if (s.opendoorOnce) {
        engine::Animation* own = gameObject().getComponent<engine::Animation>();
        if (!own) throw engine::MissingReference("woodDoor needs an Animation on its own object");
        engine::AnimationState* st = own->state("opendoor");
        if (!st) throw engine::MissingReference("woodDoor's Animation has no clip \"opendoor\"");
        st->wrapMode = engine::WrapMode::Once;
    }
}

// The collider is ignored: this only mirrors into the second flag what the zone has decided. Rows
// without `alsoZone` have nothing to do.
void DoorFamily::entered(engine::Collider&) {
    if (row_.trigger.alsoZone) this->*(row_.trigger.alsoZone->member) = true;
}

void DoorFamily::left(engine::Collider&) {
    if (row_.trigger.alsoZone) this->*(row_.trigger.alsoZone->member) = false;
    // Undoes the `animatorOpen` step, so the door can be opened again on the next visit.
    if (row_.trigger.closesOnLeave) _animator->setBool("open", false);
}

// All marked conditions must hold at once, and an unmarked one counts as met.
bool DoorFamily::conditionsHold() {
    const DoorGates& g = row_.gates;
    if (!inside()) return false;
    if (row_.trigger.input && !row_.trigger.input->fired(input())) return false;
    if (g.notStarted && zz) return false;
    // This comes before the panel test on purpose of order: after a finished opening of
    // `Opener_Nonkey` its panel is destroyed and `b` is false, so the method returns here and does
    // not touch the panel.
    if (g.once && !b) return false;
    if (g.panelActive && !IsOpenPanelActive()) return false;
    if (g.keyTaken && !keyTaken(this->*(row_.trigger.keyField->member))) return false;
    return true;
}

// Keeps no state of its own. Whether a door can open twice depends on the row's gates and on the
// opening marks that shut them.
void PressDoor::update() {
    if (conditionsHold()) open();
}

void KeyHintDoor::update() {
    engine::Ref<engine::GameObject>& prompt = *promptPanel();
    // Once the key is taken the hint is switched off on every update, even outside the zone, and
    // the input begins to count. Before that, being inside only shows the hint and a press does
    // nothing.
    if (keyTaken(this->*(row_.trigger.keyField->member))) {
        prompt->setActive(false);
        if (inside() && row_.trigger.input->fired(input())) open();
    } else if (inside()) {
        prompt->setActive(true);
    }
}

void TimedDoor::update() {
    if (conditionsHold()) {
        // Set as the routine starts and not at the opening step, which follows at least 0.1 s
        // later.
        if (row_.timer->startSetsC) c = true;
        startRoutine(anim());
    }
    // The routine only raises `a`; the opening itself happens here in `update`. Clearing `b`
    // afterwards shuts this test for good, since `a` stays true.
    if (a && b) {  // the opening step, once
        open();
        b = false;
    }
}

// Hiding goes through the reference directly, while destroying first asks whether there is an
// object and skips an empty reference.
void DoorFamily::actOnPrompt(bool destroy) {
    engine::Ref<engine::GameObject>& p = *promptPanel();
    if (!destroy)
        p->setActive(false);
    else if (engine::GameObject* g = p.get())
        scene().destroy(*g);
}

// The order matters when a step throws, for example on a missing clip object: the steps before it
// have taken effect and those after it are skipped. A prompt marked `HideFirst` is then already
// hidden, but one marked `HideLast` stays visible.
void DoorFamily::open() {
    const DoorOpening& o = row_.opening;
    if (o.prompt == PromptOnOpen::HideFirst || o.prompt == PromptOnOpen::DestroyFirst)
        actOnPrompt(o.prompt == PromptOnOpen::DestroyFirst);
    if (o.animatorOpen) _animator->setBool("open", true);
    if (o.doorState) {
        // The animator is fetched from the `door` object at each opening, separately from
        // `_animator`, which serves the "open" flag.
        auto* an = door->getComponent<engine::Animator>();
        if (!an) throw engine::MissingReference("door has no Animator");
        an->play(o.doorState);
    }
    if (o.clip1.object) playClipOnNamed(scene(), o.clip1.object, o.clip1.clip);
    if (o.clip2.object) playClipOnNamed(scene(), o.clip2.object, o.clip2.clip);
    if (o.ding) ding->play();
    if (o.doctorClip) anim_Foo->play();
    if (o.destroyDoor)
        if (engine::GameObject* g = door.get()) scene().destroy(*g);
    if (o.showFlNext) {
        fl->setActive(true);
        next->setActive(true);
    }
    // The state marks come after the visible steps, so an opening cut short by an exception does
    // not count as done.
    if (o.setC) c = true;
    if (o.clearB) b = false;
    if (o.setZz) zz = true;
    if (o.prompt == PromptOnOpen::HideLast || o.prompt == PromptOnOpen::DestroyLast)
        actOnPrompt(o.prompt == PromptOnOpen::DestroyLast);
}

// The timed doors' routine: the opening step 0.1 s after the press, the caption a little later for 5 s.
engine::Routine TimedDoor::anim() {
    // Shuts the `notStarted` gate before the first wait. Nothing in this routine resets it, so the
    // door runs its routine once.
    zz = true;
    co_await engine::seconds(0.1);
    // Signals `update` to do the opening step; the wait for the caption starts now and does not
    // depend on when that step is finished.
    a = true;
    co_await engine::seconds(row_.timer->captionAfter);
    engine::Ref<engine::GameObject>& caption = this->*(row_.timer->caption.member);
    caption->setActive(true);
    co_await engine::seconds(5.0);
    caption->setActive(false);
}

}  // namespace game
