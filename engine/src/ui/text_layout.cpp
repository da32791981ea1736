#include "engine/ui/text_layout.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace engine::ui {
namespace {

// DejaVu Sans advances of ' '..'~' in thousandths of the em (the font the window draws with).
constexpr short kAdvance[95] = {
    318, 401, 460, 838, 636, 950, 780, 275, 390, 390, 500, 838, 318, 361,  318, 337, 636, 636, 636,
    636, 636, 636, 636, 636, 636, 636, 337, 337, 838, 838, 838, 531, 1000, 684, 686, 698, 770, 632,
    575, 775, 752, 295, 295, 656, 557, 863, 748, 787, 603, 787, 695, 635,  611, 732, 684, 989, 685,
    611, 685, 390, 337, 390, 838, 500, 500, 613, 635, 550, 635, 615, 352,  635, 634, 278, 278, 579,
    278, 974, 634, 612, 635, 635, 411, 521, 392, 634, 592, 818, 592, 592,  525, 636, 337, 636, 838};
// DejaVu Sans: line skip 1165, ascent 929, descent 235 per 1000.
constexpr float kLineSkip = 1.165f;
// The window's font may measure a line a little wider (kerning, hinting): boxes leave this much room.
constexpr float kSlack = 1.04f;

// Wraps `runs` to `maxWidth` (`oneLine`: does not wrap first); a word (a line) still wider than that
// makes the whole text smaller until it fits, but never below `minPx`.
TextBlock wrapToFit(const std::vector<TextRun>& runs, float maxWidth, float minPx, bool oneLine = false) {
    TextBlock b = wrapText(runs, oneLine ? 0.f : maxWidth);
    if (maxWidth <= 0 || b.width <= maxWidth) return b;
    float px = 0;
    for (const TextRun& r : runs) px = std::max(px, r.size);
    if (px <= minPx) return b;
    const float k = std::max(maxWidth / b.width, minPx / px);
    std::vector<TextRun> smaller = runs;
    for (TextRun& r : smaller) r.size *= k;
    return wrapText(smaller, maxWidth);
}

Rect padded(const Rect& r, Vec2 m) {
    return Rect{r.x - m.x, r.y - m.y, r.w + 2 * m.x, r.h + 2 * m.y};
}

float largestPx(const std::vector<TextRun>& runs) {
    float px = 0;
    for (const TextRun& r : runs) px = std::max(px, r.size);
    return px;
}

}  // namespace

std::vector<TextWord> splitWords(const std::vector<TextRun>& runs) {
    std::vector<TextWord> words;
    bool pendingBreak = false, pendingSpace = false;
    for (const TextRun& run : runs) {
        std::string cur;
        auto flush = [&] {
            if (cur.empty()) return;
            words.push_back({cur, run.size, pendingBreak, pendingSpace});
            pendingBreak = pendingSpace = false;
            cur.clear();
        };
        for (char ch : run.text) {
            if (ch == '\n') {
                flush();
                if (pendingBreak) words.push_back({"", run.size, true, false});
                pendingBreak = true;
                pendingSpace = false;
            } else if (ch == ' ' || ch == '\t') {
                flush();
                pendingSpace = true;
            } else if (ch != '\r') {
                cur += ch;
            }
        }
        flush();
    }
    return words;
}

float textWidth(std::string_view text, float px) {
    float w = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            w += c >= 32 && c < 127 ? float(kAdvance[c - 32]) : 0.f;
            ++i;
            continue;
        }
        // A multi-byte character: CJK and wider scripts take the whole em, the rest about a capital's.
        const int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        w += c >= 0xE3 ? 1000.f : 800.f;
        i += static_cast<std::size_t>(len);
    }
    return w * px / 1000.f;
}

float lineHeight(float px) {
    return std::ceil(px * kLineSkip);
}

