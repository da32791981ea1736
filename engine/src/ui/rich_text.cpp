/*
 * Turns text with size tags into runs that each have one size, strips those tags, and converts
 * alignment names to and from TextAlign. Parsing and stripping share one scanner that reports
 * characters and size changes to callbacks, so both agree on what counts as a tag. Whatever is not
 * a valid tag stays in the text as typed.
 */
#include "engine/ui/rich_text.h"

#include <array>
#include <charconv>

namespace engine::ui {
namespace {

// The position is the TextAlign value, as both lookups cast between them, so the two orders must
// match. Rows of three also suit alignIn, which takes value % 3 as column and value / 3 as row: 5
// is MiddleRight.
constexpr std::array<std::string_view, 9> kAlignNames = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                         "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                         "LowerLeft",  "LowerCenter",  "LowerRight"};

// Reads "<size=N>" at the start of `s`; returns the tag length and the size, or 0.
std::size_t openTag(std::string_view s, float& size) {
    constexpr std::string_view head = "<size=";
    if (s.substr(0, head.size()) != head) return 0;
    const std::size_t close = s.find('>', head.size());
    if (close == std::string_view::npos) return 0;
    std::string_view num = s.substr(head.size(), close - head.size());
    if (num.empty()) return 0;
    float v = 0;
    auto [end, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
    // The number must fill the tag up to its bracket, so 12px is refused, as are zero, negatives
    // and NaN. size is written only on success.
    if (ec != std::errc() || end != num.data() + num.size() || !(v > 0)) return 0;
    size = v;
    return close + 1;
}

constexpr std::string_view kCloseTag = "</size>";

template <class Text, class Push>
void scan(std::string_view text, float baseSize, Text&& onText, Push&& onSize) {
    std::vector<float> stack;
    std::size_t i = 0;
    while (i < text.size()) {
        float size = 0;
        std::size_t n = text[i] == '<' ? openTag(text.substr(i), size) : 0;
        if (n) {
            stack.push_back(size);
            onSize(size);
            i += n;
            continue;
        }
        // With no size open, a closing tag fails this test and comes out as ordinary characters.
        if (!stack.empty() && text.substr(i, kCloseTag.size()) == kCloseTag) {
            stack.pop_back();
            // Closing returns to the enclosing size: base 20 with 30 and then 10 opened goes back
            // to 30, then to 20.
            onSize(stack.empty() ? baseSize : stack.back());
            i += kCloseTag.size();
            continue;
        }
        onText(text[i]);
        ++i;
    }
}

}  // namespace

std::optional<TextAlign> alignFromName(std::string_view name) {
    for (std::size_t i = 0; i < kAlignNames.size(); ++i)
        if (kAlignNames[i] == name) return static_cast<TextAlign>(i);
    return std::nullopt;
}

std::string_view alignName(TextAlign a) {
    return kAlignNames[static_cast<std::size_t>(a)];
}

std::vector<TextRun> parseRichText(std::string_view text, float baseSize, float scale) {
    std::vector<TextRun> runs;
    if (text.find('<') == std::string_view::npos) {  // no tags: one run
        if (!text.empty()) runs.push_back(TextRun{std::string(text), baseSize * scale});
        return runs;
    }
    float current = baseSize;
    scan(
        text, baseSize,
        [&](char c) {
            // A run starts at a character, not at a tag, so an empty tag pair adds no run and a
            // return to the last run's size continues it.
            if (runs.empty() || runs.back().size != current * scale)
                runs.push_back(TextRun{"", current * scale});
            runs.back().text += c;
        },
        [&](float size) { current = size; });
    return runs;
}

std::string plainText(std::string_view text) {
    std::string out;
    // The base size does not matter here, since size changes are ignored.
    scan(
        text, 0.f, [&](char c) { out += c; }, [](float) {});
    return out;
}

}  // namespace engine::ui
