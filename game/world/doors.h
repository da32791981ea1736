#pragma once
// Doors, gates and fences: one small behaviour on a trigger volume in front of each. DoorFamily holds the
// fields, the start, the zone and the opening; three variants decide when to open: PressDoor (the input
// inside the zone, under the row's conditions), KeyHintDoor (the prompt says a key is missing until it is
// taken, then the input opens) and TimedDoor (the input starts a routine whose step opens). Each member is
// a row in doors.cpp (its zone flag, prompt, input, conditions and what opening does), checked when it is
// registered, and a one-line class here. Place them in a scene by type name:
//
//   { "type": "Opener", "_animator": "@door" }                            // animator bool "open", held E
//   { "type": "Opener_NeedKey", "_animator": "@door", "Key": "@key1", "OpenPanel": "@needKeyHint" }
//   { "type": "Opener_Nonkey", "OpenPanel": "@hint" }                     // clips on "fence_gate1/2"
//
// Doors do not know each other and nothing reads their state.

#include <array>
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
    void entered(engine::Collider& player) override;
    void left(engine::Collider& player) override;

    /// Inside the zone, the input fired and the row's gates hold.
    bool conditionsHold();
    /// The row's opening acts, in order.
    void open();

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

/// Conditions of the opening test besides the zone flag and the input (bits).
enum DoorGate : std::uint8_t {
    GateOnce = 1,         ///< `b` still set
    GatePanelActive = 2,  ///< `OpenPanel` active in the hierarchy
    GateKey = 4,          ///< the key object is switched off
    GateNotStarted = 8,   ///< `zz` false
};

/// What a door does when its object starts (bits).
enum DoorStart : std::uint16_t {
    StartTakeDing = 1,            ///< `ding` = the object's own audio source
    StartClearC = 2,              ///< `c` false
    StartHidePrompt = 4,          ///< the prompt hidden
    StartHideCaption = 8,         ///< the caption (`ui2`) hidden
    StartHideFlNext = 16,         ///< `fl` and `next` hidden
    StartFindDoctor = 32,         ///< `panel_Foo` = the object tagged "Doctor", `anim_Foo` its animation
    StartChildDoorAnimator = 64,  ///< `_animator` = the animator of the child object named "Door"
    StartOpendoorOnce = 128,      ///< own animation's "opendoor" state plays once
};

/// One thing opening does, in the order of the row.
struct DoorAct {
    enum class Kind : std::uint8_t {
        None,
        AnimatorOpen,   ///< `_animator` bool "open" true
        Ding,           ///< `ding` played
        Clip,           ///< clip `clip` on the object named `object`
        DoctorClip,     ///< the doctor's animation plays its default clip
        PlayState,      ///< the animator of `door` plays state `clip`
        HidePrompt,     ///< the prompt hidden
        DestroyPrompt,  ///< the prompt destroyed
        DestroyDoor,    ///< `door` destroyed (nothing once it is gone)
        ShowFlNext,     ///< `fl` and `next` shown
        SetC,           ///< `c` true
        ClearB,         ///< `b` false
        SetZz,          ///< `zz` true
    };
    Kind kind = Kind::None;
    const char* object = nullptr;
    const char* clip = nullptr;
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

/// One member of the door family.
struct DoorRow {
    FlagName zone;
    /// A second flag set and cleared with the zone flag (`_isInsideTrigger` beside `Door`).
    std::optional<FlagName> alsoZone;
    /// The action input; none for a door that opens on touch.
    std::optional<InputTrigger> input;
    std::optional<ObjectName> prompt;
    PromptUse promptUse = PromptUse::None;
    std::optional<ObjectName> keyField;
    std::uint8_t gates = 0;
    std::uint16_t onStart = 0;
    /// Leaving sets `_animator` bool "open" false (the door closes).
    bool closesOnLeave = false;
    std::optional<DoorTimer> timer;
    std::array<DoorAct, 6> opening{};
    /// Editor-set fields the member declares besides zone, prompt, key and caption.
    std::uint16_t fields = 0;
};

/// Extra fields a row declares (bits of DoorRow::fields).
enum DoorField : std::uint16_t {
    FieldAnimator = 1,  ///< `_animator`
    FieldC = 2,         ///< `c`
    FieldDoor = 4,      ///< `door`
    FieldFlNext = 8,    ///< `fl`, `next`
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
