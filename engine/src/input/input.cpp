/*
 * Turns raw input that arrives at any moment into a state that holds still for a frame. Raw
 * buttons, keys and mouse buttons collect presses and releases, and latch folds them into down,
 * held and up flags, along with touchpad drags, touches and clicks. Axes skip this step and are
 * read as last set. ActionOffers separately tracks which binding currently serves an action slot:
 * owners offer and withdraw, and the newest offer for the slot counts.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace engine {
namespace {
struct KeyNameRow {
    Key key;
    std::string_view name;
};
constexpr KeyNameRow kNamed[] = {{Key::Space, "space"},
                                 {Key::Escape, "escape"},
                                 {Key::Return, "return"},
                                 {Key::Tab, "tab"},
                                 {Key::Backspace, "backspace"},
                                 {Key::LeftShift, "left shift"},
                                 {Key::RightShift, "right shift"},
                                 {Key::LeftCtrl, "left ctrl"},
                                 {Key::RightCtrl, "right ctrl"},
                                 {Key::Up, "up"},
                                 {Key::Down, "down"},
                                 {Key::Left, "left"},
                                 {Key::Right, "right"}};
}  // namespace

Key keyFromName(std::string_view name) {
    if (name.size() == 1) {
        const char c = name[0];
        // Relies on the letters, and below the digits, being consecutive in Key: 'c' is Key::A +
        // 2. Upper and lower case give the same key.
        if (c >= 'a' && c <= 'z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'a'));
        if (c >= 'A' && c <= 'Z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
        if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Num0) + (c - '0'));
    }
    // Longer names must match exactly, so "Space" is not found while "space" is.
    for (const auto& row : kNamed)
        if (!row.name.empty() && row.name == name) return row.key;
    return Key::Unknown;
}

std::string_view keyName(Key k) {
    // Built once and kept for the life of the program, because the function returns a view into
    // these strings.
    static const std::array<std::string, 26> letters = [] {
        std::array<std::string, 26> a;
        for (int i = 0; i < 26; ++i) a[i] = std::string(1, static_cast<char>('a' + i));
        return a;
    }();
    static const std::array<std::string, 10> digits = [] {
        std::array<std::string, 10> a;
        for (int i = 0; i < 10; ++i) a[i] = std::string(1, static_cast<char>('0' + i));
        return a;
    }();
    const int i = static_cast<int>(k);
    if (k >= Key::A && k <= Key::Z) return letters[i - static_cast<int>(Key::A)];
    if (k >= Key::Num0 && k <= Key::Num9) return digits[i - static_cast<int>(Key::Num0)];
    for (const auto& row : kNamed)
        if (row.key == k && !row.name.empty()) return row.name;
    return "unknown";
}

// Also updates the raw state: the press and release marks are used up, while held stays. A tap
// between two latches gives down and held in the first, then up in the second. A release followed
// by a new press gives down, held and up together.
Input::Latched Input::latchOne(Raw& r) {
    Latched l;
    const bool tapped = r.pressed && r.released && !r.held;  // down and up since the last latch
    l.down = r.pressed;
    l.held = r.held || tapped;
    // pendingUp still holds the previous latch's tap here, so it must be read before the next line
    // overwrites it.
    l.up = (r.released && !tapped) || r.pendingUp;
    r.pendingUp = tapped;  // a tap reads as held for one frame, then up
    r.pressed = r.released = false;
    return l;
}

float Input::getAxis(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.f : it->second;
}

Vec2 Input::getTouchpad(std::string_view name) const {
    auto it = pads_.find(name);
    return it == pads_.end() ? Vec2(0) : it->second;
}

// Meant to run once per frame: a second call would find the press marks already used and clear the
// down flags before they were read.
void Input::latch() {
    for (auto& [name, raw] : rawButtons_) {
        Latched& l = buttons_[name];
        l = latchOne(raw);
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(Key::Count); ++i) keys_[i] = latchOne(rawKeys_[i]);
    for (int i = 0; i < 3; ++i) mouse_[i] = latchOne(rawMouse_[i]);
    pads_.clear();
    for (auto& [name, d] : rawPads_)
        if (d != Vec2(0)) pads_[name] = d * lookScale_;
    // A drag counts for one latch, so the raw values are dropped. Touches are copied instead and
    // stay until the raw list changes.
    rawPads_.clear();
    touches_ = rawTouches_;
    clicks_.clear();
    std::swap(clicks_, rawClicks_);
}

std::string ActionBinding::controlName() const {
    // A mouse button goes before a key, and a key before a named button: mouseButton 1 gives
    // "mouse:1" whatever else is set.
    if (mouseButton >= 0) return "mouse:" + std::to_string(mouseButton);
    if (key == Key::Unknown) return button;
    std::string n(keyName(key));  // "space" -> "key:Space", as the touch controls name keys
    n[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(n[0])));
    return "key:" + n;
}

// Keeps at most one offer per owner and slot. Offering the same input again updates the binding in
// place, so an owner that repeats its offer each frame does not push ahead of others. A different
// input counts as new and goes to the end, where current finds it first.
void ActionOffers::offer(const void* owner, ActionBinding b, ActionSlot slot) {
    auto it = std::find_if(offers_.begin(), offers_.end(),
                           [&](const Offer& o) { return o.owner == owner && o.slot == slot; });
    if (it != offers_.end()) {
        if (it->binding.sameInput(b)) {
            it->binding = std::move(b);
            return;
        }
        offers_.erase(it);
    }
    offers_.push_back(Offer{owner, slot, std::move(b)});
}

void ActionOffers::withdraw(const void* owner) {
    std::erase_if(offers_, [&](const Offer& o) { return o.owner == owner; });
}

void ActionOffers::withdraw(const void* owner, ActionSlot slot) {
    std::erase_if(offers_, [&](const Offer& o) { return o.owner == owner && o.slot == slot; });
}

const ActionBinding* ActionOffers::current(ActionSlot slot) const {
    // Searches from the newest end. If A and then B offer for a slot, B is current, and A is again
    // once B withdraws. The pointer is good until the next offer or withdrawal.
    for (auto it = offers_.rbegin(); it != offers_.rend(); ++it)
        if (it->slot == slot) return &it->binding;
    return nullptr;
}

// Buttons and keys are released through setRaw rather than erased. The latched values stay as they
// are until the next latch.
void Input::clear() {
    for (auto& [name, raw] : rawButtons_) setRaw(raw, false);
    for (auto& r : rawKeys_) setRaw(r, false);
    for (auto& r : rawMouse_) setRaw(r, false);
    axes_.clear();
    rawPads_.clear();
    rawTouches_.clear();
    rawClicks_.clear();
}

}  // namespace engine
