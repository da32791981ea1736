#pragma once
// The immediate-mode GUI. The engine calls every behaviour's onGUI twice a frame, a layout pass and a
// repaint pass (Engine::guiPass); behaviours call this service from there:
//
//   void passwordLock::onGUI() {
//       auto& gui = *engine().service<ui::Gui>();
//       gui.setMatrix(glm::scale(Mat4(1), Vec3(gui.screenWidth() / 1960.f, gui.screenHeight() / 1080.f, 1)));
//       if (gui.button({700, 140, 200, 200}, "<size=100>1</size>")) input += "1";
//   }
//
// Rectangles are GUI pixels (top-left origin, y down) mapped to the screen by the matrix; inside a window
// they are relative to the window (on a dense screen GUI pixels are 160-dpi pixels: baseMatrix). A button
// reports a click (a mouse or touch press inside it in this frame, or `click LABEL` from an input script) in
// one pass only, to the first button that takes it; a press on a window the last frame drew goes to that
// window's controls only (it is drawn over the rest). Matrix and colour start as identity and white for each
// behaviour's onGUI call. Only the repaint pass draws; its commands are the draw list, complete after the GUI
// passes (System::afterGui).

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/ui/draw_list.h"

namespace engine::ui {

class Gui {
public:
    /// The GUI of `engine` (which must outlive it).
    explicit Gui(Engine& engine);

    // --- state of the current onGUI call ---
    /// GUI to screen pixels (GUI.matrix). At the start of every onGUI call: identity on a screen of up to
    /// 160 dpi, on a denser one the scale of its density over 160 about the screen's middle (baseMatrix),
    /// so the built-in skin's 14-pixel text stays readable on a phone.
    const Mat4& matrix() const { return matrix_; }
    /// The matrix every onGUI call starts with (see matrix()).
    Mat4 baseMatrix() const;
    /// Applies to the controls after it in this onGUI call (replacing the base matrix).
    void setMatrix(const Mat4& m);
    /// Tint of everything drawn after it (alpha fades).
    Color color() const { return color_; }
    /// Applies to the controls after it in this onGUI call; white again at the next call.
    void setColor(Color c);
    /// The engine's screen width in pixels.
    int screenWidth() const;
    /// The engine's screen height in pixels.
    int screenHeight() const;
    /// Screen pixels of `millimetres` on the engine's screen (its density; 160 dpi where it says none).
    float mm(float millimetres) const;
    /// The player's text size (the caption size setting): a factor on every GUI text's size (below 1 never
    /// under the readable 2.2 mm), the layout's row and title heights (never below the skin's) and its
    /// fitted widths; 1 = the skin's sizes. Anything but a positive number counts as 1.
    void setTextScale(float s);
    /// The factor setTextScale set.
    float textScale() const { return textScale_; }
    /// The height of a layout row at the player's text size, never less than the skin's (GUI pixels).
    float rowHeight() const { return kLineHeight * std::max(textScale_, 1.f); }

    // --- controls ---
    /// True in the one pass that takes this frame's click. A label that would not fit `r` at the
    /// player's text size (its lines, and the padding either side) grows the button about its middle to
    /// fit; the button is drawn, laid out and pressed there.
    bool button(Rect r, std::string_view label);
    /// Text at the top-left of `r`, in the GUI's text colour.
    void label(Rect r, std::string_view text);
    /// A background box with an optional title at its top.
    void box(Rect r, std::string_view text = {});

    using WindowFn = std::function<void(int id)>;
    /// Draws a window with `title` and calls `fn(id)` for its content (rectangles relative to the
    /// window). Returns the rectangle moved by this frame's drag; store it and pass it back next time.
    Rect window(int id, Rect r, const WindowFn& fn, std::string_view title);
    /// Inside a window's content: the whole window becomes a drag area (points no control took).
    void dragWindow();
    /// Inside a window's content: `area` (window-relative) becomes a drag area.
    void dragWindow(Rect area);

    // --- automatic layout: rows inside the screen, an area or a window ---
    /// Starts a layout area at `r`: the controls after it are placed in rows inside it.
    void beginArea(Rect r);
    /// Ends the innermost area (and any rows left open inside it).
    void endArea();
    /// Starts a row: the layout controls after it go left to right.
    void beginHorizontal();
    /// Ends the row and shares its free width among its flexible spaces; logged without a row.
    void endHorizontal();
    /// Takes an equal share of the row's free width.
    void flexibleSpace();
    /// Leaves `pixels` free (across in a row, down otherwise).
    void space(float pixels);
    /// A button placed by the layout (`width` 0 = fit the label).
    bool layoutButton(std::string_view label, float width = 0);
    /// A label placed by the layout (`width` 0 = fit the text).
    void layoutLabel(std::string_view text, float width = 0);

    /// The commands of the last repaint pass (this frame's, after the GUI passes).
    const DrawList& drawList() const { return shown_; }
    /// Whether a button or window of the last repaint pass covers `screenPos` (pixels from the top-left),
    /// so the touch layer can leave such presses to the GUI.
    bool covers(Vec2 screenPos) const;
    /// The pass that is running (None outside the GUI passes: controls then draw and report nothing).
    Engine::GuiPass pass() const { return engine_.guiPass(); }

