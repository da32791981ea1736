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

using Act = DoorAct::Kind;
constexpr DoorAct act(Act k) {
    return {k, nullptr, nullptr};
}
/// Clip `clip` on the object named `object`.
constexpr DoorAct clipOn(const char* object, const char* clip) {
    return {Act::Clip, object, clip};
}
constexpr DoorAct playState(const char* state) {
    return {Act::PlayState, nullptr, state};
}

const FlagName insideTrigger{"_isInsideTrigger", &DoorFamily::_isInsideTrigger};
const FlagName rangeFlag{"range", &DoorFamily::range};
const FlagName doorFlag{"Door", &DoorFamily::Door};
const ObjectName openPanel{"OpenPanel", &DoorFamily::OpenPanel};
const ObjectName uiPanel{"ui", &DoorFamily::ui};
const ObjectName keyUpper{"Key", &DoorFamily::Key};
const ObjectName keyLower{"key", &DoorFamily::key};

}  // namespace

// The members, read against the door table: zone flag, prompt, input and conditions, what opening does.
const DoorRow kOpener{
    .zone = insideTrigger,
    .input = inputs::E.held(),
    .prompt = openPanel,
    .promptUse = PromptUse::Declared,
    .onStart = StartTakeDing,
    .opening = {act(Act::AnimatorOpen), act(Act::Ding)},
    .fields = FieldAnimator,
};
const DoorRow kOpener_Doctor{
    .zone = insideTrigger,
    .input = inputs::E.held(),
    .prompt = openPanel,
    .promptUse = PromptUse::Declared,
    .gates = GateNotStarted,
    .onStart = StartTakeDing | StartFindDoctor,
    .timer = DoorTimer{{"c1", &DoorFamily::c1}, 1.5, false},
    .opening = {act(Act::AnimatorOpen), act(Act::Ding), act(Act::DoctorClip)},
    .fields = FieldAnimator,
};
const DoorRow kOpener_NeedKey{
    .zone = doorFlag,
    .alsoZone = insideTrigger,
    .input = inputs::E.pressed(),
    .prompt = openPanel,
    .promptUse = PromptUse::KeyHint,
    .keyField = keyUpper,
    .onStart = StartTakeDing | StartClearC,
    .closesOnLeave = true,
    .opening = {act(Act::AnimatorOpen), act(Act::Ding), act(Act::SetC)},
    .fields = FieldAnimator | FieldC,
};
const DoorRow kOpener_NeedKey_jail{
    .zone = insideTrigger,
    .input = inputs::E.held(),
    .prompt = openPanel,
    .promptUse = PromptUse::InZone,
    .keyField = keyLower,
    .gates = GateOnce | GatePanelActive | GateKey,
    .onStart = StartTakeDing,
    .opening = {act(Act::DestroyPrompt), clipOn("Door_A", "openJailDoor"), act(Act::Ding), act(Act::ClearB)},
    .fields = FieldAnimator,
};
const DoorRow kOpener_Nonkey{
    .zone = insideTrigger,
    .input = inputs::E.held(),
    .prompt = openPanel,
    .promptUse = PromptUse::InZone,
    .gates = GateOnce | GatePanelActive,
    .onStart = StartTakeDing,
    .opening = {act(Act::DestroyPrompt), clipOn("fence_gate1", "portWithLv1"),
                clipOn("fence_gate2", "portWithLv2"), act(Act::Ding), act(Act::ClearB)},
    .fields = FieldAnimator,
};
const DoorRow kOpener_Nonkey_egg1{
    .zone = insideTrigger,
    .input = inputs::E.held(),
    .gates = GateOnce,
    .opening = {clipOn("Door_Egg", "Egg1_door"), act(Act::ClearB)},
};
const DoorRow kDoorScript{
    .zone = insideTrigger,
    .input = inputs::KeyE.pressed(),
    .prompt = openPanel,
    .promptUse = PromptUse::InZone,
    .gates = GatePanelActive,
    .onStart = StartChildDoorAnimator,
    .closesOnLeave = true,
    .opening = {act(Act::HidePrompt), act(Act::AnimatorOpen)},
};
const DoorRow kwoodDoor{
    .zone = doorFlag,
    .input = inputs::KeyE.pressed(),
    .onStart = StartOpendoorOnce,
    .opening = {clipOn("位置以這為主", "opendoor")},
};
const DoorRow kFloor1HospitalDoor{
    .zone = rangeFlag,
    .input = inputs::E.pressed(),
    .prompt = uiPanel,
    .promptUse = PromptUse::KeyHint,
    .keyField = keyUpper,
    .onStart = StartClearC | StartHidePrompt,
    .opening = {clipOn("Rectangle078", "glassDoor"), act(Act::DestroyDoor), act(Act::SetC)},
    .fields = FieldC | FieldDoor,
};
const DoorRow kFloor2PoliceDoor{
    .zone = rangeFlag,
    .input = inputs::E.pressed(),
    .prompt = uiPanel,
    .promptUse = PromptUse::KeyHint,
    .keyField = keyUpper,
    .onStart = StartClearC | StartHidePrompt,
    .opening = {clipOn("Rectangle078", "policeDoor"), act(Act::DestroyDoor), act(Act::SetC)},
    .fields = FieldC | FieldDoor,
};
const DoorRow kYingHuaDoor{
    .zone = rangeFlag,
    .input = inputs::E.held(),
    .prompt = uiPanel,
    .promptUse = PromptUse::InZone,
    .onStart = StartClearC | StartHidePrompt,
    .opening = {playState("YingHuaDoorA"), act(Act::SetC), act(Act::DestroyPrompt)},
    .fields = FieldC | FieldDoor,
};
const DoorRow kPast3_After4_japanDoor{
    .zone = rangeFlag,
    .input = inputs::EE.pressed(),
    .prompt = uiPanel,
    .promptUse = PromptUse::InZone,
    .gates = GateNotStarted,
    .onStart = StartClearC | StartHidePrompt | StartHideCaption,
    .timer = DoorTimer{{"ui2", &DoorFamily::ui2}, 1.5, true},
    .opening = {clipOn("couldOpen", "japanDoor"), act(Act::HidePrompt)},
    .fields = FieldC,
};
const DoorRow kPast3_After5_japanDoor{
    .zone = rangeFlag,
    .input = inputs::EE.pressed(),
    .prompt = uiPanel,
    .promptUse = PromptUse::InZone,
    .gates = GateNotStarted,
    .onStart = StartClearC | StartHidePrompt | StartHideCaption,
    .timer = DoorTimer{{"ui2", &DoorFamily::ui2}, 1.0, true},
    .opening = {clipOn("Open1", "Open1"), clipOn("Open2", "Open2"), act(Act::HidePrompt)},
    .fields = FieldC,
};
const DoorRow ktouchThenOpen{
    .zone = rangeFlag,
    .prompt = uiPanel,
    .promptUse = PromptUse::InZone,
    .gates = GateNotStarted,
    .onStart = StartClearC | StartHidePrompt | StartHideFlNext,
    .opening = {clipOn("Open1", "Open1"), clipOn("Open2", "Open2"), act(Act::ShowFlNext), act(Act::SetC),
                act(Act::SetZz)},
    .fields = FieldC | FieldFlNext,
};

