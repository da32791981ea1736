#pragma once
// The virtual input layer. Every source (keyboard, mouse, touch, the on-screen controls, input scripts)
// writes raw state here; once per frame `latch` fixes what behaviours read for that frame: a button
// "went down this frame", "is held", "went up this frame". Behaviours read only this.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/action_offers.h"

namespace engine {

/// Hardware keys the game and the desktop controls use.
enum class Key : std::uint8_t {
    Unknown,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    Space,
    Escape,
    Return,
    Tab,
    Backspace,
    LeftShift,
    RightShift,
    LeftCtrl,
    RightCtrl,
    Up,
    Down,
    Left,
    Right,
    Count
};
/// "escape", "space", "e", "left shift"... (lower case, as the engine names keys); Unknown if none.
Key keyFromName(std::string_view name);
/// The engine's name of `k` (the inverse of keyFromName); "unknown" for a key without one.
std::string_view keyName(Key k);

/// One finger on the screen, in pixels from the top-left corner.
struct Touch {
    /// Stable while the finger stays down; touches are listed by id.
    int id = 0;
    /// Pixels from the top-left corner.
    Vec2 position{0};
    /// Movement since the previous frame, in pixels.
    Vec2 delta{0};
    enum class Phase { Began, Moved, Stationary, Ended } phase = Phase::Began;
};

class Input {
public:
    // --- what behaviours read (fixed for the frame by latch) ---
    /// Whether the virtual button `name` went down this frame (false for a name nothing set).
    bool getButtonDown(std::string_view name) const { return state(buttons_, name).down; }
    /// Whether the virtual button `name` is held this frame.
    bool getButton(std::string_view name) const { return state(buttons_, name).held; }
    /// Whether the virtual button `name` went up this frame.
    bool getButtonUp(std::string_view name) const { return state(buttons_, name).up; }
    /// Value of a virtual axis, -1..1 (0 when nothing sets it).
    float getAxis(std::string_view name) const;
    /// This frame's drag of a touch pad, in pixels (0 when nothing was dragged).
    Vec2 getTouchpad(std::string_view name) const;
    /// Whether key `k` went down this frame.
    bool getKeyDown(Key k) const { return keys_[idx(k)].down; }
    /// Whether key `k` is held this frame.
    bool getKey(Key k) const { return keys_[idx(k)].held; }
    /// Whether key `k` went up this frame.
    bool getKeyUp(Key k) const { return keys_[idx(k)].up; }
    /// getKeyDown by the key's name ("e", "space"...); false for an unknown name.
    bool getKeyDown(std::string_view name) const { return getKeyDown(keyFromName(name)); }
    /// getKey by the key's name; false for an unknown name.
    bool getKey(std::string_view name) const { return getKey(keyFromName(name)); }
    /// Mouse buttons 0 left, 1 right, 2 middle; false for any other `b`.
    bool getMouseButtonDown(int b) const { return b >= 0 && b < 3 && mouse_[b].down; }
    /// Whether mouse button `b` is held this frame (0 <= b < 3).
    bool getMouseButton(int b) const { return b >= 0 && b < 3 && mouse_[b].held; }
    /// Whether mouse button `b` went up this frame (0 <= b < 3).
    bool getMouseButtonUp(int b) const { return b >= 0 && b < 3 && mouse_[b].up; }
    /// Mouse position in pixels from the top-left corner.
    Vec2 mousePosition() const { return mousePos_; }
    /// This frame's touches not taken by an on-screen control, by id.
    const std::vector<Touch>& touches() const { return touches_; }
    /// UI/GUI element ids clicked this frame by an input script or a test (the UI module reads them).
    const std::vector<std::string>& scriptClicks() const { return clicks_; }