    /// What a repaint pass laid out, in screen pixels: the rectangles the layout check holds to the
    /// touch rules and the retained UI's texts keep clear of.
    struct Laid {
        /// A button or a window, in drawing order.
        struct Control {
            Rect rect;
            bool button = false;  // false: a window (a drag area, not a touch target of its own)
        };
        /// A text as the window's renderer places it: its lines' block in its rectangle.
        struct Text {
            Rect box;
            /// The largest font size of its runs, pixels.
            float px = 0;
            /// The button it is drawn on and the window it is in, or -1: indices into `controls`.
            int button = -1, window = -1;
            /// Its words, tags removed.
            std::string words;
        };
        std::vector<Control> controls;
        std::vector<Text> texts;
    };
    /// The layout of the last repaint pass, or of the last measure().
    const Laid& laidOut() const { return laid_; }
    /// Runs the GUI passes once more for the engine's current screen, outside a frame (the layout check
    /// lays every screen shape out): laidOut() is then that screen's. No time passes in them, no pointer
    /// or script click is taken, nothing is traced, and the frame's draw list stays as it was.
    void measure();

    // --- the UI system's side ---
    /// Before the GUI passes: latches the pointer and the script clicks the retained UI left over.
    void beginFrame(const std::vector<std::string>& clicks);
    /// Before each behaviour's onGUI: matrix identity, colour white.
    void beginCall();
    /// After the GUI passes: publishes the draw list; returns the script clicks nobody took.
    std::vector<std::string> endFrame();
    /// Forgets drags and cached layouts (scene switch).
    void reset();

    /// Default sizes of the built-in skin (GUI pixels).
    static constexpr float kFontSize = 14, kLineHeight = 20, kTitleHeight = 18, kSpacing = 4, kPadding = 6;

private:
    struct Item {
        bool flexible = false;
        float width = 0, height = 0;
    };
    struct Container {
        bool horizontal = false;
        bool area = false;
        Rect rect;                // in the coordinates of the enclosing window or area
        float cursor = 0;         // vertical: the next row's y
        int seq = -1;             // horizontal: index in the pass's sequence of groups
        std::vector<Item> items;  // horizontal: what this pass put in the row
        Vec2 savedOrigin{0};
    };
    void sync();
    Vec2 pointerUnshifted() const;  // the pointer through the inverse matrix
    Vec2 pointerGui() const;        // ... and relative to the current window or area
    bool takePress(const Rect& r);
    bool takeClick(std::string_view label);
    void traceWindows();
    std::vector<TextRun> runsOf(std::string_view text) const;  // screen pixels, at the player's size
    float labelWidth(std::string_view label) const;            // GUI pixels, padding included
    Rect fitLabel(Rect r, std::string_view label) const;
    void emitRect(const Rect& r, Color c);
    void emitText(const Rect& r, std::string_view text, TextAlign align, Color c, int control = -1);
    int laidControl(const Rect& r, bool button);
    Rect toScreen(const Rect& r) const;
    Container& top();
    Rect nextLayoutRect(float width, float autoWidth, float height, bool flexible);

    Engine& engine_;
    Mat4 matrix_{1.f};
    Color color_;
    float textScale_ = 1.f;
    // this frame
    std::int64_t frame_ = -1;
    Engine::GuiPass seenPass_ = Engine::GuiPass::None;
    bool pointerPressed_ = false, pointerHeld_ = false, pressUsed_ = false;
    Vec2 pointer_{0};
    std::vector<std::string> clicks_;
    std::vector<bool> clickUsed_;
    DrawList building_, shown_;
    std::vector<Rect> hotBuilding_, hotShown_;  // screen rectangles of buttons and windows
    std::vector<std::pair<int, Rect>> windowAreasBuilding_, windowAreasShown_;  // windows: id, screen rect
    bool repainted_ = false;
    Laid laidBuilding_, laid_;
    int windowControl_ = -1;  // the window being drawn: its index in laidBuilding_.controls
    // layout
    std::vector<Container> stack_;
    Vec2 origin_{0};
    int groupSeq_ = 0;
    std::vector<std::vector<Rect>> groupRects_;  // by group sequence, from the last layout computation
    // windows
    int windowId_ = -1;
    Rect windowRect_;
    struct Drag {
        int id = -1;
        Vec2 last{0};  // the pointer through the inverse matrix when the drag last moved the window
    } drag_;
    // windows drawn by the repaint pass being built / by the last one (id, title): "gui.window" events
    std::vector<std::pair<int, std::string>> windowsBuilding_, windowsShown_;
};

}  // namespace engine::ui

namespace engine {
/// A rectangle field (a GUI window's place): [x, y, width, height] in scene files and the inspector.
template <>
struct FieldTraits<ui::Rect> {
    /// Four numbers in scene files.
    static constexpr const char* kind = "rect";
    /// False with `err` for anything but a list of four numbers.
    static bool set(ui::Rect& dst, const Value& v, std::string* err);
    /// [x, y, width, height].
    static Value get(const ui::Rect& src);
};
}  // namespace engine
