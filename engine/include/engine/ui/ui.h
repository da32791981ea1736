#pragma once
// The retained UI of the active scene: lays out every active canvas, gives the renderer its draw list,
// hit-tests pointers in draw order and delivers pointer events, and clicks buttons named by input
// scripts. The UI system calls processInput once a frame, after the routines and before the GUI passes.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/text_layout.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace engine::ui {

class Canvas;

class Ui {
public:
    /// The UI of `engine`'s active scene; `engine` must outlive it.
    explicit Ui(Engine& engine);

    /// One laid-out UI object in draw order.
    struct Element {
        /// The UI object (never nullptr in a list from elements()).
        GameObject* object = nullptr;
        Rect rect;         // screen pixels
        bool hit = false;  // takes pointers (a visible raycast target or a pointer handler)
    };
    /// Every active UI object under an active canvas, back to front.
    std::vector<Element> elements() const;
    /// The draw commands of the retained UI, back to front, in screen pixels: texts as arranged
    /// (wrapped, at least the readable size, inside the safe area, clear of the controls and of each
    /// other), each after its plate.
    DrawList drawList() const;

    /// A shown text as arranged.
    struct ShownText {
        /// The text's object (nullptr for a text of the immediate-mode GUI).
        GameObject* object = nullptr;
        /// A GUI text's words ("" for the retained UI's).
        std::string gui;
        /// The largest font size it is drawn at, pixels.
        float px = 0;
        /// Where its lines are drawn, and that with its plate's margin (screen pixels).
        Rect box, outer;
        /// A control's own label (stays on its control).
        bool label = false;
        /// The controls it belongs to (indices into Layout::controls).
        std::vector<int> own;
    };
    /// What is on screen now: the controls (the touch controls first, then the retained UI's buttons
    /// and sliders, then the immediate-mode GUI's buttons and windows of its last repaint pass or
    /// measure) and the shown texts, back to front (the GUI's last). The retained texts keep clear of the
    /// GUI's controls as of any other; the GUI's own texts stay where it draws them.
    struct Layout {
        std::vector<Rect> controls;
        /// How many of `controls` are touch controls.
        std::size_t touchControls = 0;
        /// Where the GUI's controls begin in `controls`, and which of them are buttons (not windows).
        std::size_t guiFirst = 0;
        std::vector<bool> guiButton;
        std::vector<ShownText> texts;
    };
    /// The layout of this frame's shown texts and controls; with `draws` also the draw commands.
    Layout layout(DrawList* draws = nullptr) const;
    /// The screen texts are laid out on: the engine's screen size, safe area and density.
    ScreenMetrics metrics() const;
    /// The rectangles of the on-screen touch controls for a screen (the render module gives them), which
    /// texts keep clear of.
    using TouchControlsFn = std::function<std::vector<Rect>(const ScreenMetrics&)>;
    /// Sets where the touch controls are; empty: there are none.
    void setTouchControls(TouchControlsFn fn) { touchControls_ = std::move(fn); }
    /// The topmost hit object at `screenPos` (pixels from the top-left corner), or nullptr.
    GameObject* hitTest(Vec2 screenPos) const;
    /// The screen rectangle of an active UI object (std::nullopt when it is not under an active canvas).
    std::optional<Rect> screenRect(const GameObject& o) const;

    /// Clicks the Button, or taps the VirtualButton, of the active object with this scene-file id (or,
    /// failing that, this name). False when there is none.
    bool click(std::string_view id);

    /// Delivers this frame's pointer presses, drags and releases and the input script's clicks.
    void processInput();
    /// Script clicks of this frame that no retained button took (the GUI offers them to its buttons).
    const std::vector<std::string>& unclaimedClicks() const { return unclaimed_; }
    /// Factor on the size of every text (the player's caption size), applied before the readable
    /// minimum and the layout; default 1, kept across scenes.
    void setTextScale(float s) { textScale_ = s > 0.f ? s : 1.f; }
    /// The factor setTextScale set.
    float textScale() const { return textScale_; }
    /// Forgets the pressed pointers (scene switch).
    void reset();

    // Canvas registration (Canvas::awake / onDestroy).
    void addCanvas(Canvas* c);
    /// Drops `c` (and canvases already destroyed); nothing when it is not registered.
    void removeCanvas(Canvas* c);

private:
    struct Pointer {
        int key = 0;  // touch id, or kMouseKey
        int id = 0;   // the id events report
        Vec2 last{0};
        Ref<GameObject> pressed;
        bool seen = false;
        bool done = false;
    };
    std::vector<Canvas*> sortedCanvases() const;
    std::vector<Rect> touchRects(const ScreenMetrics& m) const;
    void press(Pointer& p, Vec2 pos, const std::vector<Element>& els);
    void drag(Pointer& p, Vec2 pos, const std::vector<Element>& els);
    void release(Pointer& p, Vec2 pos, const std::vector<Element>& els);

    Engine& engine_;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Pointer> pointers_;
    std::vector<std::string> unclaimed_;
    TouchControlsFn touchControls_;
    float textScale_ = 1.f;
};

}  // namespace engine::ui
