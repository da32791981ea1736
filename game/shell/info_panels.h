#pragma once
// Hint panels shown while the player stands in a zone, message panels toggled by an action button,
// reminders, the chapter-switch panel, the paged reader, and four small scene helpers (an object that
// faces the player, a water level, renderer switches).

#include <vector>

#include "engine/anim/animation.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/components.h"
#include "game/common/zone.h"

namespace game {

/// Enables its text component while the player is inside.
class UIAppear final : public Zone {
public:
    UIAppear() : Zone(ZoneKind::Immediate) {}
    engine::Ref<engine::ui::Text> customText;
    static void describe(engine::Describe& d);

private:
    void entered(engine::Collider&) override { customText->setEnabled(true); }
    void left(engine::Collider&) override { customText->setEnabled(false); }
};

/// Shows `OpenPanel` while the player is inside.
class PanelZone : public Zone {
public:
    PanelZone() : Zone(ZoneKind::Immediate) {}
    engine::Ref<engine::GameObject> OpenPanel;
    static void describe(engine::Describe& d);

private:
    void entered(engine::Collider&) override { OpenPanel->setActive(true); }
    void left(engine::Collider&) override { OpenPanel->setActive(false); }
};
class UIAppear_Panel final : public PanelZone {};
class UIAppear_Panel_starting final : public PanelZone {};

/// As UIAppear_Panel, and holding "E" inside shows `combs` for good.
class UIAppear_Panel_girl final : public Zone {
public:
    UIAppear_Panel_girl() : Zone(ZoneKind::Prompt) {}
    engine::Ref<engine::GameObject> OpenPanel;
    engine::Ref<engine::GameObject> combs;
    static void describe(engine::Describe& d);
    void start() override;
    void update() override;

private:
    bool* zoneFlag() override { return &girl; }
    std::optional<ZoneAction> zoneAction() override { return ZoneAction{inputs::E.held(), "action.look"}; }
    engine::Ref<engine::GameObject>* promptPanel() override { return &OpenPanel; }
    bool girl = false;
};

/// A story panel toggled by a button inside the zone; leaving hides it (the toggle keeps its value).
class PhoneMessageBase : public engine::Behaviour {
public:
    bool range = false;
    bool c = false;
    engine::Ref<engine::GameObject> StoryPanel;
    static void describe(engine::Describe& d);
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
    void update() override;
    void onDisable() override;

protected:
    explicit PhoneMessageBase(VirtualButton button) : button_(button) {}

private:
    VirtualButton button_;
};
class phoneMessage final : public PhoneMessageBase {
public:
    phoneMessage() : PhoneMessageBase(inputs::E) {}
};
class phoneMessage_EE final : public PhoneMessageBase {
public:
    phoneMessage_EE() : PhoneMessageBase(inputs::EE) {}
};

/// Shows `ui` while the player is inside; while inside, `trigger` and `trigger2` are shown for good.
class Trigger final : public Zone {
public:
    Trigger() : Zone(ZoneKind::Prompt) {}
    engine::Ref<engine::GameObject> ui, trigger, trigger2;
    static void describe(engine::Describe& d);
    void start() override;
    void update() override;

private:
    bool* zoneFlag() override { return &range; }
    engine::Ref<engine::GameObject>* promptPanel() override { return &ui; }
    bool range = false;
};

/// On entry shows `ele` and `ui`, and destroys `ui` six seconds later.
class Trigger2 final : public Zone {
public:
    Trigger2() : Zone(ZoneKind::Latch) {}
    engine::Ref<engine::GameObject> ele, ui;
    static void describe(engine::Describe& d);
    void start() override;

private:
    bool* zoneFlag() override { return &range; }
    void entered(engine::Collider&) override;
    bool range = false;
};

/// Shows `ThePanel` at start; the hardware key E hides it, anywhere in the scene.
class remind final : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> ThePanel;
    static void describe(engine::Describe& d);
    void start() override { ThePanel->setActive(true); }
    void update() override;
    void onDisable() override;
};

/// Shows `cr` at start and destroys it four seconds after the first frame.
class chapterRemind final : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> cr;
    static void describe(engine::Describe& d);
    void start() override { cr->setActive(true); }
    void update() override;
};

/// "E" inside the zone opens the chapter-switch panel; the panel's own controls close it.
class switchChapter final : public Zone {
public:
    switchChapter() : Zone(ZoneKind::Flag) {}
    bool c = false;
    engine::Ref<engine::GameObject> ui;
    static void describe(engine::Describe& d);
    void start() override;
    void update() override;

private:
    bool* zoneFlag() override { return &range; }
    std::optional<ZoneAction> zoneAction() override { return ZoneAction{inputs::E.pressed(), "action.read"}; }
    bool range = false;
    bool zz = false;
};

/// A paged reader: "right"/"left" page through `Pages` (wrapping both ways), "X" closes `uii`.
class PageControl final : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> uii;
    std::vector<engine::Ref<engine::GameObject>> Pages;
    static void describe(engine::Describe& d);
    void start() override;
    void update() override;

    int Page() const { return m_Page; }
    void setPage(int value);
    void Next() { setPage(m_Page + 1); }
    void Prev() { setPage(m_Page - 1); }
    void Close() { uii->setActive(false); }

private:
    void SetActivePage();
    engine::Ref<engine::GameObject> m_ActivePage;
    int m_Page = 0;
};

/// Turns to face the player and switches its partner's clip between "running" and "idle" by the
/// distance to whatever its forward ray hits.
class NPCFollow final : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> ThePlayer;
    float TargetDistance = 0;
    float AllowedDistance = 0;
    engine::Ref<engine::GameObject> TheNPC;
    engine::RaycastHit Shot;
    static void describe(engine::Describe& d);
    void update() override;
};

/// Keeps its object from sinking below `WaterHeight`.
class WaterFloat final : public engine::Behaviour {
public:
    float WaterHeight = 15.5f;
    static void describe(engine::Describe& d);
    void update() override;
};

/// Hides its object's renderer at start (the object and its colliders stay).
class DisableRenderer final : public engine::Behaviour {
public:
    void start() override;
};

/// Holds a renderer reference and does nothing with it.
class dontCache final : public engine::Behaviour {
public:
    engine::Ref<engine::Component> thissprite;
    static void describe(engine::Describe& d);
};

/// Empty behaviours some scenes carry.
class NewBehaviourScript final : public engine::Behaviour {};
class NewBehaviourScript1 final : public engine::Behaviour {};

}  // namespace game
