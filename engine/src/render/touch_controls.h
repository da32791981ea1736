#pragma once
// The on-screen touch controls of a scene: a movement stick (the axes "Horizontal" and "Vertical"), the
// look pad "Touchpad" (drag on the free part of the screen), the one action button "action" (it sends
// what the zone the player stands in reads, see engine/input/action_offers.h, and shows what it does),
// the second action button "action2" above it (shown only while a second action is offered: the drop
// of a carried prop) and large round buttons for the scene's other virtual buttons ("Jump", "Menu"...) and
// hardware keys
// ("key:Space"). The list comes from the scene's settings ("controls"). No GL here: the window draws
// what this lays out.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/text_layout.h"

namespace engine {
class Engine;
}

namespace engine::render::detail {

/// Look-pad value per pixel of drag: a drag across the screen's height turns the view about 100°.
float lookPerPixel(int screenHeight);

/// What lies under a pointer besides the touch controls.
enum class Under : std::uint8_t {
    Nothing,
    /// An element of the retained UI: the look pad leaves the press to the UI.
    Ui,
    /// A button or window of the immediate-mode GUI: the stick and the look pad leave it to the GUI.
    Gui,
};

/// What lies under `p` in `e`'s GUI (its buttons and windows of the last repaint), then its retained UI.
Under underPoint(Engine& e, Vec2 p);

class TouchControls {
public:
    struct Button {
        std::string name;        // as listed ("E", "key:Space")
        std::string label;       // what the button shows
        std::optional<Key> key;  // a hardware key instead of a virtual button
        Vec2 centre{0};
        float radius = 0;
        int finger = -1;  // the pointer holding it, -1 when up
        /// An action button: the input it sends while held, fixed when the finger went down.
        std::optional<ActionBinding> bound;
        /// Drawn and touchable; the second action button only while it is offered (or held).
        bool shown = true;
        bool isAction() const { return name == kActionControl; }
        /// The offers an action button sends; nullopt for any other button.
        std::optional<ActionSlot> actionSlot() const;
    };
    /// The control name of the one action button.
    static constexpr const char* kActionControl = "action";
    /// The control name of the second action button.
    static constexpr const char* kSecondActionControl = "action2";

    /// Lays out `names` inside the safe area of `screen` (kept when nothing changed): every control at
    /// least kMinControlMm across and kControlGapMm from the next at the screen's density.
    void layout(const std::vector<std::string>& names, const ui::ScreenMetrics& screen);
    /// The same for a whole screen of w × h pixels at 160 dpi.
    void layout(const std::vector<std::string>& names, int w, int h);
    /// The squares the controls are drawn in (the stick's base, then the buttons), which texts keep
    /// clear of; the look pad is the free screen and is not one of them. The second action button's
    /// square is kept also while it is hidden, so no text sits where it shows up.
    std::vector<ui::Rect> rects() const;
    bool empty() const { return !hasStick_ && !hasPad_ && buttons_.empty(); }
    /// Mirrors the layout left to right (controls for the left hand: the stick on the right, the look pad
    /// and the buttons on the left); applies at the next layout.
    void setMirrored(bool m) { mirrored_ = m; }
    bool mirrored() const { return mirrored_; }

    /// A finger (or the mouse) went down at `p`. True when a control took it, so the UI must not see
    /// it. `under`: what else is at the point. The round buttons, drawn over everything, always take
    /// their presses; the stick leaves GUI controls alone, the look pad any UI.
    bool pointerDown(int finger, Vec2 p, Under under);
    void pointerMove(int finger, Vec2 p);
    /// True when a control had taken this finger.
    bool pointerUp(int finger);
    /// Lets go of everything (focus lost, scene switch).
    void releaseAll(Input& in);

    /// Writes this frame's stick axes (with `keyAxes` from the keyboard added), the look drag and the
    /// buttons' held state into the input layer. An action button sends the input the newest offer of
    /// its slot names when its finger went down (the main one "E" when none), until the finger lifts;
    /// while up, it shows the label of the newest offer.
    void apply(Input& in, Vec2 keyAxes, int screenHeight);

    /// Sets the action buttons' labels (what each is bound to while held, else the newest offer's) and
    /// shows the second one while it is offered or held.
    void updateLabels(const Input& in);

    // For drawing.
    bool hasStick() const { return hasStick_; }
    /// A finger holds the stick.
    bool stickHeld() const { return stickFinger_ >= 0; }
    Vec2 stickCentre() const { return stickCentre_; }
    float stickRadius() const { return stickRadius_; }
    /// The knob's offset from the centre, in pixels.
    Vec2 stickKnob() const { return knob_; }
    bool hasPad() const { return hasPad_; }
    const ui::Rect& padRect() const { return pad_; }
    const std::vector<Button>& buttons() const { return buttons_; }

private:
    std::vector<std::string> names_;
    ui::ScreenMetrics screen_;
    bool laidOut_ = false;
    bool mirrored_ = false, laidMirrored_ = false;
    bool hasStick_ = false, hasPad_ = false;
    Vec2 stickCentre_{0};
    float stickRadius_ = 0;
    Vec2 knob_{0};
    int stickFinger_ = -1;
    ui::Rect pad_;
    int padFinger_ = -1;
    Vec2 padLast_{0};
    Vec2 padDrag_{0};
    std::vector<Button> buttons_;
    std::vector<std::pair<std::string, bool>> sentButtons_;
    std::vector<std::pair<Key, bool>> sentKeys_;
    std::vector<std::pair<int, bool>> sentMouse_;
};

}  // namespace engine::render::detail
