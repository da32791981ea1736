#pragma once
// Doors, gates and fences: one small behaviour on a trigger volume in front of each. DoorFamily holds the
// fields, the start, the zone and the opening; three variants decide when to open: PressDoor (the input
// inside the zone, under the row's conditions), KeyHintDoor (the prompt says a key is missing until it is
// taken, then the input opens) and TimedDoor (the input starts a routine whose step opens). Each member is
// one row in each of the aligned tables in doors.cpp (zone, prompt and input; further conditions; object
// start; what opening does; extra fields), checked when it is registered, and a one-line class here. Place
// them in a scene by type name:
//
//   { "type": "Opener", "_animator": "@door" }                            // animator bool "open", held E
//   { "type": "Opener_NeedKey", "_animator": "@door", "Key": "@key1", "OpenPanel": "@needKeyHint" }
//   { "type": "Opener_Nonkey", "OpenPanel": "@hint" }                     // clips on "fence_gate1/2"
//
// Doors do not know each other and nothing reads their state.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/common/family.h"
#include "game/common/zone.h"

namespace engine {
class Animation;
class Animator;
class AudioSource;
class Describe;
}  // namespace engine

namespace game {

struct DoorRow;

/// The shared logic of every door. Fields carry their names as the scene files use them; each member
/// declares only its own (see its row).
class DoorFamily : public Zone {
public:
    void start() override;
    /// Whether `OpenPanel` is active in the hierarchy (throws when it is unset or destroyed).
    bool IsOpenPanelActive() const;

    // Zone flags (each member uses one, `Opener_NeedKey` two).
    bool _isInsideTrigger = false;
    bool range = false;
    bool Door = false;
    // Prompts, keys and the objects opening acts on (editor-set).
    engine::Ref<engine::GameObject> OpenPanel;
    engine::Ref<engine::GameObject> ui;
    engine::Ref<engine::GameObject> ui2;
    engine::Ref<engine::GameObject> c1;
    engine::Ref<engine::GameObject> Key;
    engine::Ref<engine::GameObject> key;
    engine::Ref<engine::GameObject> door;
    engine::Ref<engine::GameObject> fl;
    engine::Ref<engine::GameObject> next;
    engine::Ref<engine::Animator> _animator;
    // Taken when the object starts.
    engine::Ref<engine::AudioSource> ding;
    engine::Ref<engine::GameObject> panel_Foo;
    engine::Ref<engine::Animation> anim_Foo;
    /// Opened flag: set when the door opens; nothing reads it.
    bool c = false;
    /// One-shot doors: still closed. Timed doors: the opening step is pending.
    bool b = true;
    /// Timed doors: the opening step is reached.
    bool a = false;
    /// Timed and touch doors: the routine (or the opening) has started.
    bool zz = false;

    const DoorRow& row() const { return row_; }

    /// Declares the fields of `row`'s member by their scene names.
    static void describeRow(engine::Describe& d, const DoorRow& row);
    /// "" when the row holds together, else what is wrong and the fix (checked at registration).
    static std::string checkRow(const DoorRow& row);

protected:
    explicit DoorFamily(const DoorRow& row);

    bool* zoneFlag() override;
    engine::Ref<engine::GameObject>* promptPanel() override;
    std::optional<ZoneAction> zoneAction() override;
    void entered(engine::Collider& player) override;
    void left(engine::Collider& player) override;

    /// Inside the zone, the input fired and the row's gates hold.
    bool conditionsHold();
    /// What the row's opening does, in the order of its fields.
    void open();
    /// Hides the prompt, or destroys it (nothing once it is gone).
    void actOnPrompt(bool destroy);

