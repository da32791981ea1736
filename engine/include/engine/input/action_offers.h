#pragma once
// What the one on-screen action button sends. An interaction zone that the player stands in offers the
// input its action reads (a virtual button or a hardware key, read as pressed or held) with a label
// saying what the action does ("Open", "Take", "Go up"); the touch controls route the button to the
// latest offer, and to the virtual button "E" when nothing is offered. Keyboard players press the
// named inputs themselves; nothing here changes what behaviours read.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine {

enum class Key : std::uint8_t;  // engine/input/input.h

/// One input an action reads.
struct ActionBinding {
    /// The virtual button's name ("E", "EE"); empty when `key` is set.
    std::string button;
    /// A hardware key instead of a virtual button (Key::Unknown, the zero value, for a button).
    Key key{};
    /// The action repeats while the input is held (else it acts once per press).
    bool held = false;
    /// What the action does, as the button shows it ("Open"); empty: the button's own label.
    std::string label;

    /// "E", "key:E": the on-screen control name of the input.
    std::string controlName() const;
    bool sameInput(const ActionBinding& o) const { return button == o.button && key == o.key; }
};

/// The offers of the zones the player stands in, newest last.
class ActionOffers {
public:
    /// Offers (or renews) `b` for `owner`; a renewed offer keeps its place unless its input changed.
    void offer(const void* owner, ActionBinding b);
    /// Withdraws the offer of `owner` (nothing when it has none).
    void withdraw(const void* owner);
    /// Withdraws every offer (a scene switch).
    void clear() { offers_.clear(); }
    /// The newest offer, or nullptr.
    const ActionBinding* current() const { return offers_.empty() ? nullptr : &offers_.back().second; }

private:
    std::vector<std::pair<const void*, ActionBinding>> offers_;
};

}  // namespace engine
