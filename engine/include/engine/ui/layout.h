#pragma once
// Placement of UI objects. A Canvas maps its reference resolution onto the screen; a RectTransform
// places an object inside its parent's rectangle. Canvas space has y up: anchors and pivot are
// fractions of the parent rectangle with (0, 0) at its bottom-left corner and (1, 1) at its top-right.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/draw_list.h"

namespace engine {
class Describe;
}

namespace engine::ui {

/// A rectangle in canvas space: bottom-left corner and size, y up.
struct CanvasRect {
    Vec2 min{0};
    Vec2 size{0};
    friend bool operator==(const CanvasRect&, const CanvasRect&) = default;
};

/// Layout data of an object under a Canvas. The rectangle's size is (anchorMax - anchorMin) × the parent
/// size + sizeDelta, so with equal anchors sizeDelta is the size and with anchors 0..1 it is the margin.
/// The pivot sits at the anchor point (between the anchors, by the pivot) plus anchoredPosition.
/// An object under a canvas without a RectTransform fills its parent.
class RectTransform final : public Component {
public:
    Vec2 anchorMin{0.5f};
    Vec2 anchorMax{0.5f};
    Vec2 pivot{0.5f};
    Vec2 anchoredPosition{0.f};
    Vec2 sizeDelta{100.f};

    static void describe(Describe& d);
};

/// The rectangle of a child placed inside `parent` by the values of a RectTransform.
CanvasRect layoutChild(const CanvasRect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                       Vec2 anchoredPosition, Vec2 sizeDelta);
inline CanvasRect layoutChild(const CanvasRect& parent, const RectTransform& rt) {
    return layoutChild(parent, rt.anchorMin, rt.anchorMax, rt.pivot, rt.anchoredPosition, rt.sizeDelta);
}

/// Scale of a canvas that matches `reference` to `screen`: the width ratio and the height ratio blended
/// in log space by `match` (0 = follow the width, 1 = follow the height).
float canvasScale(Vec2 screen, Vec2 reference, float match);

/// A root of retained UI. It draws its object's children over the screen, scaled from the reference
/// resolution (or by scaleFactor when scaleWithScreenSize is off). Canvases draw by sortingOrder, then in
/// the order they woke; a canvas under another canvas is part of that one.
class Canvas final : public Component {
public:
    Vec2 referenceResolution{1920.f, 1080.f};
    float matchWidthOrHeight = 0.5f;
    bool scaleWithScreenSize = true;
    float scaleFactor = 1.f;
    int sortingOrder = 0;

    /// Canvas units to screen pixels for a screen of w × h pixels.
    float scaleFor(int w, int h) const;

    void awake() override;
    void onDestroy() override;
    static void describe(Describe& d);
};

}  // namespace engine::ui
