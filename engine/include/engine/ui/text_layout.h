#pragma once
// How the UI places texts on a real screen: the font's measure (so headless runs lay texts out as the
// window draws them), word wrap, the physical sizes that keep texts readable and controls touchable, and
// the arrangement that keeps every text inside the safe area, clear of the controls and of the other
// texts (captions shown at once stack instead of overlapping).

#include <string_view>
#include <vector>

#include "engine/ui/draw_list.h"

namespace engine::ui {

/// The screen texts and controls are laid out on: its size, the part the system leaves to the game
/// (pixels from the top-left corner) and its density.
struct ScreenMetrics {
    /// The whole screen, pixels.
    float w = 1280, h = 720;
    /// The safe area, pixels; texts and controls stay inside it.
    Rect safe{0, 0, 1280, 720};
    /// Dots per inch (160 where the display says nothing).
    float dpi = 160;
    /// Pixels of `mm` millimetres on this screen.
    float mm(float millimetres) const { return millimetres * dpi / 25.4f; }
};

/// The smallest text size (the font's em) any UI text is drawn at: about 14 Android sp, readable at
/// arm's length on every phone.
inline constexpr float kMinTextMm = 2.2f;
/// Controls are at least this wide and tall...
inline constexpr float kMinControlMm = 9.f;
/// ... and at least this far apart (edge to edge).
inline constexpr float kControlGapMm = 2.f;

/// Width in pixels of `text` (UTF-8, one line) at a font size of `px` pixels, by the advances of the
/// UI's font (DejaVu Sans); characters outside ASCII count as wide ones.
float textWidth(std::string_view text, float px);
/// The distance from one line's top to the next at a font size of `px` pixels.
float lineHeight(float px);

/// One word of a text's runs: its letters, its run's font size in pixels, and what comes before it.
struct TextWord {
    std::string text;
    float size;
    bool lineBreak;  // a "\n" before this word
    bool space;      // a space (or tab) before this word
};
/// The words of `runs` in order: "\n" kept as breaks (two in a row give an empty word, an empty line),
/// spaces and tabs folded into the next word's `space`, "\r" dropped. The layout and the window's text
/// renderer break lines from the same words.
std::vector<TextWord> splitWords(const std::vector<TextRun>& runs);

/// Runs broken into lines: a "\n" at the start of a run's text wherever a line begins.
struct TextBlock {
    /// The runs with their line breaks.
    std::vector<TextRun> runs;
    /// The widest line and the lines' total height, pixels.
    float width = 0, height = 0;
    /// Number of lines (0 for no text).
    int lines = 0;
};
/// Breaks `runs` at spaces into lines no wider than `maxWidth` (<= 0: only at the text's own "\n"); a
/// word wider than the limit keeps a line of its own.
TextBlock wrapText(const std::vector<TextRun>& runs, float maxWidth);

/// Where a block `w` wide and `h` tall sits in `frame` by `align` (the renderer places a text's lines so).
Rect alignIn(const Rect& frame, float w, float h, TextAlign align);

/// One text to place: where its rectangle put it and what it says, in screen pixels.
struct TextPlacement {
    /// The rectangle its layout gave it.
    Rect frame;
    /// The runs, sizes in pixels (already at least the readable minimum).
    std::vector<TextRun> runs;
    /// Placement of the block in `frame`.
    TextAlign align = TextAlign::UpperLeft;
    /// A control's own label: stays in its control and is not moved.
    bool label = false;
    /// Controls this text belongs to (its own button or slider) and may touch: indices into `controls`.
    std::vector<int> own;

    /// Out: the lines as drawn and the block's rectangle.
    TextBlock block;
    Rect box;
    /// Out: the box with its plate's margin (what must stay on screen and clear of the rest).
    Rect outer;
};

/// The margin of a text's backing plate around its block at a font size of `px`.
Vec2 plateMargin(float px);

/// Wraps and places `texts` in order: each inside the safe area, narrowed to the free band between the
/// `controls` or moved above or below them, then moved away from the texts placed before it (towards the
/// screen's middle: a lower caption stacks upwards, an upper one downwards).
void arrangeTexts(std::vector<TextPlacement>& texts, const std::vector<Rect>& controls,
                  const ScreenMetrics& screen);

/// Whether `a` and `b` share more than a pixel each way.
bool overlaps(const Rect& a, const Rect& b);

}  // namespace engine::ui
