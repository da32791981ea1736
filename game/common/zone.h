#pragma once
// Interaction zones: a trigger volume on the script's object plus the script's zone flag, set while the
// object tagged "Player" is inside. Derive from Zone, name the flag (and the prompt panel, if any) and
// write only the action:
//
//   class toPast3 final : public game::Zone {
//   public:
//       toPast3() : Zone(game::ZoneKind::Flag) {}
//       static void describe(engine::Describe& d) { d.field("range", &toPast3::range); }
//       void update() override {
//           if (acts(game::inputs::E.held())) scenes().loadScene("Past3");
//       }
//       bool range = false;
//   protected:
//       bool* zoneFlag() override { return &range; }
//   };
//
//   class backFloor2 final : public game::Zone {          // a prompt zone: Panel shown while inside
//   public:
//       backFloor2() : Zone(game::ZoneKind::Prompt) {}
//       engine::Ref<engine::GameObject> Panel;
//       bool range = false;
//   protected:
//       bool* zoneFlag() override { return &range; }
//       engine::Ref<engine::GameObject>* promptPanel() override { return &Panel; }
//       void left(engine::Collider&) override { /* extras after the flag and the panel */ }
//   };
//
// A zone with an action says what it reads and what it does (zoneAction()); while the player is inside,
// that is offered to the on-screen action button, which then sends that input and shows the label (an
// ActionLabel component on the zone's object names the label for this one zone: "Go down").
//
// The flag is a plain boolean, not a count: a second collider of the player leaving clears it. A missing
// prompt panel throws MissingReference after the flag has changed (the engine logs it; the flag stands);
// a prompt the script itself destroyed is skipped.

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/common/named_input.h"

namespace engine {
class Collider;
class GameObject;
}  // namespace engine

namespace game {

inline constexpr std::string_view kPlayerTag = "Player";

// The player-tag test. Scripts use three spellings of it; all read the tag of the object that owns the
// other collider and give the same answer.
/// compare-tag on the other collider.
bool isPlayer(const engine::Collider& other);
/// The other collider's tag compared as a string.
bool tagIsPlayer(const engine::Collider& other);
/// The tag of the other collider's object compared as a string.
bool objectTagIsPlayer(const engine::Collider& other);

/// The player object of the component's scene (first active object tagged "Player"), or nullptr.
engine::GameObject* findPlayer(const engine::Component& from);

/// How a zone treats the player entering and leaving.
enum class ZoneKind : std::uint8_t {
    Flag,       ///< enter sets the flag, leave clears it
    Prompt,     ///< as Flag, and the prompt panel is shown while inside
    Latch,      ///< enter sets the flag; leaving changes nothing (set for the rest of the scene)
    Immediate,  ///< no flag: the script acts in entered()/left() itself
};

/// What a zone's action reads and what it does, for the on-screen action button.
struct ZoneAction {
    InputTrigger input;
    /// Text key of what the action does ("action.open"); an ActionLabel on the zone's object wins.
    std::string_view label;
};

/// Offers `a` to the action button of `slot` for `owner` (the label's text looked up), or withdraws the
/// owner's offer there with nullopt.
void offerAction(const engine::Component& owner, const std::optional<ZoneAction>& a,
                 engine::ActionSlot slot = engine::ActionSlot::Main);

/// Base of every script that reacts to the player's capsule in its trigger volume.
class Zone : public engine::Behaviour {
public:
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
    /// A zone switched on again with the player inside offers its action again.
    void onEnable() override;
    /// A zone switched off or gone offers nothing.
    void onDisable() override;
    void onDestroy() override;

    ZoneKind zoneKind() const { return kind_; }
    /// Whether the player is inside (or, for a latch zone, has been); false for immediate zones.
    bool inside() { return zoneFlag() && *zoneFlag(); }

protected:
    explicit Zone(ZoneKind kind) : kind_(kind) {}

    /// The script's own zone flag (`range`, `Door`, `magic`...); immediate zones have none.
    virtual bool* zoneFlag() { return nullptr; }
    /// The prompt panel of a prompt zone (`Panel`, `ui`, `OpenPanel`...).
    virtual engine::Ref<engine::GameObject>* promptPanel() { return nullptr; }
    /// Extras after the flag (and panel) changed: start a routine, reset typed input...
    virtual void entered(engine::Collider& /*player*/) {}
    virtual void left(engine::Collider& /*player*/) {}

    /// The per-frame action test: the flag is set and the input fired in this frame.
    bool acts(const InputTrigger& t) { return inside() && t.fired(input()); }

    /// The input the zone's action reads and its label; none (the default): the zone offers nothing.
    virtual std::optional<ZoneAction> zoneAction() { return std::nullopt; }
    /// Offers the zone's action anew while the player is inside (its action changed: an open door now
    /// closes), or withdraws it when the player is not.
    void refreshAction();

private:
    void showPrompt(bool on);
    ZoneKind kind_;
};

}  // namespace game
