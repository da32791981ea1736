/*
 * Trigger volumes that act when the player enters: they show, hide or destroy scene objects,
 * colour the fog, or drive the blur and vignette of the player's camera. Each zone branches on the
 * flags and values of its constant row. describeRow exposes the fields that the row uses, checkRow
 * returns an empty string or a message about a contradictory row, start hides what entry will
 * reveal, and entered acts. Zones that drive the camera also write levels from update, so start
 * must have found the effects by then. A destroyed caption doubles as state: it tells later calls
 * of entered to do nothing.
 */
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
// Applied together with a row's fog colour; a row without a colour leaves the density alone too.
constexpr float kFogDensity = 0.01f;
// Also used as the after-caption levels of the scare caption row, so a change here reaches that
// zone as well as the spheres.
constexpr EffectLevels kSphereOut{0.1f, 0.001f};
constexpr EffectLevels kDreamOut{0.5f, 0.3f};

// "" when both levels are within 0..1, else the fix.
std::string checkLevels(const char* which, EffectLevels l) {
    // The bounds themselves pass: the blur of 1.0 in the NoPanel row is accepted, while 1.01 would
    // be reported.
    if (l.blur < 0 || l.blur > 1 || l.vignette < 0 || l.vignette > 1)
        return std::string("has ") + which +
               " levels outside 0..1: blur and vignette are amounts from 0 to 1";
    return "";
}
}  // namespace

// The members, read against the scare-zone table, one table per variant.
// clang-format off
//                                                                   second  fog     des
const RevealRow kInvisibleWall                                       {false, kBlue,        false};
// A namespace-level const is normally private to its source file; the extern declarations in the
// header are what let the member classes name these rows as template arguments.
const RevealRow kInvisibleWall_OnlyMonster                           {false, std::nullopt, false};
const RevealRow kInvisibleWall_OnlyWall                              {false, std::nullopt, false};
const RevealRow kInvisibleWall_red                                   {true,  kRed,         true};
//                                                                   monster des
const RemovalRow kInvisibleWall_OnlyMonsterDestroy                   {true,  false};
const RemovalRow kInvisibleWall_deletePanel                          {false, true};
//                                                                   caption life (s)
const CaptionRow kInvisibleWall_OnlyWall_EventPanel                  {6};
const CaptionRow kInvisibleWall_OnlyWall_EventPanel_egg1             {6};
const CaptionRow kInvisibleWall_OnlyWall_EventPanel_moonlight        {6};
const CaptionRow kInvisibleWall_OnlyWall_EventPanel_orient           {6};
const CaptionRow kInvisibleWall_OnlyWall_EventPanel_theGod           {6};
const CaptionRow kInvisibleWall_OnlyWall_ach_monsterDis              {6};
//                                                                   life  on entry          after the caption
const ScareCaptionRow kInvisibleWall_OnlyWall_EventPanel_AddScary    {4.0, {0.6f, 0.403f},   kSphereOut};
//                                                                   panels sound                             Wall   inside           outside
const SphereRow kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere   {true,  SphereSound::EntryPlayLeaveStop, false, {0.8f, 0.603f},  kSphereOut};
// Same levels as the row above, but the sound follows being inside rather than the caption, so it
// plays on later visits too.
const SphereRow kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_ach
                                                                     {true,  SphereSound::EveryFrameInside,   false, {0.8f, 0.603f},  kSphereOut};
const SphereRow kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_cop2
                                                                     {true,  SphereSound::None,               false, {0.8f, 0.603f},  kSphereOut};
// The only row that destroys Wall. It needs panels for that, because the destruction sits behind
// the caption check in entered.
const SphereRow kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_TheLast
                                                                     {true,  SphereSound::None,               true,  {0.8f, 0.603f},  kDreamOut};
const SphereRow kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_NoPanel
                                                                     {false, SphereSound::None,               false, {1.0f, 0.7f},    kDreamOut};
const SphereRow kInvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_NoPanel0_1
                                                                     {false, SphereSound::None,               false, {0.9f, 0.6f},    kSphereOut};
