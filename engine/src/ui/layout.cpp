/*
 * Works out where anchored rectangles land inside their parent and how many screen pixels one
 * canvas unit takes. The layout and scale functions are pure arithmetic on their arguments, and a
 * Canvas picks among the scale functions from its own fields. A Canvas enters the Ui service on
 * awake and leaves it on destroy; both steps are skipped when that service is absent.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/ui/ui.h"

namespace engine::ui {

void RectTransform::describe(Describe& d) {
    d.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta);
}

CanvasRect layoutChild(const CanvasRect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                       Vec2 anchoredPosition, Vec2 sizeDelta) {
    const Vec2 aMin = parent.min + anchorMin * parent.size;
    const Vec2 aMax = parent.min + anchorMax * parent.size;
    CanvasRect r;
    // sizeDelta adds to the anchor span: with anchors 0 and 1 across a 200 wide parent, -20 gives
    // 180; with equal anchors it is the whole size.
    r.size = (aMax - aMin) + sizeDelta;
    const Vec2 pivotAt = aMin + (aMax - aMin) * pivot + anchoredPosition;
    r.min = pivotAt - pivot * r.size;
    return r;
}

float canvasScale(Vec2 screen, Vec2 reference, float match) {
    // Written as !(x > 0) so that NaN is refused too, before the divisions and logarithms.
    if (!(reference.x > 0) || !(reference.y > 0) || !(screen.x > 0) || !(screen.y > 0)) return 1.f;
    const float m = std::clamp(match, 0.f, 1.f);
    // Blending logarithms lets opposite ratios cancel: double width and half height at match 0.5
    // give 1 and -1, so scale 1, where a plain average gives 1.25.
    const float logW = std::log2(screen.x / reference.x);
    const float logH = std::log2(screen.y / reference.y);
    return std::exp2(logW + (logH - logW) * m);
}

float canvasScaleShortSide(Vec2 screen, Vec2 reference) {
    const float ref = std::min(reference.x, reference.y), scr = std::min(screen.x, screen.y);
    if (!(ref > 0) || !(scr > 0)) return 1.f;
    return scr / ref;
}

float Canvas::scaleFor(int w, int h) const {
    if (!scaleWithScreenSize) return scaleFactor > 0 ? scaleFactor : 1.f;
    if (matchShortSide) return canvasScaleShortSide(Vec2(float(w), float(h)), referenceResolution);
    return canvasScale(Vec2(float(w), float(h)), referenceResolution, matchWidthOrHeight);
}

void Canvas::awake() {
    if (Ui* ui = engine().service<Ui>()) ui->addCanvas(this);
}

void Canvas::onDestroy() {
    if (Ui* ui = engine().service<Ui>()) ui->removeCanvas(this);
}

void Canvas::describe(Describe& d) {
    d.field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("matchShortSide", &Canvas::matchShortSide)
        .field("scaleWithScreenSize", &Canvas::scaleWithScreenSize)
        .field("scaleFactor", &Canvas::scaleFactor)
        .field("sortingOrder", &Canvas::sortingOrder);
}

}  // namespace engine::ui
