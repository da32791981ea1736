#pragma once
// One-shot prop events: small set pieces that fire once when the player passes a trigger volume (a body
// or a candy falls, a hand appears, the nurse lies down, an object is shown or shot away, a caption
// flashes, the run speed goes up). The logic lives once in PropEvent: a start-up row, a timeline walked
// by the timed routine and the flag pairs the per-frame handler performs once each. Each member is a
// row in prop_events.cpp and a one-line class here:
//
//   { "type": "bodyDown", "ui1": "@caption", "shootAC": "thud" }        // actor tagged "a5"
//   { "type": "candyDown3", "ui1": "@c1", "ui2": "@c2", "seven": "@candy", "shootAC": "drop" }

#include <cstdint>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/common/family.h"
#include "game/common/sequencer.h"
#include "game/common/zone.h"

namespace engine {
class Animation;
class Animator;
class AudioSource;
class Describe;
namespace render {
class ParticleSystem;
}
}  // namespace engine

namespace game {

struct PropRow;

/// The shared logic of every one-shot prop; each member declares only the fields its row lists.
class PropEvent : public Zone {
public:
    void start() override;
    void update() override;

    // Zone flag, started flags and flag pairs ("reached", "pending").
    bool range = false;
    bool z = false;
    bool zz = false;
    bool a = false;
    bool b = true;
    /// A flag pair's "reached" flag, or (oneObject, oneDestroy, oneDestroy2, oneLine, oneSpeed) set when
    /// the routine starts and read by nothing.
    bool c = false;
    bool d = true;
    // The actor found by tag at start and its legacy animation, under the member's field names.
    engine::Ref<engine::GameObject> a1, panel_Foo, dropOb;
    engine::Ref<engine::Animation> a2, anim_Foo, animOb;
    // Sounds: own audio source(s) taken at start, and the one-shot clip.
    engine::Ref<engine::AudioSource> gunAS, drop, ding, bomb, bomb2;
    engine::AudioClipRef shootAC;
    // Captions and the other objects the steps switch.
    engine::Ref<engine::GameObject> ui, ui1, ui2, Panel, c1;
    engine::Ref<engine::GameObject> seven, wind, blood, n1, ob, cube, fire, lamp, Block, light, hk, story;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::render::ParticleSystem> muzzleflash;

    const PropRow& row() const { return row_; }
    /// The started flag of this member (`z` or `zz`).
    bool started() const;
    /// The actor's legacy animation (`a2`, `anim_Foo` or `animOb`).
    engine::Animation& actorAnimation();
    /// Plays `shootAC` once on `gunAS` at full volume.
    void shoot();

protected:
    explicit PropEvent(const PropRow& row);
    static void describeRow(engine::Describe& d, const PropRow& row);

    bool* zoneFlag() override;
    std::optional<ZoneAction> zoneAction() override;
    void entered(engine::Collider& player) override;

private:
    void begin();
    const PropRow& row_;
};

template <const PropRow& Row>
using PropMember = FamilyMember<PropEvent, Row>;

/// What starts a member's routine.
enum class PropTrigger : std::uint8_t {
    InZone,      ///< every frame while `range` is set and the routine has not started
    PressE,      ///< as InZone, only in a frame in which "E" went down (`range` cleared on leaving)
    OnEntry,     ///< the entry event itself, while the routine has not started
    EntryFlag,   ///< the entry sets `a`; the flag pair runs next frame (no routine)
    EveryEntry,  ///< every entry acts at once (no routine, no flags)
};

/// Which pair of fields holds the member's actor.
enum class ActorFields : std::uint8_t { None, A1, PanelFoo, DropOb };

/// Own-audio-source fields a member fills at start (bits).
enum PropSources : std::uint8_t { SrcGunAS = 1, SrcDrop = 2, SrcDing = 4, SrcBombs = 8 };

using PropObject = engine::Ref<engine::GameObject> PropEvent::*;

struct PropRow {
    PropTrigger trigger = PropTrigger::InZone;
    ZoneKind zone = ZoneKind::Latch;
    bool PropEvent::*startedFlag = &PropEvent::z;
    ActorFields actorFields = ActorFields::None;
    const char* actorTag = nullptr;
    std::uint8_t sources = 0;
    std::vector<PropObject> hideAtStart;
    std::vector<PropObject> showAtStart;
    /// `c` false at start and true when the routine starts.
    bool marksStart = false;
    /// The run speed written when the routine starts (0 = none).
    float runSpeed = 0;
    /// The muzzle flash is stopped at start.
    bool stopsFlash = false;
    /// The routine's timeline (members without one have none).
    const Timeline<PropEvent>* timeline = nullptr;
    /// A routine written out (when the timeline form does not fit).
    engine::Routine (*routine)(PropEvent&) = nullptr;
    std::vector<FlagPair<PropEvent>> pairs;
    /// Shown at every entry (EveryEntry).
    std::vector<PropObject> showOnEntry;
    /// Editor-set fields the member declares, by scene name.
    std::vector<const char*> fields;
};

extern const PropRow kbodyDown, kcandyDown, kcandyDown2, khandApp, kcandyDown3, kzombieDrop, kzombieDrop2,
    knurseDown, kwoodDrop, koneObject, koneDestroy, koneDestroy2, koneLine, koneSpeed, khousekeeper;

class bodyDown final : public PropMember<kbodyDown> {};
class candyDown final : public PropMember<kcandyDown> {};
class candyDown2 final : public PropMember<kcandyDown2> {};
class handApp final : public PropMember<khandApp> {};
class candyDown3 final : public PropMember<kcandyDown3> {};
class zombieDrop final : public PropMember<kzombieDrop> {};
class zombieDrop2 final : public PropMember<kzombieDrop2> {};
class nurseDown final : public PropMember<knurseDown> {};
class woodDrop final : public PropMember<kwoodDrop> {};
class oneObject final : public PropMember<koneObject> {};
class oneDestroy final : public PropMember<koneDestroy> {};
class oneDestroy2 final : public PropMember<koneDestroy2> {};
class oneLine final : public PropMember<koneLine> {};
class oneSpeed final : public PropMember<koneSpeed> {};
class housekeeper final : public PropMember<khousekeeper> {};

}  // namespace game
