#pragma once
// Text through SDL_ttf with DejaVu Sans: lays out rich-text runs in a rectangle (word wrap, line breaks,
// alignment, mixed sizes on a shared baseline) and keeps one GL texture per laid-out piece, dropped
// after it has gone unused for a while. Needs a current GL context.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/draw_list.h"

namespace engine::render::detail {

/// One textured rectangle of text in screen pixels.
struct TextQuad {
    unsigned texture = 0;
    float x = 0, y = 0, w = 0, h = 0;
};

/// The font file: $WF_FONT if set, else the data's FONTDIR/DejaVuSans.ttf, else DejaVu Sans from
/// fonts-dejavu-core ("" when none is found).
std::string findFontFile(const std::string& fontDir = "");

class TextRenderer {
public:
    TextRenderer();
    ~TextRenderer();
    /// Opens SDL_ttf and finds the font; false with `error` when there is none (text is then not drawn).
    bool init(std::string* error);
    bool ready() const { return ready_; }
    /// The folder of the data's fonts (before init).
    void setFontDir(std::string dir) { fontDir_ = std::move(dir); }

    /// The quads of `runs` placed in `r`.
    std::vector<TextQuad> layout(const ui::Rect& r, const std::vector<ui::TextRun>& runs,
                                 ui::TextAlign align);
    /// Drops textures not used for a few seconds of frames.
    void endFrame();
    /// Drops every texture and opened font size (memory runs low); they are made again when needed.
    void dropCache();

private:
    struct Font;
    struct Piece {
        unsigned texture = 0;
        int w = 0, h = 0;
        std::int64_t used = 0;
    };
    Font* font(int px);
    Piece* piece(const std::string& text, int px);
    bool ready_ = false;
    std::string path_, fontDir_;
    std::string fontData_;  // the font file's bytes, read once through the asset layer
    std::map<int, std::unique_ptr<Font>> fonts_;
    std::map<std::pair<std::string, int>, Piece> pieces_;
    std::int64_t frame_ = 0;
};

}  // namespace engine::render::detail