namespace {

/// Plays `clip` on the legacy animation of the object named `name`; throws when either is missing, which
/// stops the opening at that point.
void playClipOnNamed(engine::Scene& scene, const char* name, const char* clip) {
    engine::GameObject* o = scene.find(name);
    if (!o) throw engine::MissingReference(std::string("no active object named \"") + name + "\"");
    auto* a = o->getComponent<engine::Animation>();
    if (!a) throw engine::MissingReference(std::string("object \"") + name + "\" has no Animation");
    a->play(clip);
}

}  // namespace

DoorFamily::DoorFamily(const DoorRow& row)
    : Zone(row.promptUse == PromptUse::InZone || row.promptUse == PromptUse::KeyHint ? ZoneKind::Prompt
                                                                                     : ZoneKind::Flag),
      row_(row) {}

void DoorFamily::describeRow(engine::Describe& d, const DoorRow& r) {
    if (r.fields & FieldAnimator) d.field("_animator", &DoorFamily::_animator);
    if (r.prompt) d.field(r.prompt->name, r.prompt->member);
    if (r.keyField) d.field(r.keyField->name, r.keyField->member);
    if (r.timer) d.field(r.timer->caption.name, r.timer->caption.member);
    if (r.fields & FieldDoor) d.field("door", &DoorFamily::door);
    if (r.fields & FieldFlNext) d.field("fl", &DoorFamily::fl).field("next", &DoorFamily::next);
    if (r.fields & FieldC) d.field("c", &DoorFamily::c);
    if (r.zone.member == &DoorFamily::Door) d.field("Door", &DoorFamily::Door);  // public in these members
}

namespace {

bool uses(const DoorRow& r, Act k) {
    for (const DoorAct& x : r.opening)
        if (x.kind == k) return true;
    return false;
}

}  // namespace