// clang-format on

// --- shared ---

void ScareZone::findCameraEffects() {
    // Both references must be filled before setLevels runs, since it dereferences them without a
    // check. A blur given by the scene is replaced here.
    blur = playerCameraEffect<engine::render::MotionBlur>(*this);
    vignette = playerCameraEffect<engine::render::Vignette>(*this);
}

void ScareZone::setLevels(float blurAmount, float intensity) {
    blur->blurAmount = blurAmount;
    vignette->intensity = intensity;
}

void ScareZone::destroyIfThere(engine::Ref<engine::GameObject>& r) {
    // A null from get means there is nothing left to destroy, so a zone can be entered repeatedly
    // without tracking what it already removed.
    if (engine::GameObject* o = r.get()) scene().destroy(*o);
}

// --- reveal ---

void RevealZone::describeRow(engine::Describe& d, const RevealRow& r) {
    d.field("monster", &ScareZone::monster);
    // The same flags guard monster2 and des in start and entered, so a reference that is not
    // declared here is not followed there.
    if (r.secondMonster) d.field("monster2", &ScareZone::monster2);
    if (r.destroysDes) d.field("des", &ScareZone::des);
}

void RevealZone::start() {
    monster->setActive(false);
    if (row_.secondMonster) monster2->setActive(false);
}

// This variant has no matching left, so the revealed objects and the fog stay as they are when the
// player walks out. A second entry sets the same values again.
void RevealZone::entered(engine::Collider&) {
    monster->setActive(true);
    if (row_.secondMonster) monster2->setActive(true);
    if (row_.fog) {
        scene().settings().fogColor = *row_.fog;
        scene().settings().fogDensity = kFogDensity;
    }
    if (row_.destroysDes) destroyIfThere(des);
}

// --- removal ---

void RemovalZone::describeRow(engine::Describe& d, const RemovalRow& r) {
    if (r.destroysMonster) d.field("monster", &ScareZone::monster);
    if (r.destroysDes) d.field("des", &ScareZone::des);
}

std::string RemovalZone::checkRow(const RemovalRow& r) {
    if (!r.destroysMonster && !r.destroysDes)
        return "removes nothing: set destroysMonster or destroysDes, or make the member an InertZone";
    return "";
}

void RemovalZone::entered(engine::Collider&) {
    if (row_.destroysMonster) destroyIfThere(monster);
    if (row_.destroysDes) destroyIfThere(des);
}

// --- caption ---

void CaptionZone::describeRow(engine::Describe& d, const CaptionRow&) {
    d.field("ThePanel", &ScareZone::ThePanel);
}

std::string CaptionZone::checkRow(const CaptionRow& r) {
    // The negated comparison rejects zero, negative values and also NaN, which would slip past a
    // test for panelLife <= 0.
    if (!(r.panelLife > 0)) return "has no caption life: set panelLife to the seconds the caption stays up";
    return "";
}

void CaptionZone::start() {
    ThePanel->setActive(false);
}

void CaptionZone::entered(engine::Collider&) {
    if (ThePanel.destroyed()) return;  // a later entry: the caption went, nothing more to do
    ThePanel->setActive(true);
    // Destruction is delayed by the row's life, 6 seconds in the present rows, and the check at
    // the top relies on it to end the zone's work. Entering again within that time shows the
    // caption and requests its destruction once more.
    scene().destroy(*ThePanel, row_.panelLife);
}

// --- scare caption ---

void ScareCaptionZone::describeRow(engine::Describe& d, const ScareCaptionRow&) {
    d.field("ThePanel", &ScareZone::ThePanel);
    // start replaces blur and ding with the components it looks up; vignette is looked up the same
    // way without being declared.
    d.field("blur", &ScareZone::blur);
    d.field("ding", &ScareZone::ding);
}

std::string ScareCaptionZone::checkRow(const ScareCaptionRow& r) {
    if (!(r.panelLife > 0)) return "has no caption life: set panelLife to the seconds the caption stays up";
    if (std::string e = checkLevels("on-entry", r.onEntry); !e.empty()) return e;
    return checkLevels("after-caption", r.afterCaption);
}