TextBlock wrapText(const std::vector<TextRun>& runs, float maxWidth) {
    TextBlock b;
    const std::vector<TextWord> words = splitWords(runs);
    if (words.empty()) return b;
    struct Line {
        float w = 0, px = 0;
    };
    std::vector<Line> lines(1);
    auto append = [&](const std::string& text, float px) {
        if (!b.runs.empty() && b.runs.back().size == px)
            b.runs.back().text += text;
        else
            b.runs.push_back(TextRun{text, px});
    };
    for (const TextWord& wd : words) {
        bool newLine = wd.lineBreak;
        Line* l = &lines.back();
        const bool first = l->px == 0 && !newLine;
        const float space = wd.space && !first ? textWidth(" ", wd.size) : 0.f;
        const float ww = textWidth(wd.text, wd.size);
        if (!newLine && !first && maxWidth > 0 && std::ceil((l->w + space + ww) * kSlack) + 2 > maxWidth)
            newLine = true;
        if (newLine) {
            lines.emplace_back();
            l = &lines.back();
            append("\n" + wd.text, wd.size);
            l->w = ww;
        } else {
            append((space > 0 ? " " : "") + wd.text, wd.size);
            l->w += space + ww;
        }
        l->px = std::max(l->px, wd.size);
    }
    for (const Line& l : lines) {
        b.width = std::max(b.width, l.w);
        b.height += lineHeight(l.px > 0 ? l.px : words.front().size);
    }
    b.width = std::ceil(b.width * kSlack) + 2;
    b.lines = static_cast<int>(lines.size());
    return b;
}

Rect alignIn(const Rect& f, float w, float h, TextAlign align) {
    const int a = static_cast<int>(align), col = a % 3, row = a / 3;
    const float x = col == 0 ? f.x : col == 1 ? f.x + (f.w - w) * 0.5f : f.x + f.w - w;
    const float y = row == 0 ? f.y : row == 1 ? f.y + (f.h - h) * 0.5f : f.y + f.h - h;
    return Rect{x, y, w, h};
}

Vec2 plateMargin(float px) {
    return Vec2(std::ceil(px * 0.45f), std::ceil(px * 0.15f));
}

bool overlaps(const Rect& a, const Rect& b) {
    const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > 1 && h > 1;
}

namespace {

// One text being placed: the band it may use across and, once moved, the top of its plate.
struct Placing {
    TextPlacement& t;
    const ScreenMetrics& s;
    Vec2 margin;
    float lo, hi;              // the band across, screen pixels (plate included)
    std::optional<float> top;  // the plate's top once moved up or down

    void compute() {
        const Rect& f = t.frame;
        const float bandW = hi - lo - 2 * margin.x;
        const float maxW = f.w > 0 ? std::min(f.w, bandW) : bandW;
        t.block = wrapToFit(t.runs, maxW, s.mm(kMinTextMm));
        const float bw = t.block.width, bh = t.block.height;
        const Rect at = alignIn(f, bw, bh, t.align);
        float x = at.x, y = at.y;
        if (top) y = *top + margin.y;
        // Inside the band, then inside the safe area (a block too big for it keeps its top-left in).
        x = std::clamp(x, lo + margin.x, std::max(lo + margin.x, hi - margin.x - bw));
        y = std::max(s.safe.y + margin.y, std::min(y, s.safe.y + s.safe.h - margin.y - bh));
        t.box = Rect{x, y, bw, bh};
        t.outer = padded(t.box, margin);
    }
};

// The widest stretch across the safe area free of `controls` in the rows of `r`, preferring the one
// that holds r's middle.
std::pair<float, float> freeBand(const Rect& r, const std::vector<Rect>& controls,
                                 const std::vector<int>& own, const ScreenMetrics& s) {
    std::vector<std::pair<float, float>> blocked;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const Rect& c = controls[i];
        if (std::find(own.begin(), own.end(), int(i)) != own.end()) continue;
        if (std::min(r.y + r.h, c.y + c.h) - std::max(r.y, c.y) > 1) blocked.emplace_back(c.x, c.x + c.w);
    }
    std::sort(blocked.begin(), blocked.end());
    std::vector<std::pair<float, float>> free;
    float at = s.safe.x;
    for (auto [a, b] : blocked) {
        if (a > at) free.emplace_back(at, a);
        at = std::max(at, b);
    }
    if (at < s.safe.x + s.safe.w) free.emplace_back(at, s.safe.x + s.safe.w);
    const float mid = r.x + r.w * 0.5f;
    std::pair<float, float> best{0, 0};
    for (auto f : free) {
        if (f.first <= mid && mid <= f.second) return f;
        if (f.second - f.first > best.second - best.first) best = f;
    }
    return best;
}

}  // namespace

