#pragma once
// The rich-text size tag of UI texts and GUI labels: "<size=100>1</size>" draws "1" at 100 pixels.

#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/draw_list.h"

namespace engine::ui {

/// Splits `text` into runs at <size=N> ... </size> tags (they nest; N > 0). Text outside every tag has
/// `baseSize`; each size is multiplied by `scale`. A tag that is not a well-formed size tag, or a
/// closing tag with nothing open, stays in the text as written; an unclosed tag lasts to the end.
std::vector<TextRun> parseRichText(std::string_view text, float baseSize, float scale = 1.f);
/// The text with its size tags removed (a GUI button's label as input scripts name it).
std::string plainText(std::string_view text);

}  // namespace engine::ui
