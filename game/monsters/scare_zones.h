#pragma once
// Scare zones: invisible trigger volumes on the player's path that reveal or remove objects, flash a
// caption, tint the fog, or hold the player camera's blur and vignette while the player is inside. The
// logic lives once in ScareZone; each member is a row in scare_zones.cpp and a one-line class here:
//
//   { "type": "InvisibleWall_red", "monster": "@wall", "monster2": "@ghost", "des": "@door" }
//   { "type": "InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere", "ThePanel": "@c1", "ThePanel2": "@red" }
//
// No member keeps a "done" flag: what stops repetition is that the object acted on is gone.

#include <cstdint>
#include <optional>

#include "engine/core/math.h"
#include "engine/core/object.h"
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

struct ScareRow;

/// The shared logic of every scare zone; each member declares only the fields its row uses.
class ScareZone : public Zone {
public:
    void start() override;
    void update() override;

    engine::Ref<engine::GameObject> monster;
    engine::Ref<engine::GameObject> monster2;
    engine::Ref<engine::GameObject> des;
    engine::Ref<engine::GameObject> ThePanel;
    engine::Ref<engine::GameObject> ThePanel2;
    engine::Ref<engine::GameObject> Wall;
    engine::Ref<engine::render::MotionBlur> blur;
    engine::Ref<engine::render::Vignette> vignette;
    engine::Ref<engine::AudioSource> ding;
    /// Sphere kinds: the player is inside the volume.
    bool Scary = false;

    const ScareRow& row() const { return row_; }

protected:
    explicit ScareZone(const ScareRow& row);
    static void describeRow(engine::Describe& d, const ScareRow& row);

    bool* zoneFlag() override;
    void entered(engine::Collider& player) override;
    void left(engine::Collider& player) override;

private:
    void setLevels(float blurAmount, float intensity);
    const ScareRow& row_;
};

template <const ScareRow& Row>
class ScareMember : public ScareZone {
public:
    ScareMember() : ScareZone(Row) {}
    static void describe(engine::Describe& d) { describeRow(d, Row); }
};

/// How a zone acts.
enum class ScareKind : std::uint8_t {
    Reveal,        ///< hides `monster` at start, shows it on entry
    Removal,       ///< destroys an object on entry
    Caption,       ///< hides `ThePanel` at start; entry shows it and destroys it later
    ScareCaption,  ///< a caption with blur, vignette and a sound, relaxed once the caption is gone
    Sphere,        ///< holds its inside or outside levels every frame, switched by `Scary`
    Inert,         ///< a volume and nothing else
};

/// What a sphere does with its own sound.
enum class SphereSound : std::uint8_t {
    None,
    EntryPlayLeaveStop,  ///< played on entry (while the caption exists), stopped on leaving
    EveryFrameInside,    ///< restarted every frame inside, stopped every frame outside
};

/// The camera effects of one side of a sphere.
struct EffectLevels {
    float blur, vignette;
};

struct ScareRow {
    ScareKind kind = ScareKind::Inert;
    /// Reveal: also reveals `monster2`.
    bool secondMonster = false;
    /// Reveal: the fog colour set on entry (density 0.01).
    std::optional<engine::Color> fog;
    /// Reveal and removal: destroys `des` on entry.
    bool destroysDes = false;
    /// Removal: destroys `monster` on entry.
    bool destroysMonster = false;
    /// Caption kinds: seconds from the entry to the caption's destruction.
    double panelLife = 0;
    /// Spheres: they carry `ThePanel` and `ThePanel2`.
    bool panels = false;
    SphereSound sound = SphereSound::None;
    /// Spheres: destroys `Wall` on entry (after the caption).
    bool destroysWall = false;
    EffectLevels inside{0, 0}, outside{0, 0};
};

extern const ScareRow kInvisibleWall, kInvisibleWall_OnlyMonster, kInvisibleWall_OnlyWall, kInvisibleWall_red,
    kInvisibleWall_OnlyMonsterDestroy, kInvisibleWall_deletePanel, kInvisibleWall_OnlyWall_EventPanel,
    kInvisibleWall_OnlyWall_EventPanel_egg1, kInvisibleWall_OnlyWall_EventPanel_moonlight,
    kInvisibleWall_OnlyWall_EventPanel_orient, kInvisibleWall_OnlyWall_EventPanel_theGod,
    kInvisibleWall_OnlyWall_ach_monsterDis, kInvisibleWall_OnlyWall_EventPanel_AddScary,
    kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere,
    kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_ach,
    kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_cop2,
    kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_TheLast,
    kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_NoPanel,
    kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_NoPanel0_1, kInvisibleWall_OnlyWall_EventPanel_su;

// clang-format off
class InvisibleWall final : public ScareMember<kInvisibleWall> {};
class InvisibleWall_OnlyMonster final : public ScareMember<kInvisibleWall_OnlyMonster> {};
class InvisibleWall_OnlyWall final : public ScareMember<kInvisibleWall_OnlyWall> {};
class InvisibleWall_red final : public ScareMember<kInvisibleWall_red> {};
class InvisibleWall_OnlyMonsterDestroy final : public ScareMember<kInvisibleWall_OnlyMonsterDestroy> {};
class InvisibleWall_deletePanel final : public ScareMember<kInvisibleWall_deletePanel> {};
class InvisibleWall_OnlyWall_EventPanel final : public ScareMember<kInvisibleWall_OnlyWall_EventPanel> {};
class InvisibleWall_OnlyWall_EventPanel_egg1 final : public ScareMember<kInvisibleWall_OnlyWall_EventPanel_egg1> {};
class InvisibleWall_OnlyWall_EventPanel_moonlight final : public ScareMember<kInvisibleWall_OnlyWall_EventPanel_moonlight> {};
class InvisibleWall_OnlyWall_EventPanel_orient final : public ScareMember<kInvisibleWall_OnlyWall_EventPanel_orient> {};
class InvisibleWall_OnlyWall_EventPanel_theGod final : public ScareMember<kInvisibleWall_OnlyWall_EventPanel_theGod> {};
class InvisibleWall_OnlyWall_ach_monsterDis final : public ScareMember<kInvisibleWall_OnlyWall_ach_monsterDis> {};
class InvisibleWall_OnlyWall_EventPanel_AddScary final : public ScareMember<kInvisibleWall_OnlyWall_EventPanel_AddScary> {};
class InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere final : public ScareMember<kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere> {};
class InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_ach final : public ScareMember<kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_ach> {};
class InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_cop2 final : public ScareMember<kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_cop2> {};
class InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_TheLast final : public ScareMember<kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_TheLast> {};
class InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_NoPanel final : public ScareMember<kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_NoPanel> {};
class InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_NoPanel0_1 final : public ScareMember<kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_NoPanel0_1> {};
class InvisibleWall_OnlyWall_EventPanel_su final : public ScareMember<kInvisibleWall_OnlyWall_EventPanel_su> {};
// clang-format on

}  // namespace game
