#pragma once
// What the UI and the GUI hand to the renderer: rectangles and texts in screen pixels (top-left origin,
// y down), back to front, with their final colours.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine::ui {

/// A rectangle: the top-left corner, width and height (screen or GUI pixels, y down).
struct Rect {
    /// Pixels; a rectangle with w or h <= 0 contains nothing.
    float x = 0, y = 0, w = 0, h = 0;
    /// Inclusive of the left and top edges, exclusive of the right and bottom ones.
    bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

/// Where a text sits in its rectangle.
enum class TextAlign : std::uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
/// "UpperLeft", "MiddleCenter"... as scene files write them; std::nullopt for an unknown name.
std::optional<TextAlign> alignFromName(std::string_view name);
/// The scene-file name of `a` (the inverse of alignFromName).
std::string_view alignName(TextAlign a);

/// A piece of text drawn at one size (pixels).
struct TextRun {
    /// The run's characters (UTF-8), tags already removed.
    std::string text;
    /// Font size in pixels; default 14.
    float size = 14;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

struct DrawCommand {
    enum class Kind : std::uint8_t { Rect, Text };
    /// Rect (flat or image-filled) or Text; default Rect.
    Kind kind = Kind::Rect;
    /// Where it draws, in screen pixels.
    Rect rect;
    /// The fill (Rect) or text colour, alpha included.
    Color color;
    /// Rect: the image to stretch over the rectangle ("" = flat colour).
    std::string sprite;
    /// Text: the runs of the string, sizes already scaled to the screen.
    std::vector<TextRun> runs;
    /// Text: placement of the runs in `rect`.
    TextAlign align = TextAlign::UpperLeft;
};
using DrawList = std::vector<DrawCommand>;

}  // namespace engine::ui
