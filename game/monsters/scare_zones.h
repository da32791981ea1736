#pragma once
// Scare zones: invisible trigger volumes on the player's path that reveal or remove objects, flash a
// caption, tint the fog, or hold the player camera's blur and vignette while the player is inside. The
// fields live once in ScareZone; each way of acting is a small variant with its own row (reveal,
// removal, caption, scare caption, sphere, inert), and each member is a row of its variant's table in
// scare_zones.cpp and a one-line class here:
//
//   { "type": "InvisibleWall_red", "monster": "@wall", "monster2": "@ghost", "des": "@door" }
//   { "type": "InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere", "ThePanel": "@c1", "ThePanel2": "@red" }
//
// No member keeps a "done" flag: what stops repetition is that the object acted on is gone.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/common/family.h"
#include "game/common/zone.h"

namespace engine {
class AudioSource;
class Describe;
namespace render {
class MotionBlur;
class Vignette;
}  // namespace render
}  // namespace engine

namespace game {

/// The fields every scare zone may have; each variant declares only those its row uses.
class ScareZone : public Zone {
public:
    engine::Ref<engine::GameObject> monster;
    engine::Ref<engine::GameObject> monster2;
    engine::Ref<engine::GameObject> des;
    engine::Ref<engine::GameObject> ThePanel;
    engine::Ref<engine::GameObject> ThePanel2;
    engine::Ref<engine::GameObject> Wall;
    engine::Ref<engine::render::MotionBlur> blur;
    engine::Ref<engine::render::Vignette> vignette;
    engine::Ref<engine::AudioSource> ding;
    /// Sphere zones: the player is inside the volume.
    bool Scary = false;

protected:
    explicit ScareZone(ZoneKind kind) : Zone(kind) {}
    /// The player camera's blur and vignette, as found at start.
    void findCameraEffects();
    void setLevels(float blurAmount, float intensity);
    /// Destroys the object `r` names, if it still exists.
    void destroyIfThere(engine::Ref<engine::GameObject>& r);
};

/// The camera effects of one side of a zone.
struct EffectLevels {
    float blur, vignette;
};

/// Reveal: hides `monster` (and `monster2`) at start and shows it on entry.
struct RevealRow {
    bool secondMonster;
    /// The fog colour set on entry (density 0.01); none keeps the fog.
    std::optional<engine::Color> fog;
    /// Destroys `des` on entry.
    bool destroysDes;
};
class RevealZone : public ScareZone {
public:
    void start() override;
    static void describeRow(engine::Describe& d, const RevealRow& row);

protected:
    explicit RevealZone(const RevealRow& row) : ScareZone(ZoneKind::Immediate), row_(row) {}
    void entered(engine::Collider& player) override;

private:
    const RevealRow& row_;
};

/// Removal: destroys `monster` and/or `des` on entry.
struct RemovalRow {
    bool destroysMonster;
    bool destroysDes;
};
class RemovalZone : public ScareZone {
public:
    static void describeRow(engine::Describe& d, const RemovalRow& row);
    static std::string checkRow(const RemovalRow& row);

protected:
    explicit RemovalZone(const RemovalRow& row) : ScareZone(ZoneKind::Immediate), row_(row) {}
    void entered(engine::Collider& player) override;

private:
    const RemovalRow& row_;
};

/// Caption: hides `ThePanel` at start; entry shows it and destroys it `panelLife` seconds later.
struct CaptionRow {
    double panelLife;
};
class CaptionZone : public ScareZone {
public:
    void start() override;
    static void describeRow(engine::Describe& d, const CaptionRow& row);
    static std::string checkRow(const CaptionRow& row);

protected:
    explicit CaptionZone(const CaptionRow& row) : ScareZone(ZoneKind::Immediate), row_(row) {}
    void entered(engine::Collider& player) override;

private:
    const CaptionRow& row_;
};

/// Scare caption: a caption with the `onEntry` blur and vignette and the zone's sound; once the caption
/// is gone the levels relax to `afterCaption`, every frame, and the sound stops.
struct ScareCaptionRow {
    double panelLife;
    EffectLevels onEntry, afterCaption;
};
class ScareCaptionZone : public ScareZone {
public:
    void start() override;
    void update() override;
    static void describeRow(engine::Describe& d, const ScareCaptionRow& row);
    static std::string checkRow(const ScareCaptionRow& row);

protected:
    explicit ScareCaptionZone(const ScareCaptionRow& row) : ScareZone(ZoneKind::Immediate), row_(row) {}
    void entered(engine::Collider& player) override;

private:
    const ScareCaptionRow& row_;
};

/// What a sphere does with its own sound.
enum class SphereSound : std::uint8_t {
    None,
    EntryPlayLeaveStop,  ///< played on entry (while the caption exists), stopped on leaving
    EveryFrameInside,    ///< restarted every frame inside, stopped every frame outside
};

/// Sphere: holds its inside or outside levels every frame, switched by `Scary`; with panels, entry
/// shows `ThePanel` for 5 s and `ThePanel2` is shown while inside.
struct SphereRow {
    bool panels;
    SphereSound sound;
    /// Destroys `Wall` on entry (after the caption).
    bool destroysWall;
    EffectLevels inside, outside;
};
class SphereZone : public ScareZone {
public:
    void start() override;
    void update() override;
    static void describeRow(engine::Describe& d, const SphereRow& row);
    static std::string checkRow(const SphereRow& row);

protected:
    explicit SphereZone(const SphereRow& row) : ScareZone(ZoneKind::Flag), row_(row) {}
    bool* zoneFlag() override { return &Scary; }
    void entered(engine::Collider& player) override;
    void left(engine::Collider& player) override;

private:
    const SphereRow& row_;
};

/// Inert: a volume and nothing else.
class InertZone : public ScareZone {
public:
    InertZone() : ScareZone(ZoneKind::Immediate) {}
};

/// Seconds a sphere's caption stays up.
inline constexpr double kSphereCaptionLife = 5.0;

extern const RevealRow kInvisibleWall, kInvisibleWall_OnlyMonster, kInvisibleWall_OnlyWall,
    kInvisibleWall_red;
extern const RemovalRow kInvisibleWall_OnlyMonsterDestroy, kInvisibleWall_deletePanel;
extern const CaptionRow kInvisibleWall_OnlyWall_EventPanel, kInvisibleWall_OnlyWall_EventPanel_egg1,
    kInvisibleWall_OnlyWall_EventPanel_moonlight, kInvisibleWall_OnlyWall_EventPanel_orient,
    kInvisibleWall_OnlyWall_EventPanel_theGod, kInvisibleWall_OnlyWall_ach_monsterDis;
extern const ScareCaptionRow kInvisibleWall_OnlyWall_EventPanel_AddScary;
extern const SphereRow kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere,
    kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_ach,
    kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_cop2,
    kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_TheLast,
    kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_NoPanel,
    kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_NoPanel0_1;

// clang-format off
class InvisibleWall final : public FamilyMember<RevealZone, kInvisibleWall> {};
class InvisibleWall_OnlyMonster final : public FamilyMember<RevealZone, kInvisibleWall_OnlyMonster> {};
class InvisibleWall_OnlyWall final : public FamilyMember<RevealZone, kInvisibleWall_OnlyWall> {};
class InvisibleWall_red final : public FamilyMember<RevealZone, kInvisibleWall_red> {};
class InvisibleWall_OnlyMonsterDestroy final : public FamilyMember<RemovalZone, kInvisibleWall_OnlyMonsterDestroy> {};
class InvisibleWall_deletePanel final : public FamilyMember<RemovalZone, kInvisibleWall_deletePanel> {};
class InvisibleWall_OnlyWall_EventPanel final : public FamilyMember<CaptionZone, kInvisibleWall_OnlyWall_EventPanel> {};
class InvisibleWall_OnlyWall_EventPanel_egg1 final : public FamilyMember<CaptionZone, kInvisibleWall_OnlyWall_EventPanel_egg1> {};
class InvisibleWall_OnlyWall_EventPanel_moonlight final : public FamilyMember<CaptionZone, kInvisibleWall_OnlyWall_EventPanel_moonlight> {};
class InvisibleWall_OnlyWall_EventPanel_orient final : public FamilyMember<CaptionZone, kInvisibleWall_OnlyWall_EventPanel_orient> {};
class InvisibleWall_OnlyWall_EventPanel_theGod final : public FamilyMember<CaptionZone, kInvisibleWall_OnlyWall_EventPanel_theGod> {};
class InvisibleWall_OnlyWall_ach_monsterDis final : public FamilyMember<CaptionZone, kInvisibleWall_OnlyWall_ach_monsterDis> {};
class InvisibleWall_OnlyWall_EventPanel_AddScary final : public FamilyMember<ScareCaptionZone, kInvisibleWall_OnlyWall_EventPanel_AddScary> {};
class InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere final : public FamilyMember<SphereZone, kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere> {};
class InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_ach final : public FamilyMember<SphereZone, kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_ach> {};
class InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_cop2 final : public FamilyMember<SphereZone, kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_cop2> {};
class InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_TheLast final : public FamilyMember<SphereZone, kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_TheLast> {};
class InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_NoPanel final : public FamilyMember<SphereZone, kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_NoPanel> {};
class InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_NoPanel0_1 final : public FamilyMember<SphereZone, kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_NoPanel0_1> {};
class InvisibleWall_OnlyWall_EventPanel_su final : public InertZone {};
// clang-format on

}  // namespace game
