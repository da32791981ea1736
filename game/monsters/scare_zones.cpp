#include "game/monsters/scare_zones.h"

#include "engine/audio/audio_source.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/render/components.h"
#include "game/monsters/camera_effects.h"

namespace game {

namespace {
constexpr engine::Color kBlue{0, 0, 1, 1};
constexpr engine::Color kRed{1, 0, 0, 1};
constexpr float kFogDensity = 0.01f;

ScareRow reveal(bool second = false, std::optional<engine::Color> fog = std::nullopt, bool des = false) {
    ScareRow r;
    r.kind = ScareKind::Reveal;
    r.secondMonster = second;
    r.fog = fog;
    r.destroysDes = des;
    return r;
}
ScareRow removal(bool monster, bool des) {
    ScareRow r;
    r.kind = ScareKind::Removal;
    r.destroysMonster = monster;
    r.destroysDes = des;
    return r;
}
ScareRow caption(double life) {
    ScareRow r;
    r.kind = ScareKind::Caption;
    r.panelLife = life;
    return r;
}
ScareRow sphere(bool panels, SphereSound sound, bool wall, EffectLevels in, EffectLevels out) {
    ScareRow r;
    r.kind = ScareKind::Sphere;
    r.panels = panels;
    r.panelLife = panels ? 5.0 : 0.0;
    r.sound = sound;
    r.destroysWall = wall;
    r.inside = in;
    r.outside = out;
    return r;
}
ScareRow scareCaption() {
    ScareRow r;
    r.kind = ScareKind::ScareCaption;
    r.panelLife = 4.0;
    r.inside = {0.6f, 0.403f};   // on entry
    r.outside = {0.1f, 0.001f};  // every frame once the caption is gone
    return r;
}
}  // namespace

// clang-format off
//                                                            panels  sound                             Wall   inside          outside
const ScareRow kInvisibleWall = reveal(false, kBlue);
const ScareRow kInvisibleWall_OnlyMonster = reveal();
const ScareRow kInvisibleWall_OnlyWall = reveal();
const ScareRow kInvisibleWall_red = reveal(true, kRed, true);
const ScareRow kInvisibleWall_OnlyMonsterDestroy = removal(true, false);
const ScareRow kInvisibleWall_deletePanel = removal(false, true);
const ScareRow kInvisibleWall_OnlyWall_EventPanel = caption(6);
const ScareRow kInvisibleWall_OnlyWall_EventPanel_egg1 = caption(6);
const ScareRow kInvisibleWall_OnlyWall_EventPanel_moonlight = caption(6);
const ScareRow kInvisibleWall_OnlyWall_EventPanel_orient = caption(6);
const ScareRow kInvisibleWall_OnlyWall_EventPanel_theGod = caption(6);
const ScareRow kInvisibleWall_OnlyWall_ach_monsterDis = caption(6);
const ScareRow kInvisibleWall_OnlyWall_EventPanel_AddScary = scareCaption();
const ScareRow kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere =
    sphere(true,  SphereSound::EntryPlayLeaveStop, false, {0.8f, 0.603f}, {0.1f, 0.001f});
const ScareRow kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_ach =
    sphere(true,  SphereSound::EveryFrameInside,   false, {0.8f, 0.603f}, {0.1f, 0.001f});
const ScareRow kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_cop2 =
    sphere(true,  SphereSound::None,               false, {0.8f, 0.603f}, {0.1f, 0.001f});
const ScareRow kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_TheLast =
    sphere(true,  SphereSound::None,               true,  {0.8f, 0.603f}, {0.5f, 0.3f});
const ScareRow kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_NoPanel =
    sphere(false, SphereSound::None,               false, {1.0f, 0.7f},   {0.5f, 0.3f});
const ScareRow kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_NoPanel0_1 =
    sphere(false, SphereSound::None,               false, {0.9f, 0.6f},   {0.1f, 0.001f});
const ScareRow kInvisibleWall_OnlyWall_EventPanel_su{};
// clang-format on

ScareZone::ScareZone(const ScareRow& row)
    : Zone(row.kind == ScareKind::Sphere ? ZoneKind::Flag : ZoneKind::Immediate), row_(row) {}

void ScareZone::describeRow(engine::Describe& d, const ScareRow& r) {
    switch (r.kind) {
        case ScareKind::Reveal:
            d.field("monster", &ScareZone::monster);
            if (r.secondMonster) d.field("monster2", &ScareZone::monster2);
            if (r.destroysDes) d.field("des", &ScareZone::des);
            break;
        case ScareKind::Removal:
            if (r.destroysMonster) d.field("monster", &ScareZone::monster);
            if (r.destroysDes) d.field("des", &ScareZone::des);
            break;
        case ScareKind::Caption:
            d.field("ThePanel", &ScareZone::ThePanel);
            break;
        case ScareKind::ScareCaption:
            d.field("ThePanel", &ScareZone::ThePanel);
            d.field("blur", &ScareZone::blur);
            break;
        case ScareKind::Sphere:
            if (r.panels) d.field("ThePanel", &ScareZone::ThePanel).field("ThePanel2", &ScareZone::ThePanel2);
            if (r.destroysWall) d.field("Wall", &ScareZone::Wall);
            d.field("blur", &ScareZone::blur).field("Scary", &ScareZone::Scary);
            break;
        case ScareKind::Inert:
            break;
    }
    if (r.kind == ScareKind::ScareCaption || r.sound != SphereSound::None) d.field("ding", &ScareZone::ding);
}

bool* ScareZone::zoneFlag() {
    return row_.kind == ScareKind::Sphere ? &Scary : nullptr;
}

void ScareZone::setLevels(float blurAmount, float intensity) {
    blur->blurAmount = blurAmount;
    vignette->intensity = intensity;
}

void ScareZone::start() {
    switch (row_.kind) {
        case ScareKind::Reveal:
            monster->setActive(false);
            if (row_.secondMonster) monster2->setActive(false);
            break;
        case ScareKind::Caption:
            ThePanel->setActive(false);
            break;
        case ScareKind::ScareCaption:
            ThePanel->setActive(false);
            blur = playerCameraEffect<engine::render::MotionBlur>(*this);
            vignette = playerCameraEffect<engine::render::Vignette>(*this);
            ding = own<engine::AudioSource>(*this);
            break;
        case ScareKind::Sphere:
            if (row_.panels) {
                ThePanel->setActive(false);
                ThePanel2->setActive(false);
            }
            blur = playerCameraEffect<engine::render::MotionBlur>(*this);
            vignette = playerCameraEffect<engine::render::Vignette>(*this);
            if (row_.sound != SphereSound::None) ding = own<engine::AudioSource>(*this);
            break;
        case ScareKind::Removal:
        case ScareKind::Inert:
            break;
    }
}

void ScareZone::entered(engine::Collider&) {
    engine::Scene& s = scene();
    switch (row_.kind) {
        case ScareKind::Reveal:
            monster->setActive(true);
            if (row_.secondMonster) monster2->setActive(true);
            if (row_.fog) {
                s.settings().fogColor = *row_.fog;
                s.settings().fogDensity = kFogDensity;
            }
            if (row_.destroysDes)
                if (engine::GameObject* o = des.get()) s.destroy(*o);
            break;
        case ScareKind::Removal:
            if (row_.destroysMonster)
                if (engine::GameObject* o = monster.get()) s.destroy(*o);
            if (row_.destroysDes)
                if (engine::GameObject* o = des.get()) s.destroy(*o);
            break;
        case ScareKind::Caption:
            if (ThePanel.destroyed()) break;  // a later entry: the caption went, nothing more to do
            ThePanel->setActive(true);
            s.destroy(*ThePanel, row_.panelLife);
            break;
        case ScareKind::ScareCaption:
            if (ThePanel.destroyed()) break;
            ThePanel->setActive(true);
            setLevels(row_.inside.blur, row_.inside.vignette);
            s.destroy(*ThePanel, row_.panelLife);
            ding->play();
            break;
        case ScareKind::Sphere:
            // `Scary` is already set. Once the caption is gone the rest of the entry does nothing.
            if (!row_.panels || ThePanel.destroyed()) break;
            ThePanel->setActive(true);
            s.destroy(*ThePanel, row_.panelLife);
            if (row_.sound == SphereSound::EntryPlayLeaveStop) ding->play();
            if (row_.destroysWall)
                if (engine::GameObject* o = Wall.get()) s.destroy(*o);
            break;
        case ScareKind::Inert:
            break;
    }
}

void ScareZone::left(engine::Collider&) {
    if (row_.kind == ScareKind::Sphere && row_.sound == SphereSound::EntryPlayLeaveStop) ding->stop();
}

void ScareZone::update() {
    if (row_.kind == ScareKind::ScareCaption) {
        if (ThePanel == nullptr) {
            setLevels(row_.outside.blur, row_.outside.vignette);
            ding->stop();
        }
        return;
    }
    if (row_.kind != ScareKind::Sphere) return;
    const EffectLevels& l = Scary ? row_.inside : row_.outside;
    setLevels(l.blur, l.vignette);
    if (row_.panels) ThePanel2->setActive(Scary);
    if (row_.sound == SphereSound::EveryFrameInside) {
        if (Scary)
            ding->play();
        else
            ding->stop();
    }
}

}  // namespace game