void ScareCaptionZone::start() {
    ThePanel->setActive(false);
    findCameraEffects();
    ding = own<engine::AudioSource>(*this);
}

void ScareCaptionZone::entered(engine::Collider&) {
    if (ThePanel.destroyed()) return;
    ThePanel->setActive(true);
    setLevels(row_.onEntry.blur, row_.onEntry.vignette);
    scene().destroy(*ThePanel, row_.panelLife);
    ding->play();
}

void ScareCaptionZone::update() {
    // Before the first entry the caption still exists, merely hidden, so the camera keeps its
    // levels. Once it is gone this runs on every update: with the present row, blur drops from 0.6
    // to 0.1 and vignette from 0.403 to 0.001, and any other value written to these effects lasts
    // only until the next update.
    if (ThePanel == nullptr) {
        setLevels(row_.afterCaption.blur, row_.afterCaption.vignette);
        ding->stop();
    }
}

// --- sphere ---

void SphereZone::describeRow(engine::Describe& d, const SphereRow& r) {
    if (r.panels) d.field("ThePanel", &ScareZone::ThePanel).field("ThePanel2", &ScareZone::ThePanel2);
    if (r.destroysWall) d.field("Wall", &ScareZone::Wall);
    d.field("blur", &ScareZone::blur).field("Scary", &ScareZone::Scary);
    if (r.sound != SphereSound::None) d.field("ding", &ScareZone::ding);
}

std::string SphereZone::checkRow(const SphereRow& r) {
    // Without panels, entered returns before it reaches the entry sound or Wall. Either option
    // would silently do nothing in such a row, so both combinations are refused.
    if (r.sound == SphereSound::EntryPlayLeaveStop && !r.panels)
        return "plays its sound on entry only while its caption exists, but has no panels: set panels, or "
               "take SphereSound::EveryFrameInside";
    if (r.destroysWall && !r.panels)
        return "destroys Wall after its caption, but has no panels: set panels, or clear destroysWall";
    if (std::string e = checkLevels("inside", r.inside); !e.empty()) return e;
    return checkLevels("outside", r.outside);
}

void SphereZone::start() {
    if (row_.panels) {
        ThePanel->setActive(false);
        ThePanel2->setActive(false);
    }
    findCameraEffects();
    // A silent row leaves ding alone; entered, left and update use it only under a matching sound
    // mode.
    if (row_.sound != SphereSound::None) ding = own<engine::AudioSource>(*this);
}

void SphereZone::entered(engine::Collider&) {
    // `Scary` is already set. Once the caption is gone the rest of the entry does nothing.
    if (!row_.panels || ThePanel.destroyed()) return;
    ThePanel->setActive(true);
    scene().destroy(*ThePanel, kSphereCaptionLife);
    if (row_.sound == SphereSound::EntryPlayLeaveStop) ding->play();
    // Happens at the moment the caption appears, not when it expires.
    if (row_.destroysWall) destroyIfThere(Wall);
}

void SphereZone::left(engine::Collider&) {
    // Runs on every exit, even if the entry played nothing because the caption was already gone.
    if (row_.sound == SphereSound::EntryPlayLeaveStop) ding->stop();
}

void SphereZone::update() {
    // The base zone gets the address of Scary from zoneFlag; this method only reads it. With the
    // first sphere row the blur is 0.8 inside and 0.1 outside, switching at once without a fade.
    // The outside levels are written too, so a sphere keeps driving the camera while the player is
    // elsewhere.
    const EffectLevels& l = Scary ? row_.inside : row_.outside;
    setLevels(l.blur, l.vignette);
    // Does not depend on the caption, so the second panel returns on each visit even after
    // ThePanel is destroyed.
    if (row_.panels) ThePanel2->setActive(Scary);
    if (row_.sound == SphereSound::EveryFrameInside) {
        if (Scary)
            ding->play();
        else
            ding->stop();
    }
}

}  // namespace game