void arrangeTexts(std::vector<TextPlacement>& texts, const std::vector<Rect>& shownControls,
                  const ScreenMetrics& screen) {
    std::vector<const TextPlacement*> placed;
    const float gap = std::max(2.f, screen.mm(1.f));
    // Texts keep a millimetre from the controls, so a plate never touches a button.
    std::vector<Rect> controls;
    controls.reserve(shownControls.size());
    for (const Rect& c : shownControls) controls.push_back(padded(c, Vec2(gap)));
    const float middle = screen.safe.y + screen.safe.h * 0.5f;
    for (TextPlacement& t : texts) {
        const float px = largestPx(t.runs);
        if (t.label) {
            // A control's label keeps its control's rectangle (the control is kept on screen itself).
            // On one line where it can be: made smaller (to the readable minimum) before it wraps.
            t.block = wrapToFit(t.runs, t.frame.w, screen.mm(kMinTextMm), true);
            t.box = alignIn(t.frame, t.block.width, t.block.height, t.align);
            t.outer = t.box;
            continue;
        }
        Placing p{t, screen, plateMargin(px), screen.safe.x, screen.safe.x + screen.safe.w, std::nullopt};
        // A text narrower than this does not squeeze between controls: it moves past them instead.
        float minBand = std::min(px * 12.f, screen.safe.w * 0.5f);
        // Moves the text until it is clear (true), first past what it meets towards the screen's middle
        // or, with `edgewards`, towards the nearer edge.
        const auto settle = [&](bool edgewards) {
            p.lo = screen.safe.x;
            p.hi = screen.safe.x + screen.safe.w;
            p.top.reset();
            p.compute();
            for (int round = 0; round < 16; ++round) {
                const Rect* hitControl = nullptr;
                for (std::size_t i = 0; i < controls.size() && !hitControl; ++i)
                    if (std::find(t.own.begin(), t.own.end(), int(i)) == t.own.end() &&
                        overlaps(t.outer, controls[i]))
                        hitControl = &controls[i];
                const Rect* hitText = nullptr;
                if (!hitControl)
                    for (const TextPlacement* o : placed)
                        if (overlaps(t.outer, o->outer)) {
                            hitText = &o->outer;
                            break;
                        }
                if (!hitControl && !hitText) return true;
                if (hitControl) {
                    const auto band = freeBand(t.outer, controls, t.own, screen);
                    if (band.second - band.first >= minBand && (band.first != p.lo || band.second != p.hi)) {
                        p.lo = band.first;
                        p.hi = band.second;
                        p.compute();
                        continue;
                    }
                }
                // Move past it; the band across is free again.
                const Rect& o = hitControl ? *hitControl : *hitText;
                // Towards the middle of the screen: a lower text stacks upwards, an upper one downwards
                // (edgewards the other way).
                const bool up = (t.outer.y + t.outer.h * 0.5f > middle) != edgewards;
                const float before = t.outer.y;
                p.top = up ? o.y - gap - t.outer.h : o.y + o.h + gap;
                p.lo = screen.safe.x;
                p.hi = screen.safe.x + screen.safe.w;
                p.compute();
                if (std::abs(t.outer.y - before) < 0.5f) {
                    // Held at the safe area's edge: go the other way.
                    p.top = up ? o.y + o.h + gap : o.y - gap - t.outer.h;
                    p.compute();
                }
            }
            return false;
        };
        // A text that finds no place towards the middle (a long caption above a keypad that fills the
        // screen's middle) goes past what it met towards the edge; failing that too, it stays where the
        // first way left it.
        // With no place either way at its size (a large caption size on a 4:3 tablet, the keypad open),
        // it is drawn a step smaller at a time, to the readable minimum at most, until it finds one;
        // failing that, it stays where the first way left it.
        if (!settle(false)) {
            const TextPlacement kept = t;
            const float minPx = screen.mm(kMinTextMm);
            bool found = settle(true);
            for (float f = 0.9f; !found && px * f / 0.9f > minPx + 0.01f; f *= 0.9f) {
                for (std::size_t i = 0; i < t.runs.size(); ++i)
                    t.runs[i].size = std::max(std::min(kept.runs[i].size, minPx), kept.runs[i].size * f);
                const float now = largestPx(t.runs);
                p.margin = plateMargin(now);
                minBand = std::min(now * 12.f, screen.safe.w * 0.5f);
                found = settle(false) || settle(true);
            }
            if (!found) {
                t.runs = kept.runs;
                t.block = kept.block;
                t.box = kept.box;
                t.outer = kept.outer;
            }
        }
        placed.push_back(&t);
    }
}

}  // namespace engine::ui
