#pragma once
// Story spheres: trigger volumes that show a story panel while the player stands in them. Plain spheres
// show it on entering; wall spheres also remove a wall on the first entry; paper notes show a reminder
// and show the note only while the action input fires. One family, a row per kind:
//
//   { "type": "Storysphere1", "StoryPanel": "@letter" }
//   { "type": "Storysphere1_Kraftpaper", "StoryPanel": "@note", "remind": "@readHint" }

#include <optional>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/common/family.h"
#include "game/common/zone.h"

namespace engine {
class Describe;
}

namespace game {

/// One kind of story sphere.
struct StorySphereRow {
    enum class Kind : std::uint8_t {
        Plain,       ///< panel shown while inside
        DeleteWall,  ///< as Plain, and `Wall` destroyed on entering
        Note,        ///< `remind` shown while inside; the input shows the note and hides the reminder
    };
    Kind kind;
    /// The notes' input.
    std::optional<InputTrigger> input;
};

/// The shared logic of every story sphere.
class StorySphere : public Zone {
public:
    void update() override;

    /// Zone flag of the notes.
    bool Door = false;
    engine::Ref<engine::GameObject> StoryPanel;
    engine::Ref<engine::GameObject> Wall;
    engine::Ref<engine::GameObject> remind;

protected:
    explicit StorySphere(const StorySphereRow& row);
    static void describeRow(engine::Describe& d, const StorySphereRow& row);
    bool* zoneFlag() override;
    std::optional<ZoneAction> zoneAction() override;
    void entered(engine::Collider& player) override;
    void left(engine::Collider& player) override;

private:
    const StorySphereRow& row_;
};

template <const StorySphereRow& Row>
using StorySphereMember = FamilyMember<StorySphere, Row>;

extern const StorySphereRow kStorysphere1, kStorysphere1_deleteWall, kStorysphere1_Kraftpaper,
    kStorysphere1_Kraftpaper_paradise;

// The members of each group behave alike; they differ in the scenes and panels they are placed with.
class Storysphere1 final : public StorySphereMember<kStorysphere1> {};
class Storysphere1_egg1 final : public StorySphereMember<kStorysphere1> {};
class Storysphere1_egg2 final : public StorySphereMember<kStorysphere1> {};
class Storysphere1_egg3 final : public StorySphereMember<kStorysphere1> {};
class Storysphere1_deleteWall final : public StorySphereMember<kStorysphere1_deleteWall> {};
class Storysphere1_deleteWall_col2 final : public StorySphereMember<kStorysphere1_deleteWall> {};
class Storysphere1_Kraftpaper final : public StorySphereMember<kStorysphere1_Kraftpaper> {};
class Storysphere1_Kraftpaper_paradise final : public StorySphereMember<kStorysphere1_Kraftpaper_paradise> {};

}  // namespace game
