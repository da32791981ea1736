/*
 * Small scene scripts that mostly show, hide or page panels, along with a few object behaviours
 * such as facing the player or staying above water. Many follow one pattern: start hides the
 * objects, then a zone entry or a key shows them. Scripts that offer an on-screen action with
 * offerAction withdraw it by passing nullopt, and also do so in onDisable so that no offer
 * outlasts the script.
 */
#include "game/shell/info_panels.h"

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/components.h"

namespace game {

void UIAppear::describe(engine::Describe& d) {
    d.field("customText", &UIAppear::customText);
}

void PanelZone::describe(engine::Describe& d) {
    d.field("OpenPanel", &PanelZone::OpenPanel);
}

void UIAppear_Panel_girl::describe(engine::Describe& d) {
    d.field("OpenPanel", &UIAppear_Panel_girl::OpenPanel).field("combs", &UIAppear_Panel_girl::combs);
}
void UIAppear_Panel_girl::start() {
    combs->setActive(false);
}
// Reads the key as held rather than pressed, so a player who arrives with E already down also
// triggers it. Nothing here hides `combs` again.
void UIAppear_Panel_girl::update() {
    if (acts(inputs::E.held())) combs->setActive(true);
}

void PhoneMessageBase::describe(engine::Describe& d) {
    d.field("range", &PhoneMessageBase::range)
        .field("c", &PhoneMessageBase::c)
        .field("StoryPanel", &PhoneMessageBase::StoryPanel);
}
void PhoneMessageBase::onTriggerEnter(engine::Collider& other) {
    if (!isPlayer(other)) return;
    range = true;
    // Offers the same button that update() polls, so the on-screen action and the key share one
    // path.
    offerAction(*this, ZoneAction{button_.pressed(), "action.read"});
}
void PhoneMessageBase::onTriggerExit(engine::Collider& other) {
    if (!isPlayer(other)) return;
    offerAction(*this, std::nullopt);
    StoryPanel->setActive(false);
    range = false;
}
void PhoneMessageBase::onDisable() {
    offerAction(*this, std::nullopt);
}
// The press counts only while `range` is set. Each one flips `c` and the panel follows it: false
// becomes true and shows the panel.
void PhoneMessageBase::update() {
    if (!(button_.pressed().fired(input()) && range)) return;
    c = !c;
    StoryPanel->setActive(c);
}

void Trigger::describe(engine::Describe& d) {
    d.field("ui", &Trigger::ui).field("trigger", &Trigger::trigger).field("trigger2", &Trigger::trigger2);
}
void Trigger::start() {
    ui->setActive(false);
    trigger->setActive(false);
    trigger2->setActive(false);
}
// Works as a latch: both objects are switched on while `range` is set, and leaving does not switch
// them off.
void Trigger::update() {
    if (!range) return;
    trigger->setActive(true);
    trigger2->setActive(true);
}

void Trigger2::describe(engine::Describe& d) {
    d.field("ele", &Trigger2::ele).field("ui", &Trigger2::ui);
}
void Trigger2::start() {
    ele->setActive(false);
    ui->setActive(false);
}
void Trigger2::entered(engine::Collider&) {
    ele->setActive(true);
    // Once `ui` has been destroyed a later entry only shows `ele`.
    if (engine::GameObject* u = ui.get()) {
        u->setActive(true);
        // The delay runs from the first entry: entering at 10 s and again at 12 s still removes
        // `ui` at 16 s.
        scene().destroy(*u, 6.0);
    }
}

void remind::describe(engine::Describe& d) {
    d.field("ThePanel", &remind::ThePanel);
}
void remind::update() {
    // While the reminder shows, the action button is its key E.
    const bool shown = ThePanel && ThePanel->activeInHierarchy();
    // Renewed every frame from activeInHierarchy, so a panel hidden through its parent also
    // withdraws the action.
    offerAction(*this,
                shown ? std::optional(ZoneAction{inputs::KeyE.pressed(), "action.close"}) : std::nullopt);
    if (inputs::KeyE.pressed().fired(input())) ThePanel->setActive(false);
}
void remind::onDisable() {
    offerAction(*this, std::nullopt);
}

void chapterRemind::describe(engine::Describe& d) {
    d.field("cr", &chapterRemind::cr);
}
// Asked every frame; the first request, four seconds after the first frame, is the one that counts.
void chapterRemind::update() {
    if (engine::GameObject* c = cr.get()) scene().destroy(*c, 4.0);
}

void switchChapter::describe(engine::Describe& d) {
    d.field("c", &switchChapter::c).field("ui", &switchChapter::ui);
}
void switchChapter::start() {
    c = false;
    ui->setActive(false);
}
void switchChapter::update() {
    if (!acts(inputs::E.pressed())) return;
    ui->setActive(true);
    c = true;
}

void PageControl::describe(engine::Describe& d) {
    d.field("uii", &PageControl::uii)
        .field("Pages", &PageControl::Pages)
        .op("Next", &PageControl::Next)
        .op("Prev", &PageControl::Prev)
        .op("Close", &PageControl::Close);
}
void PageControl::start() {
    // SetActivePage indexes Pages without a check, so an empty list must be kept away from it.
    if (!Pages.empty()) SetActivePage();
}
// At most one action per frame: right wins over left, and left over X.
void PageControl::update() {
    const engine::Input& in = input();
    if (in.getButtonDown("right"))
        Next();
    else if (in.getButtonDown("left"))
        Prev();
    else if (in.getButtonDown("X"))
        Close();
}
void PageControl::setPage(int value) {
    if (Pages.empty()) return;  // no page to show or wrap to
    const int last = static_cast<int>(Pages.size()) - 1;
    // Wraps at both ends. With three pages `last` is 2, so -1 gives 2 and 3 gives 0.
    m_Page = value < 0 ? last : value > last ? 0 : value;
    SetActivePage();
}
void PageControl::SetActivePage() {
    // Hide first, then show: with a single page both are the same object, and the reverse order
    // would leave it hidden.
    if (engine::GameObject* shown = m_ActivePage.get()) shown->setActive(false);
    m_ActivePage = Pages[static_cast<std::size_t>(m_Page)];
    m_ActivePage->setActive(true);
}

void NPCFollow::describe(engine::Describe& d) {
    d.field("ThePlayer", &NPCFollow::ThePlayer)
        .field("TargetDistance", &NPCFollow::TargetDistance)
        .field("AllowedDistance", &NPCFollow::AllowedDistance)
        .field("TheNPC", &NPCFollow::TheNPC);
}
void NPCFollow::update() {
    // Turn before casting, because the ray follows forward().
    transform().lookAt(ThePlayer->transform().position());
    engine::PhysicsWorld* world = engine().service<engine::PhysicsWorld>();
    if (!world) return;
    auto hit = world->raycast(transform().position(), transform().forward());
    // On a miss, TargetDistance and the animation stay as they were.
    if (!hit) return;
    Shot = *hit;
    TargetDistance = hit->distance;
    auto* anim = TheNPC->getComponent<engine::Animation>();
    if (!anim) throw engine::MissingReference("NPCFollow: TheNPC has no Animation");
    // The limit itself counts as far: with AllowedDistance 5, a distance of 5 plays "running" and
    // 4.9 plays "idle".
    anim->play(TargetDistance >= AllowedDistance ? "running" : "idle");
}

void WaterFloat::describe(engine::Describe& d) {
    d.field("WaterHeight", &WaterFloat::WaterHeight);
}
void WaterFloat::update() {
    engine::Vec3 p = transform().position();
    // A floor, not a fixed height: with WaterHeight 2, y 1.5 is raised to 2 while y 3 is left
    // alone.
    if (p.y < WaterHeight) transform().setPosition({p.x, WaterHeight, p.z});
}

// Turns off only the renderer, so the object itself stays active. A missing renderer throws.
void DisableRenderer::start() {
    auto* r = gameObject().getComponent<engine::render::MeshRenderer>();
    if (!r) throw engine::MissingReference("DisableRenderer: the object has no renderer");
    r->setEnabled(false);
}

void dontCache::describe(engine::Describe& d) {
    d.field("thissprite", &dontCache::thissprite);
}

}  // namespace game
