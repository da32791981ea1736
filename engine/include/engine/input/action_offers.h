#pragma once
// What the one on-screen action button sends. An interaction zone that the player stands in offers the
// input its action reads (a virtual button, a hardware key or a mouse button, read as pressed or held)
// with a label saying what the action does ("Open", "Take", "Go up"); the touch controls route the
// button to the latest offer, and to the virtual button "E" when nothing is offered. A second action
// (the drop of a carried prop beside its throw) is offered for the second button, which the touch
// controls show only while something offers it. Keyboard and mouse players press the named inputs
// themselves; nothing here changes what behaviours read.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

enum class Key : std::uint8_t;  // engine/input/input.h

/// Which on-screen button an offer is for.
enum class ActionSlot : std::uint8_t {
    /// The one action button ("action").
    Main,
    /// The second action button ("action2"), shown only while offered.
    Second,
};

/// One input an action reads.
struct ActionBinding {
    /// The virtual button's name ("E", "EE"); empty when `key` or `mouseButton` is set.
    std::string button;
    /// A hardware key instead of a virtual button (Key::Unknown, the zero value, for a button).
    Key key{};
    /// The action repeats while the input is held (else it acts once per press).
    bool held = false;
    /// What the action does, as the button shows it ("Open"); empty: the button's own label.
    std::string label;
    /// A mouse button instead (0 left, 1 right, 2 middle); -1 for none.
    int mouseButton = -1;

    /// "E", "key:E", "mouse:0": the control name of the input.
    std::string controlName() const;
    bool sameInput(const ActionBinding& o) const {
        return button == o.button && key == o.key && mouseButton == o.mouseButton;
    }
};

/// The offers of the zones the player stands in, newest last; one per owner and slot.
class ActionOffers {
public:
    /// Offers (or renews) `b` for `owner` in `slot`; a renewed offer keeps its place unless its input
    /// changed.
    void offer(const void* owner, ActionBinding b, ActionSlot slot = ActionSlot::Main);
    /// Withdraws the offers of `owner` in every slot (nothing when it has none).
    void withdraw(const void* owner);
    /// Withdraws the offer of `owner` in `slot`.
    void withdraw(const void* owner, ActionSlot slot);
    /// Withdraws every offer (a scene switch).
    void clear() { offers_.clear(); }
    /// The newest offer in `slot`, or nullptr.
    const ActionBinding* current(ActionSlot slot = ActionSlot::Main) const;

private:
    struct Offer {
        const void* owner;
        ActionSlot slot;
        ActionBinding binding;
    };
    std::vector<Offer> offers_;
};

}  // namespace engine