std::string DoorFamily::checkRow(const DoorRow& r) {
    const bool promptInZone =
        r.prompt && (r.promptUse == PromptUse::InZone || r.promptUse == PromptUse::KeyHint);
    if ((r.onStart & StartHidePrompt) || uses(r, Act::HidePrompt) || uses(r, Act::DestroyPrompt))
        if (!promptInZone)
            return "hides or destroys its prompt, which the zone does not use: set .prompt and .promptUse = "
                   "PromptUse::InZone";
    if ((r.gates & GateKey) && !r.keyField) return "has the key gate but no key: set .keyField";
    if ((r.gates & GatePanelActive) && !(r.prompt && r.prompt->member == &DoorFamily::OpenPanel))
        return "tests that OpenPanel is active but its prompt is not OpenPanel: set .prompt = OpenPanel";
    if ((r.onStart & StartHideCaption) && !r.timer)
        return "hides a caption at start but has no timer caption: set .timer, or drop StartHideCaption";
    if ((uses(r, Act::AnimatorOpen) || r.closesOnLeave) &&
        !((r.fields & FieldAnimator) || (r.onStart & StartChildDoorAnimator)))
        return "opens or closes `_animator`, which it neither declares nor finds: add FieldAnimator to "
               ".fields, or StartChildDoorAnimator to .onStart";
    if (uses(r, Act::Ding) && !(r.onStart & StartTakeDing))
        return "plays `ding` without taking it: add StartTakeDing to .onStart";
    if (uses(r, Act::DoctorClip) && !(r.onStart & StartFindDoctor))
        return "plays the doctor's clip without finding the doctor: add StartFindDoctor to .onStart";
    if ((uses(r, Act::PlayState) || uses(r, Act::DestroyDoor)) && !(r.fields & FieldDoor))
        return "acts on `door`, which it does not declare: add FieldDoor to .fields";
    if ((uses(r, Act::ShowFlNext) || (r.onStart & StartHideFlNext)) && !(r.fields & FieldFlNext))
        return "shows or hides `fl` and `next`, which it does not declare: add FieldFlNext to .fields";
    bool ended = false;
    for (const DoorAct& x : r.opening) {
        if (x.kind == Act::None) {
            ended = true;
            continue;
        }
        if (ended) return "has an empty slot between its opening acts: list the acts without gaps";
        if ((x.kind == Act::Clip && (!x.object || !x.clip)) || (x.kind == Act::PlayState && !x.clip))
            return "has a clip act without its object or clip: write it as clipOn(\"object\", \"clip\")";
    }
    if (r.opening[0].kind == Act::None) return "opens to nothing: list what opening does in .opening";
    return "";
}

std::string PressDoor::checkRow(const DoorRow& r) {
    if (r.promptUse == PromptUse::KeyHint)
        return "uses its prompt as a key hint: make the member a KeyHintDoor";
    if (r.timer) return "has a timer: make the member a TimedDoor";
    return DoorFamily::checkRow(r);
}

std::string KeyHintDoor::checkRow(const DoorRow& r) {
    if (!r.prompt || r.promptUse != PromptUse::KeyHint)
        return "is a key-hint door without a key-hint prompt: set .prompt and .promptUse = "
               "PromptUse::KeyHint";
    if (!r.keyField) return "is a key-hint door without a key: set .keyField";
    if (!r.input) return "is a key-hint door without an input: set .input";
    if (r.timer) return "has a timer: make the member a TimedDoor";
    return DoorFamily::checkRow(r);
}

std::string TimedDoor::checkRow(const DoorRow& r) {
    if (!r.timer) return "is a timed door without a timer: set .timer";
    if (!(r.gates & GateNotStarted))
        return "is a timed door that could start its routine on every press: add GateNotStarted to .gates";
    if (r.promptUse == PromptUse::KeyHint)
        return "uses its prompt as a key hint: make the member a KeyHintDoor";
    return DoorFamily::checkRow(r);
}

bool* DoorFamily::zoneFlag() {
    return &(this->*(row_.zone.member));
}

engine::Ref<engine::GameObject>* DoorFamily::promptPanel() {
    if (!row_.prompt || row_.promptUse == PromptUse::None || row_.promptUse == PromptUse::Declared)
        return nullptr;
    return &(this->*(row_.prompt->member));
}

bool DoorFamily::IsOpenPanelActive() const {
    return OpenPanel->activeInHierarchy();
}

