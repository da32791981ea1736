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
std::string_view keyName(Key k);

/// One finger on the screen, in pixels from the top-left corner.
struct Touch {
    int id = 0;
    Vec2 position{0};
    Vec2 delta{0};
    enum class Phase { Began, Moved, Stationary, Ended } phase = Phase::Began;
};

class Input {
public:
    // --- what behaviours read (fixed for the frame by latch) ---
    bool getButtonDown(std::string_view name) const { return state(buttons_, name).down; }
    bool getButton(std::string_view name) const { return state(buttons_, name).held; }
    bool getButtonUp(std::string_view name) const { return state(buttons_, name).up; }
    /// Value of a virtual axis, -1..1 (0 when nothing sets it).
    float getAxis(std::string_view name) const;
    /// This frame's drag of a touch pad, in pixels (0 when nothing was dragged).
    Vec2 getTouchpad(std::string_view name) const;
    bool getKeyDown(Key k) const { return keys_[idx(k)].down; }
    bool getKey(Key k) const { return keys_[idx(k)].held; }
    bool getKeyUp(Key k) const { return keys_[idx(k)].up; }
    bool getKeyDown(std::string_view name) const { return getKeyDown(keyFromName(name)); }
    bool getKey(std::string_view name) const { return getKey(keyFromName(name)); }
    bool getMouseButtonDown(int b) const { return b >= 0 && b < 3 && mouse_[b].down; }
    bool getMouseButton(int b) const { return b >= 0 && b < 3 && mouse_[b].held; }
    bool getMouseButtonUp(int b) const { return b >= 0 && b < 3 && mouse_[b].up; }
    /// Mouse position in pixels from the top-left corner.
    Vec2 mousePosition() const { return mousePos_; }
    const std::vector<Touch>& touches() const { return touches_; }
    /// UI/GUI element ids clicked this frame by an input script or a test (the UI module reads them).
    const std::vector<std::string>& scriptClicks() const { return clicks_; }

    // --- what sources write (any time; seen from the next latch) ---
    void setButton(std::string_view name, bool down) { setRaw(rawButtons_[std::string(name)], down); }
    /// Down and up before the next latch: seen as down and held for one frame, up the frame after.
    void tapButton(std::string_view name) { tap(rawButtons_[std::string(name)]); }
    void setAxis(std::string_view name, float v) { axes_[std::string(name)] = v; }
    void addTouchpad(std::string_view name, Vec2 d) { rawPads_[std::string(name)] += d; }
    void setKey(Key k, bool down) { setRaw(rawKeys_[idx(k)], down); }
    void tapKey(Key k) { tap(rawKeys_[idx(k)]); }
    void setMouseButton(int b, bool down) {
        if (b >= 0 && b < 3) setRaw(rawMouse_[b], down);
    }
    void tapMouseButton(int b) {
        if (b >= 0 && b < 3) tap(rawMouse_[b]);
    }
    void setMousePosition(Vec2 p) { mousePos_ = p; }
    void setTouches(std::vector<Touch> t) { rawTouches_ = std::move(t); }
    void click(std::string id) { rawClicks_.push_back(std::move(id)); }
    /// Releases everything (focus lost, scene tests).
    void clear();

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
    std::vector<Touch> rawTouches_, touches_;
    std::vector<std::string> rawClicks_, clicks_;
};

}  // namespace engine
