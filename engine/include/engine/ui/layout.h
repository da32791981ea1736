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
    /// Bottom-left corner, canvas units.
    Vec2 min{0};
    /// Width and height, canvas units (may be negative when the margins overlap).
    Vec2 size{0};
    friend bool operator==(const CanvasRect&, const CanvasRect&) = default;
};

/// Layout data of an object under a Canvas. The rectangle's size is (anchorMax - anchorMin) × the parent
/// size + sizeDelta, so with equal anchors sizeDelta is the size and with anchors 0..1 it is the margin.
/// The pivot sits at the anchor point (between the anchors, by the pivot) plus anchoredPosition.
/// An object under a canvas without a RectTransform fills its parent.
class RectTransform final : public Component {
public:
    /// Bottom-left anchor, a fraction of the parent rectangle; default (0.5, 0.5).
    Vec2 anchorMin{0.5f};
    /// Top-right anchor, a fraction of the parent rectangle; default (0.5, 0.5).
    Vec2 anchorMax{0.5f};
    /// The point of this rectangle placed at the anchor point, a fraction of its size; default centre.
    Vec2 pivot{0.5f};
    /// Offset of the pivot from the anchor point, canvas units.
    Vec2 anchoredPosition{0.f};
    /// Canvas units added to the anchors' span; default 100 × 100.
    Vec2 sizeDelta{100.f};

    /// Registers the scene fields.
    static void describe(Describe& d);
};

/// The rectangle of a child placed inside `parent` by the values of a RectTransform.
CanvasRect layoutChild(const CanvasRect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                       Vec2 anchoredPosition, Vec2 sizeDelta);
/// layoutChild with the values of `rt`.
inline CanvasRect layoutChild(const CanvasRect& parent, const RectTransform& rt) {
    return layoutChild(parent, rt.anchorMin, rt.anchorMax, rt.pivot, rt.anchoredPosition, rt.sizeDelta);
}

/// Scale of a canvas that matches `reference` to `screen`: the width ratio and the height ratio blended
/// in log space by `match` (0 = follow the width, 1 = follow the height).
float canvasScale(Vec2 screen, Vec2 reference, float match);
/// Scale of a canvas that matches the short side of `reference` to the short side of `screen`.
float canvasScaleShortSide(Vec2 screen, Vec2 reference);

/// A root of retained UI. It draws its object's children over the screen, scaled from the reference
/// resolution (or by scaleFactor when scaleWithScreenSize is off). Canvases draw by sortingOrder, then in
/// the order they woke; a canvas under another canvas is part of that one.
class Canvas final : public Component {
public:
    /// The screen size, in pixels, the layout was made for; default 1920 × 1080.
    Vec2 referenceResolution{1920.f, 1080.f};
    /// 0 = scale by the width ratio, 1 = by the height ratio, clamped to 0..1; default 0.5. Used only
    /// with matchShortSide off.
    float matchWidthOrHeight = 0.5f;
    /// Scales by the screen's short side against the reference's (so a wide phone and a 4:3 tablet keep
    /// the same text size and the whole reference height); default on.
    bool matchShortSide = true;
    /// Off: use scaleFactor instead of the reference resolution.
    bool scaleWithScreenSize = true;
    /// Pixels per canvas unit when scaleWithScreenSize is off; 1 when not above 0.
    float scaleFactor = 1.f;
    /// Canvases with a higher order draw on top (and take pointers first).
    int sortingOrder = 0;

    /// Canvas units to screen pixels for a screen of w × h pixels.
    float scaleFor(int w, int h) const;

    /// Adds the canvas to the UI.
    void awake() override;
    /// Removes the canvas from the UI.
    void onDestroy() override;
    /// Registers the scene fields.
    static void describe(Describe& d);
};

}  // namespace engine::ui