    // --- what sources write (any time; seen from the next latch) ---
    /// Holds or releases the virtual button `name` (created on first use).
    void setButton(std::string_view name, bool down) { setRaw(rawButtons_[std::string(name)], down); }
    /// Down and up before the next latch: seen as down and held for one frame, up the frame after.
    void tapButton(std::string_view name) { tap(rawButtons_[std::string(name)]); }
    /// Sets axis `name`; read at once (axes are not latched) and kept until set again or clear().
    void setAxis(std::string_view name, float v) { axes_[std::string(name)] = v; }
    /// Adds a drag in pixels to touch pad `name`; the sum is read from the next latch, for one frame.
    void addTouchpad(std::string_view name, Vec2 d) { rawPads_[std::string(name)] += d; }
    /// Factor on every touch pad's drag from the next latch: the player's look sensitivity (a negative
    /// y inverts looking up and down); default (1, 1).
    void setLookScale(Vec2 s) { lookScale_ = s; }
    /// The factor setLookScale set.
    Vec2 lookScale() const { return lookScale_; }
    /// Holds or releases key `k`.
    void setKey(Key k, bool down) { setRaw(rawKeys_[idx(k)], down); }
    /// Presses and releases key `k`, read as tapButton reads.
    void tapKey(Key k) { tap(rawKeys_[idx(k)]); }
    /// Holds or releases mouse button `b`; ignored unless 0 <= b < 3.
    void setMouseButton(int b, bool down) {
        if (b >= 0 && b < 3) setRaw(rawMouse_[b], down);
    }
    /// Presses and releases mouse button `b`, read as tapButton reads; ignored unless 0 <= b < 3.
    void tapMouseButton(int b) {
        if (b >= 0 && b < 3) tap(rawMouse_[b]);
    }
    /// Pixels from the top-left corner; read at once.
    void setMousePosition(Vec2 p) { mousePos_ = p; }
    /// Replaces the touch list; seen from the next latch.
    void setTouches(std::vector<Touch> t) { rawTouches_ = std::move(t); }
    /// Queues a click on UI/GUI element `id`; listed in scriptClicks() from the next latch, for one frame.
    void click(std::string id) { rawClicks_.push_back(std::move(id)); }
    /// Releases everything (focus lost, scene tests).
    void clear();

    // --- the on-screen action button's routing (read at once, not latched) ---
    /// What the zones the player stands in offer the action button (see action_offers.h).
    ActionOffers& actionOffers() { return offers_; }
    /// The offers, for reading.
    const ActionOffers& actionOffers() const { return offers_; }

    /// Fixes this frame's state from the raw state (the engine calls it once per frame).
    void latch();

private:
    struct Raw {
        bool held = false;
        bool pressed = false;    // went down since the last latch
        bool released = false;   // went up since the last latch
        bool pendingUp = false;  // a tap last frame: report up this frame
    };
    struct Latched {
        bool held = false, down = false, up = false;
    };
    static void setRaw(Raw& r, bool down) {
        if (down && !r.held) r.pressed = true;
        if (!down && r.held) r.released = true;
        r.held = down;
    }
    static void tap(Raw& r) { r.pressed = r.released = true; }
    static Latched latchOne(Raw& r);
    static std::size_t idx(Key k) { return static_cast<std::size_t>(k); }
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using ButtonMap = std::unordered_map<std::string, Latched, Hash, std::equal_to<>>;
    static Latched state(const ButtonMap& m, std::string_view name) {
        auto it = m.find(name);
        return it == m.end() ? Latched{} : it->second;
    }
    std::unordered_map<std::string, Raw, Hash, std::equal_to<>> rawButtons_;
    ButtonMap buttons_;
    std::unordered_map<std::string, float, Hash, std::equal_to<>> axes_;
    std::unordered_map<std::string, Vec2, Hash, std::equal_to<>> rawPads_, pads_;
    Raw rawKeys_[static_cast<int>(Key::Count)]{};
    Latched keys_[static_cast<int>(Key::Count)]{};
    Raw rawMouse_[3]{};
    Latched mouse_[3]{};
    Vec2 mousePos_{0};
    Vec2 lookScale_{1};
    std::vector<Touch> rawTouches_, touches_;
    std::vector<std::string> rawClicks_, clicks_;
    ActionOffers offers_;
};

}  // namespace engine