    const DoorRow& row_;
};

/// Opens when its conditions hold (every frame they hold).
class PressDoor : public DoorFamily {
public:
    void update() override;
    static std::string checkRow(const DoorRow& row);

protected:
    using DoorFamily::DoorFamily;
};

/// Inside the zone the prompt says a key is needed until the key is taken; once it is, the input opens.
class KeyHintDoor : public DoorFamily {
public:
    void update() override;
    static std::string checkRow(const DoorRow& row);

protected:
    using DoorFamily::DoorFamily;
};

/// The input starts a routine: the opening step 0.1 s later (once), the caption a little after for 5 s.
class TimedDoor : public DoorFamily {
public:
    void update() override;
    static std::string checkRow(const DoorRow& row);

protected:
    using DoorFamily::DoorFamily;

private:
    engine::Routine anim();
};

/// Where a door's prompt object is used.
enum class PromptUse : std::uint8_t {
    None,      ///< no prompt
    Declared,  ///< `OpenPanel` is a field but nothing uses it
    InZone,    ///< shown on entering, hidden on leaving
    KeyHint,   ///< KeyHintDoor: as InZone, and every frame hidden once the key is taken, shown while missing
};

/// Conditions of the opening test besides the zone flag and the input.
struct DoorGates {
    bool once = false;         ///< `b` still set
    bool panelActive = false;  ///< `OpenPanel` active in the hierarchy
    bool keyTaken = false;     ///< the key object is switched off
    bool notStarted = false;   ///< `zz` false
};

/// What a door does when its object starts, in this order.
struct DoorStart {
    bool takeDing = false;           ///< `ding` = the object's own audio source
    bool clearC = false;             ///< `c` false
    bool hidePrompt = false;         ///< the prompt hidden
    bool hideCaption = false;        ///< the caption (the timer's) hidden
    bool hideFlNext = false;         ///< `fl` and `next` hidden
    bool findDoctor = false;         ///< `panel_Foo` = the object tagged "Doctor", `anim_Foo` its animation
    bool childDoorAnimator = false;  ///< `_animator` = the animator of the child object named "Door"
    bool opendoorOnce = false;       ///< own animation's "opendoor" state plays once
};

/// What opening does to the prompt: before the rest of the opening or after it.
enum class PromptOnOpen : std::uint8_t {
    Keep,          ///< nothing
    HideFirst,     ///< hidden before the rest
    DestroyFirst,  ///< destroyed before the rest
    HideLast,      ///< hidden after the rest
    DestroyLast,   ///< destroyed after the rest
};

/// Clip `clip` on the legacy animation of the object named `object`; unset when `object` is null.
struct NamedClip {
    const char* object = nullptr;
    const char* clip = nullptr;
};

/// What opening does, in the order of the fields (a failed look-up stops it at that point).
struct DoorOpening {
    PromptOnOpen prompt = PromptOnOpen::Keep;  ///< the prompt, first or last
    bool animatorOpen = false;                 ///< `_animator` bool "open" true
    const char* doorState = nullptr;           ///< the animator of `door` plays this state
    NamedClip clip1;                           ///< a clip on a named object
    NamedClip clip2;                           ///< a second one, after the first
    bool ding = false;                         ///< `ding` played
    bool doctorClip = false;                   ///< the doctor's animation plays its default clip
    bool destroyDoor = false;                  ///< `door` destroyed (nothing once it is gone)
    bool showFlNext = false;                   ///< `fl` and `next` shown
    bool setC = false;                         ///< `c` true
    bool clearB = false;                       ///< `b` false
    bool setZz = false;                        ///< `zz` true
};

/// Editor-set fields a row declares besides zone, prompt, key and caption.
struct DoorFields {
    bool animator = false;  ///< `_animator`
    bool c = false;         ///< `c`
    bool door = false;      ///< `door`
    bool flNext = false;    ///< `fl`, `next`
};

/// A named bool field of the family.
struct FlagName {
    const char* name;
    bool DoorFamily::*member;
};
/// A named object field of the family.
struct ObjectName {
    const char* name;
    engine::Ref<engine::GameObject> DoorFamily::*member;
};

/// The timed routine of a timed door: the opening step at 0.1 s, a caption `captionAfter` later, hidden
/// 5 s after that.
struct DoorTimer {
    ObjectName caption;
    double captionAfter;
    /// The handler that starts the routine also sets `c`.
    bool startSetsC;
};

/// Where a door is entered and how it is asked to open.
struct DoorTrigger {
    FlagName zone;
    /// A second flag set and cleared with the zone flag (`_isInsideTrigger` beside `Door`).
    std::optional<FlagName> alsoZone;
    /// The action input; none for a door that opens on touch.
    std::optional<InputTrigger> input;
    std::optional<ObjectName> prompt;
    PromptUse promptUse = PromptUse::None;
    std::optional<ObjectName> keyField;
    /// Leaving sets `_animator` bool "open" false (the door closes).
    bool closesOnLeave = false;
};

/// One member of the door family: one row of each table in doors.cpp.
struct DoorRow {
    DoorTrigger trigger;
    DoorGates gates;
    DoorStart start;
    std::optional<DoorTimer> timer;
    DoorOpening opening;
    DoorFields fields;
};

extern const DoorRow kOpener, kOpener_Doctor, kOpener_NeedKey, kOpener_NeedKey_jail, kOpener_Nonkey,
    kOpener_Nonkey_egg1, kDoorScript, kwoodDoor, kFloor1HospitalDoor, kFloor2PoliceDoor, kYingHuaDoor,
    kPast3_After4_japanDoor, kPast3_After5_japanDoor, ktouchThenOpen;

class Opener final : public FamilyMember<PressDoor, kOpener> {};
class Opener_Doctor final : public FamilyMember<TimedDoor, kOpener_Doctor> {};
class Opener_NeedKey final : public FamilyMember<KeyHintDoor, kOpener_NeedKey> {};
class Opener_NeedKey_jail final : public FamilyMember<PressDoor, kOpener_NeedKey_jail> {};
class Opener_Nonkey final : public FamilyMember<PressDoor, kOpener_Nonkey> {};
class Opener_Nonkey_egg1 final : public FamilyMember<PressDoor, kOpener_Nonkey_egg1> {};
class DoorScript final : public FamilyMember<PressDoor, kDoorScript> {};
class woodDoor final : public FamilyMember<PressDoor, kwoodDoor> {};
class Floor1HospitalDoor final : public FamilyMember<KeyHintDoor, kFloor1HospitalDoor> {};
class Floor2PoliceDoor final : public FamilyMember<KeyHintDoor, kFloor2PoliceDoor> {};
class YingHuaDoor final : public FamilyMember<PressDoor, kYingHuaDoor> {};
class Past3_After4_japanDoor final : public FamilyMember<TimedDoor, kPast3_After4_japanDoor> {};
class Past3_After5_japanDoor final : public FamilyMember<TimedDoor, kPast3_After5_japanDoor> {};
class touchThenOpen final : public FamilyMember<PressDoor, ktouchThenOpen> {};

}  // namespace game