void DoorFamily::start() {
    const std::uint16_t s = row_.onStart;
    if (s & StartTakeDing) ding = gameObject().getComponent<engine::AudioSource>();
    if (s & StartClearC) c = false;
    if (s & StartHidePrompt) (*promptPanel())->setActive(false);
    if (s & StartHideCaption) (this->*(row_.timer->caption.member))->setActive(false);
    if (s & StartHideFlNext) {
        fl->setActive(false);
        next->setActive(false);
    }
    if (s & StartFindDoctor) {
        panel_Foo = scene().findWithTag("Doctor");
        anim_Foo = panel_Foo->getComponent<engine::Animation>();
    }
    if (s & StartChildDoorAnimator) {
        engine::GameObject* child = nullptr;
        for (engine::Transform* t : transform().children())
            if (t->gameObject().name() == "Door") {
                child = &t->gameObject();
                break;
            }
        _animator = child ? child->getComponent<engine::Animator>() : nullptr;
    }
    if (s & StartOpendoorOnce) {
        engine::Animation* own = gameObject().getComponent<engine::Animation>();
        if (!own) throw engine::MissingReference("woodDoor needs an Animation on its own object");
        engine::AnimationState* st = own->state("opendoor");
        if (!st) throw engine::MissingReference("woodDoor's Animation has no clip \"opendoor\"");
        st->wrapMode = engine::WrapMode::Once;
    }
}

void DoorFamily::entered(engine::Collider&) {
    if (row_.alsoZone) this->*(row_.alsoZone->member) = true;
}

void DoorFamily::left(engine::Collider&) {
    if (row_.alsoZone) this->*(row_.alsoZone->member) = false;
    if (row_.closesOnLeave) _animator->setBool("open", false);
}

bool DoorFamily::conditionsHold() {
    if (!inside()) return false;
    if (row_.input && !row_.input->fired(input())) return false;
    if ((row_.gates & GateNotStarted) && zz) return false;
    if ((row_.gates & GateOnce) && !b) return false;
    if ((row_.gates & GatePanelActive) && !IsOpenPanelActive()) return false;
    if ((row_.gates & GateKey) && !keyTaken(this->*(row_.keyField->member))) return false;
    return true;
}

void PressDoor::update() {
    if (conditionsHold()) open();
}

void KeyHintDoor::update() {
    engine::Ref<engine::GameObject>& prompt = *promptPanel();
    if (keyTaken(this->*(row_.keyField->member))) {
        prompt->setActive(false);
        if (inside() && row_.input->fired(input())) open();
    } else if (inside()) {
        prompt->setActive(true);
    }
}

void TimedDoor::update() {
    if (conditionsHold()) {
        if (row_.timer->startSetsC) c = true;
        startRoutine(anim());
    }
    if (a && b) {  // the opening step, once
        open();
        b = false;
    }
}

void DoorFamily::open() {
    for (const DoorAct& x : row_.opening) {
        switch (x.kind) {
            case Act::None:
                return;
            case Act::AnimatorOpen:
                _animator->setBool("open", true);
                break;
            case Act::Ding:
                ding->play();
                break;
            case Act::Clip:
                playClipOnNamed(scene(), x.object, x.clip);
                break;
            case Act::DoctorClip:
                anim_Foo->play();
                break;
            case Act::PlayState: {
                auto* an = door->getComponent<engine::Animator>();
                if (!an) throw engine::MissingReference("door has no Animator");
                an->play(x.clip);
                break;
            }
            case Act::HidePrompt:
                (*promptPanel())->setActive(false);
                break;
            case Act::DestroyPrompt: {
                engine::Ref<engine::GameObject>& p = *promptPanel();
                if (engine::GameObject* g = p.get()) scene().destroy(*g);
                break;
            }
            case Act::DestroyDoor:
                if (engine::GameObject* g = door.get()) scene().destroy(*g);
                break;
            case Act::ShowFlNext:
                fl->setActive(true);
                next->setActive(true);
                break;
            case Act::SetC:
                c = true;
                break;
            case Act::ClearB:
                b = false;
                break;
            case Act::SetZz:
                zz = true;
                break;
        }
    }
}

// The timed doors' routine: the opening step 0.1 s after the press, the caption a little later for 5 s.
engine::Routine TimedDoor::anim() {
    zz = true;
    co_await engine::seconds(0.1);
    a = true;
    co_await engine::seconds(row_.timer->captionAfter);
    engine::Ref<engine::GameObject>& caption = this->*(row_.timer->caption.member);
    caption->setActive(true);
    co_await engine::seconds(5.0);
    caption->setActive(false);
}

}  // namespace game
