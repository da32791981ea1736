/*
 * Shows a story panel when the player enters a trigger, or for notes when the input fires inside
 * it, and hides it on leaving. The row passed at construction selects the declared fields, the
 * zone kind and the effect of entering. A `Note` row must carry an input, because `update`
 * dereferences it without a test.
 */
#include "game/world/story_spheres.h"

#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"

namespace game {

using Kind = StorySphereRow::Kind;

const StorySphereRow kStorysphere1{Kind::Plain, std::nullopt};
const StorySphereRow kStorysphere1_deleteWall{Kind::DeleteWall, std::nullopt};
const StorySphereRow kStorysphere1_Kraftpaper{Kind::Note, inputs::E.held()};
const StorySphereRow kStorysphere1_Kraftpaper_paradise{Kind::Note, inputs::KeyE.pressed()};

// Only notes need a zone flag, since they wait for input after entry; the other kinds finish their
// work in `entered`.
StorySphere::StorySphere(const StorySphereRow& row)
    : Zone(row.kind == Kind::Note ? ZoneKind::Flag : ZoneKind::Immediate), row_(row) {}

void StorySphere::describeRow(engine::Describe& d, const StorySphereRow& r) {
    if (r.kind == Kind::Note) d.field("Door", &StorySphere::Door);
    d.field("StoryPanel", &StorySphere::StoryPanel);
    if (r.kind == Kind::DeleteWall) d.field("Wall", &StorySphere::Wall);
    if (r.kind == Kind::Note) d.field("remind", &StorySphere::remind);
}

std::optional<ZoneAction> StorySphere::zoneAction() {
    if (!row_.input) return std::nullopt;
    return ZoneAction{*row_.input, "action.read"};
}

bool* StorySphere::zoneFlag() {
    return row_.kind == Kind::Note ? &Door : nullptr;
}

void StorySphere::entered(engine::Collider&) {
    switch (row_.kind) {
        case Kind::Plain:
            StoryPanel->setActive(true);
            break;
        case Kind::DeleteWall:
            StoryPanel->setActive(true);
            if (engine::GameObject* w = Wall.get()) scene().destroy(*w);  // gone after the first entry
            break;
        case Kind::Note:
            remind->setActive(true);
            break;
    }
}

void StorySphere::left(engine::Collider&) {
    StoryPanel->setActive(false);
    if (row_.kind == Kind::Note) remind->setActive(false);
}

// After reading, the reminder stays hidden until the player enters again, as only `entered` shows
// it.
void StorySphere::update() {
    if (row_.kind != Kind::Note) return;
    if (acts(*row_.input)) {
        StoryPanel->setActive(true);
        remind->setActive(false);
    }
}

}  // namespace game
