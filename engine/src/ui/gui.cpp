/*
 * Builds an immediate-mode GUI: the using code issues its controls anew in each pass of a frame.
 * beginFrame takes the pointer and the named clicks, sync resets the drawing state when the pass
 * changes, and the repaint pass alone records what is drawn, which endFrame then makes the shown
 * state. Presses are checked against the windows of the last finished frame, and rows use
 * rectangles computed by an earlier pass, so rows have to be issued in the same order each time.
 * The first control that takes a press uses it up.
 */
#include "engine/ui/gui.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/text_layout.h"

namespace engine::ui {
namespace {

// The built-in skin.
constexpr Color kButton{0.28f, 0.28f, 0.3f, 0.92f};
constexpr Color kButtonActive{0.45f, 0.45f, 0.5f, 0.95f};
constexpr Color kBox{0.f, 0.f, 0.f, 0.6f};
constexpr Color kWindow{0.18f, 0.18f, 0.2f, 0.95f};
constexpr Color kTextColor{1.f, 1.f, 1.f, 1.f};

Color tint(Color a, Color b) {
    return Color{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace

Gui::Gui(Engine& engine) : engine_(engine) {}

int Gui::screenWidth() const {
    return engine_.screenWidth();
}
int Gui::screenHeight() const {
    return engine_.screenHeight();
}

// Screen pixels for a physical length, at 160 dpi where the screen reports none: 7 mm is about 44
// pixels at 160 dpi and 88 at 320.
float Gui::mm(float millimetres) const {
    const float dpi = engine_.safeArea().dpi;
    return millimetres * (dpi > 0 ? dpi : 160.f) / 25.4f;
}

// sync has to run before the assignment, or the next control in a new pass would trigger it and
// lose the matrix to baseMatrix.
void Gui::setMatrix(const Mat4& m) {
    sync();
    matrix_ = m;
}

void Gui::setTextScale(float s) {
    textScale_ = s > 0.f && std::isfinite(s) ? s : 1.f;
}

void Gui::setColor(Color c) {
    sync();
    color_ = c;
}

// Takes over the input for one frame. The first touch goes before the mouse, and a pointer that is
// up ends a window drag.
void Gui::beginFrame(const std::vector<std::string>& clicks) {
    frame_ = engine_.time().frameCount;
    const Input& in = engine_.input();
    if (!in.touches().empty()) {
        const Touch& t = in.touches().front();
        pointer_ = t.position;
        pointerPressed_ = t.phase == Touch::Phase::Began;
        pointerHeld_ = t.phase != Touch::Phase::Ended;
    } else {
        pointer_ = in.mousePosition();
        pointerPressed_ = in.getMouseButtonDown(0);
        pointerHeld_ = in.getMouseButton(0);
    }
    pressUsed_ = false;
    clicks_ = clicks;
    clickUsed_.assign(clicks_.size(), false);
    building_.clear();
    hotBuilding_.clear();
    windowsBuilding_.clear();
    windowAreasBuilding_.clear();
    laidBuilding_ = {};
    repainted_ = false;
    seenPass_ = Engine::GuiPass::None;
    if (!pointerHeld_) drag_.id = -1;
}

Mat4 Gui::baseMatrix() const {
    // GUI pixels are 160-dpi pixels on a denser screen, scaled about the screen's middle (so a window
    // centred in screen pixels stays centred), as Android counts its units.
    const float k = std::clamp(engine_.safeArea().dpi / 160.f, 1.f, 4.f);
    // At 320 dpi on a screen 1920 wide, k is 2: x 960 stays and x 1060 lands on 1160. An unknown
    // dpi of 0 clamps to 1.
    if (k == 1.f) return Mat4(1.f);
    const Vec3 c(float(engine_.screenWidth()) * 0.5f, float(engine_.screenHeight()) * 0.5f, 0.f);
    return glm::translate(Mat4(1.f), c) * glm::scale(Mat4(1.f), Vec3(k, k, 1.f)) *
           glm::translate(Mat4(1.f), -c);
}

// Resets the drawing state within a pass but leaves groupSeq_ alone, because rows issued earlier
// in the pass already use the lower numbers in groupRects_.
void Gui::beginCall() {
    sync();
    matrix_ = baseMatrix();
    color_ = Color{};
    stack_.clear();
    origin_ = Vec2(0.f);
    windowId_ = -1;
    windowControl_ = -1;
}

// Controls call this first so that state left by the previous pass cannot leak into the new one.
// Numbering rows from 0 again lets a row find the rectangles that the earlier pass stored under
// its number.
void Gui::sync() {
    if (frame_ != engine_.time().frameCount) beginFrame({});
    const Engine::GuiPass p = engine_.guiPass();
    if (p == seenPass_) return;
    seenPass_ = p;
    matrix_ = baseMatrix();
    color_ = Color{};
    stack_.clear();
    origin_ = Vec2(0.f);
    windowId_ = -1;
    windowControl_ = -1;
    groupSeq_ = 0;
    if (p == Engine::GuiPass::Repaint) {
        building_.clear();
        hotBuilding_.clear();
        windowsBuilding_.clear();
        windowAreasBuilding_.clear();
        laidBuilding_ = {};
        repainted_ = true;
    }
}

// Publishes the repaint's records, or empties the shown lists when nothing was repainted. The
// named clicks that no button took are returned to the caller.
std::vector<std::string> Gui::endFrame() {
    if (frame_ != engine_.time().frameCount) beginFrame({});
    if (repainted_) {
        shown_ = std::move(building_);
        hotShown_ = std::move(hotBuilding_);
        laid_ = std::move(laidBuilding_);
        windowAreasShown_ = std::move(windowAreasBuilding_);
    } else {
        shown_.clear();
        hotShown_.clear();
        laid_ = {};
        windowAreasShown_.clear();
    }
    windowAreasBuilding_.clear();
    laidBuilding_ = {};
    building_.clear();
    hotBuilding_.clear();
    traceWindows();
    std::vector<std::string> left;
    for (std::size_t i = 0; i < clicks_.size(); ++i)
        if (!clickUsed_[i]) left.push_back(clicks_[i]);
    clicks_.clear();
    clickUsed_.clear();
    return left;
}

// The opt-in "gui.window" events: a window of this frame's repaint pass that the last one did not draw
// is shown, one the last drew and this one did not is hidden (a frame without a repaint draws none).
void Gui::traceWindows() {
    std::vector<std::pair<int, std::string>> now;
    if (repainted_) now = std::move(windowsBuilding_);
    windowsBuilding_.clear();
    if (engine_.trace().detail(kTraceGui)) {
        auto has = [](const auto& list, int id) {
            return std::ranges::find(list, id, &std::pair<int, std::string>::first) != list.end();
        };
        for (const auto& [id, title] : windowsShown_)
            if (!has(now, id))
                engine_.trace().emit("gui.window", {{"id", id}, {"title", title}, {"shown", false}});
        for (const auto& [id, title] : now)
            if (!has(windowsShown_, id))
                engine_.trace().emit("gui.window", {{"id", id}, {"title", title}, {"shown", true}});
    }
    windowsShown_ = std::move(now);
}

void Gui::measure() {
    // Without this a sync during the passes below would find a new frame and read the pointer
    // again, undoing the muting.
    if (frame_ != engine_.time().frameCount) beginFrame({});
    // The frame's state, put back afterwards: the passes below only lay out.
    const bool pressed = pointerPressed_, held = pointerHeld_, used = pressUsed_, repainted = repainted_;
    std::vector<std::string> clicks = std::move(clicks_);
    std::vector<bool> clickUsed = std::move(clickUsed_);
    DrawList building = std::move(building_);
    std::vector<Rect> hot = std::move(hotBuilding_);
    auto windows = std::move(windowsBuilding_);
    auto windowAreas = std::move(windowAreasBuilding_);
    const Engine::GuiPass seen = seenPass_;
    // With no press, no hold and no clicks, button returns false and windows stay put while the
    // GUI code runs for its layout alone.
    pointerPressed_ = pointerHeld_ = false;
    clicks_.clear();
    clickUsed_.clear();
    repainted_ = false;
    engine_.measureGui();
    laid_ = repainted_ ? std::move(laidBuilding_) : Laid{};
    laidBuilding_ = {};
    pointerPressed_ = pressed;
    pointerHeld_ = held;
    pressUsed_ = used;
    repainted_ = repainted;
    clicks_ = std::move(clicks);
    clickUsed_ = std::move(clickUsed);
    building_ = std::move(building);
    hotBuilding_ = std::move(hot);
    windowsBuilding_ = std::move(windows);
    windowAreasBuilding_ = std::move(windowAreas);
    seenPass_ = seen;
}

// Forgets the layout carried over from earlier passes. Left in place, old window areas would still
// turn presses away in takePress, and old row rectangles would place new controls.
void Gui::reset() {
    laid_ = {};
    windowAreasShown_.clear();
    drag_ = Drag{};
    groupRects_.clear();
    stack_.clear();
    origin_ = Vec2(0.f);
}

// Undoes matrix_ but not origin_. Dragging needs this, as the origin moves along with the window.
Vec2 Gui::pointerUnshifted() const {
    const Vec4 q = glm::inverse(matrix_) * Vec4(pointer_, 0.f, 1.f);
    return Vec2(q.x, q.y);
}

Vec2 Gui::pointerGui() const {
    return pointerUnshifted() - origin_;
}

// Transforms two opposite corners and sorts them, so a mirrored axis still gives a positive size.
// This holds for matrices that move and scale, not for ones that rotate.
Rect Gui::toScreen(const Rect& r) const {
    const Vec4 a = matrix_ * Vec4(r.x + origin_.x, r.y + origin_.y, 0.f, 1.f);
    const Vec4 b = matrix_ * Vec4(r.x + origin_.x + r.w, r.y + origin_.y + r.h, 0.f, 1.f);
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return Rect{x0, y0, std::max(a.x, b.x) - x0, std::max(a.y, b.y) - y0};
}

bool Gui::covers(Vec2 screenPos) const {
    for (const Rect& r : hotShown_)
        if (r.contains(screenPos)) return true;
    return false;
}

// pressUsed_ lasts for the whole frame, so a press works once even though the same control runs in
// more than one pass.
bool Gui::takePress(const Rect& r) {
    if (!pointerPressed_ || pressUsed_ || !r.contains(pointerGui())) return false;
    // A window is drawn over what is outside it: a press on a window the last frame drew is for its own
    // controls (the quit window's Cancel over a keypad's key).
    for (const auto& [id, area] : windowAreasShown_)
        if (id != windowId_ && area.contains(pointer_)) return false;
    pressUsed_ = true;
    return true;
}

// Matches a click by label, with or without its markup. A named click serves one button call, so
// two clicks on "OK" need two calls that ask for it.
bool Gui::takeClick(std::string_view label) {
    if (clicks_.empty()) return false;
    const std::string plain = plainText(label);
    for (std::size_t i = 0; i < clicks_.size(); ++i)
        if (!clickUsed_[i] && (clicks_[i] == plain || clicks_[i] == label)) {
            clickUsed_[i] = true;
            return true;
        }
    return false;
}

void Gui::emitRect(const Rect& r, Color c) {
    if (engine_.guiPass() != Engine::GuiPass::Repaint) return;
    DrawCommand d;
    d.rect = toScreen(r);
    d.color = tint(c, color_);
    building_.push_back(std::move(d));
}

// The returned index links a text to its control in laidBuilding_ and is -1 outside a repaint. It
// stays right because controls are only appended during the pass.
int Gui::laidControl(const Rect& r, bool button) {
    if (engine_.guiPass() != Engine::GuiPass::Repaint) return -1;
    laidBuilding_.controls.push_back(Laid::Control{toScreen(r), button});
    return static_cast<int>(laidBuilding_.controls.size()) - 1;
}

void Gui::emitText(const Rect& r, std::string_view text, TextAlign align, Color c, int control) {
    if (engine_.guiPass() != Engine::GuiPass::Repaint || text.empty()) return;
    DrawCommand d;
    d.kind = DrawCommand::Kind::Text;
    d.rect = toScreen(r);
    d.color = tint(c, color_);
    d.align = align;
    d.runs = runsOf(text);
    // Where the renderer puts its lines: wrapped to the rectangle and placed in it by the alignment.
    const TextBlock b = wrapText(d.runs, d.rect.w);
    if (b.lines > 0) {
        Laid::Text t;
        t.box = alignIn(d.rect, b.width, b.height, align);
        for (const TextRun& run : d.runs) t.px = std::max(t.px, run.size);
        t.button = control;
        t.window = windowControl_;
        t.words = plainText(text);
        laidBuilding_.texts.push_back(std::move(t));
    }
    building_.push_back(std::move(d));
}

// Runs get sizes in screen pixels, from the matrix's vertical scale and textScale_. With a skin
// size of 26, a scale of 0.5 and a least size of 18, the text is drawn at 18 instead of 13; a skin
// size of 14 stays 14 instead of 7.
std::vector<TextRun> Gui::runsOf(std::string_view text) const {
    const float sy = std::abs(matrix_[1][1]);
    std::vector<TextRun> runs = parseRichText(text, kFontSize, sy * textScale_);
    if (textScale_ < 1.f) {
        // Smaller, but not below the readable size (nor below the skin's own where that is smaller).
        const std::vector<TextRun> skin = parseRichText(text, kFontSize, sy);
        const float least = mm(kMinTextMm);
        for (std::size_t i = 0; i < runs.size() && i < skin.size(); ++i)
            runs[i].size = std::max(runs[i].size, std::min(skin[i].size, least));
    }
    return runs;
}

float Gui::labelWidth(std::string_view label) const {
    const float sx = std::max(std::abs(matrix_[0][0]), 1e-6f);
    return wrapText(runsOf(label), 0).width / sx + 2 * kPadding;
}

Rect Gui::fitLabel(Rect r, std::string_view label) const {
    if (label.empty()) return r;
    // Measured in screen pixels, as emitText draws it: the text's size follows the matrix's vertical
    // scale, the rectangle's width its horizontal one.
    const float sx = std::max(std::abs(matrix_[0][0]), 1e-6f), sy = std::max(std::abs(matrix_[1][1]), 1e-6f);
    const TextBlock b = wrapText(runsOf(label), 0);
    if (b.lines == 0) return r;
    const float needW = (b.width + 2 * kPadding * sx) / sx, needH = b.height / sy;
    // Grows to both sides equally: a width of 100 that needs 140 moves x left by 20.
    if (r.w < needW) {
        r.x -= (needW - r.w) * 0.5f;
        r.w = needW;
    }
    if (r.h < needH) {
        r.y -= (needH - r.h) * 0.5f;
        r.h = needH;
    }
    return r;
}

bool Gui::button(Rect asked, std::string_view label) {
    sync();
    if (engine_.guiPass() == Engine::GuiPass::None) return false;
    // Drawn, laid out and pressed where it is drawn: grown about its middle where its label would not fit.
    const Rect r = fitLabel(asked, label);
    const bool clicked = takePress(r) || takeClick(label);
    const bool active = pointerHeld_ && r.contains(pointerGui());
    if (engine_.guiPass() == Engine::GuiPass::Repaint) hotBuilding_.push_back(toScreen(r));
    const int control = laidControl(r, true);
    emitRect(r, active ? kButtonActive : kButton);
    emitText(r, label, TextAlign::MiddleCenter, kTextColor, control);
    if (clicked && engine_.trace().enabled())
        engine_.trace().emit("gui.button", {{"label", plainText(label)}});
    return clicked;
}

void Gui::label(Rect r, std::string_view text) {
    sync();
    emitText(r, text, TextAlign::UpperLeft, kTextColor);
}

void Gui::box(Rect r, std::string_view text) {
    sync();
    emitRect(r, kBox);
    emitText(r, text, TextAlign::UpperCenter, kTextColor);
}

// Returns the rectangle after dragging, and the caller has to pass that one in next time or the
// window falls back to its old place.
Rect Gui::window(int id, Rect r, const WindowFn& fn, std::string_view title) {
    sync();
    if (engine_.guiPass() == Engine::GuiPass::None) return r;
    Rect out = r;
    // Storing the new position at once makes a second pass in the same frame move by zero. A
    // pointer going from (100, 50) to (110, 55) shifts the window by 10 and 5.
    if (drag_.id == id && pointerHeld_) {
        const Vec2 p = pointerUnshifted();
        out.x += p.x - drag_.last.x;
        out.y += p.y - drag_.last.y;
        drag_.last = p;
    }
    if (engine_.guiPass() == Engine::GuiPass::Repaint) {
        hotBuilding_.push_back(toScreen(out));
        windowAreasBuilding_.emplace_back(id, toScreen(out));
        if (std::ranges::find(windowsBuilding_, id, &std::pair<int, std::string>::first) ==
            windowsBuilding_.end())
            windowsBuilding_.emplace_back(id, plainText(title));
    }
    const int control = laidControl(out, false);
    emitRect(out, kWindow);

    const Vec2 savedOrigin = origin_;
    const int savedId = windowId_, savedControl = windowControl_;
    const Rect savedRect = windowRect_;
    const std::size_t depth = stack_.size();
    Container c;
    const float titleHeight = kTitleHeight * std::max(textScale_, 1.f);
    c.rect = Rect{kPadding, titleHeight, out.w - 2 * kPadding, out.h - titleHeight};
    c.cursor = titleHeight;
    c.savedOrigin = origin_;
    stack_.push_back(c);
    origin_ += Vec2(out.x, out.y);
    windowId_ = id;
    windowControl_ = control;
    windowRect_ = out;
    auto restore = [&] {
        // Drops rows and areas the content left open; min is there because unbalanced end calls
        // may have popped more than the content pushed.
        stack_.resize(std::min(stack_.size(), depth));
        origin_ = savedOrigin;
        windowId_ = savedId;
        windowControl_ = savedControl;
        windowRect_ = savedRect;
    };
    // The title, on its window (the origin is the window's now).
    emitText(Rect{0, 0, out.w, titleHeight}, title, TextAlign::UpperCenter, kTextColor);
    try {
        if (fn) fn(id);
    } catch (...) {
        // An exception must not leave the origin and id of this window in force for later
        // controls.
        restore();
        throw;
    }
    restore();
    return out;
}

void Gui::dragWindow() {
    dragWindow(Rect{0, 0, windowRect_.w, windowRect_.h});
}

void Gui::dragWindow(Rect area) {
    sync();
    if (engine_.guiPass() == Engine::GuiPass::None) return;
    if (windowId_ < 0) {
        log::errorOnce("gui.dragWindow", "GUI: dragWindow called outside a window's content");
        return;
    }
    // A drag starts only with a press that no control took, so buttons inside the drag area have
    // to be issued before this call.
    if (!takePress(area)) return;
    drag_.id = windowId_;
    drag_.last = pointerUnshifted();
}

// The reference points into stack_ and is valid only until the next push or pop.
Gui::Container& Gui::top() {
    if (stack_.empty()) {
        Container root;
        const float sx = std::abs(matrix_[0][0]) > 0 ? std::abs(matrix_[0][0]) : 1.f;
        const float sy = std::abs(matrix_[1][1]) > 0 ? std::abs(matrix_[1][1]) : 1.f;
        root.rect = Rect{0, 0, float(screenWidth()) / sx, float(screenHeight()) / sy};
        root.savedOrigin = origin_;
        stack_.push_back(root);
    }
    return stack_.back();
}

// A column hands out rectangles downwards at once and ignores autoWidth. A row only collects the
// item and returns the rectangle that endHorizontal stored for the same row and position in an
// earlier pass; until there is one, the size is zero.
Rect Gui::nextLayoutRect(float width, float autoWidth, float height, bool flexible) {
    Container& c = top();
    if (c.horizontal) {
        const std::size_t idx = c.items.size();
        c.items.push_back(Item{flexible, width > 0 ? width : autoWidth, height});
        if (c.seq >= 0 && std::size_t(c.seq) < groupRects_.size() && idx < groupRects_[c.seq].size())
            return groupRects_[c.seq][idx];
        return Rect{c.rect.x, c.rect.y, 0, 0};
    }
    if (flexible && height <= 0) return Rect{c.rect.x, c.cursor, c.rect.w, 0};
    const Rect r{c.rect.x, c.cursor, width > 0 ? width : c.rect.w, height};
    c.cursor += height + kSpacing;
    return r;
}

void Gui::beginArea(Rect r) {
    sync();
    Container c;
    c.area = true;
    c.rect = Rect{0, 0, r.w, r.h};
    c.savedOrigin = origin_;
    stack_.push_back(c);
    origin_ += Vec2(r.x, r.y);
}

void Gui::endArea() {
    sync();
    while (!stack_.empty()) {
        Container c = std::move(stack_.back());
        stack_.pop_back();
        if (c.area) {
            origin_ = c.savedOrigin;
            return;
        }
    }
    log::errorOnce("gui.endArea", "GUI: endArea without beginArea");
}

void Gui::beginHorizontal() {
    sync();
    Container& parent = top();
    Rect row;
    // A row within a row shares the free width like flexible space; in a column the row takes the
    // full width and the cursor moves on at once.
    if (parent.horizontal) {
        row = nextLayoutRect(0, 0, rowHeight(), true);
    } else {
        row = Rect{parent.rect.x, parent.cursor, parent.rect.w, rowHeight()};
        parent.cursor += rowHeight() + kSpacing;
    }
    Container c;
    c.horizontal = true;
    c.rect = row;
    c.seq = groupSeq_++;
    c.savedOrigin = origin_;
    stack_.push_back(c);
}

void Gui::endHorizontal() {
    sync();
    if (stack_.empty() || !stack_.back().horizontal) {
        log::errorOnce("gui.endHorizontal", "GUI: endHorizontal without beginHorizontal");
        return;
    }
    Container c = std::move(stack_.back());
    stack_.pop_back();
    // What the fixed widths and gaps leave is split among the flexible items. In a row 300 wide,
    // items of 100 and 60 leave a single flexible one 140 less two spacings; where nothing is left
    // it gets 0.
    float fixed = 0;
    int flexible = 0;
    for (const Item& it : c.items) {
        if (it.flexible)
            ++flexible;
        else
            fixed += it.width;
    }
    if (!c.items.empty()) fixed += kSpacing * float(c.items.size() - 1);
    const float share = flexible ? std::max(0.f, c.rect.w - fixed) / float(flexible) : 0.f;
    std::vector<Rect> rects;
    float x = c.rect.x;
    for (const Item& it : c.items) {
        const float w = it.flexible ? share : it.width;
        rects.push_back(Rect{x, c.rect.y, w, it.height > 0 ? it.height : c.rect.h});
        x += w + kSpacing;
    }
    // An inner row ends before the outer one but has the higher number, so the list may have to
    // grow by more than one.
    if (groupRects_.size() <= std::size_t(c.seq)) groupRects_.resize(std::size_t(c.seq) + 1);
    groupRects_[c.seq] = std::move(rects);
}

void Gui::flexibleSpace() {
    sync();
    nextLayoutRect(0, 0, 0, true);
}

// In a row the pixels count as width, in a column as height, and the usual spacing between items
// comes on top.
void Gui::space(float pixels) {
    sync();
    nextLayoutRect(pixels, pixels, top().horizontal ? rowHeight() : pixels, false);
}

bool Gui::layoutButton(std::string_view label, float width) {
    // Needed ahead of button's own sync, because labelWidth and nextLayoutRect already read the
    // matrix and the container stack.
    sync();
    return button(nextLayoutRect(width, labelWidth(label), rowHeight(), false), label);
}

void Gui::layoutLabel(std::string_view text, float width) {
    sync();
    label(nextLayoutRect(width, labelWidth(text), rowHeight(), false), text);
}

}  // namespace engine::ui

namespace engine {

// Reads a rectangle as x, y, width and height through Vec4, whose z and w carry the size. dst is
// left alone on failure.
bool FieldTraits<ui::Rect>::set(ui::Rect& dst, const Value& v, std::string* err) {
    Vec4 r;
    if (!FieldTraits<Vec4>::set(r, v, err)) return false;
    dst = {r.x, r.y, r.z, r.w};
    return true;
}

Value FieldTraits<ui::Rect>::get(const ui::Rect& src) {
    return FieldTraits<Vec4>::get(Vec4(src.x, src.y, src.w, src.h));
}

}  // namespace engine
