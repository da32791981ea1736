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

/// The folders the platform keeps its fonts in: $WF_FONT_DIRS (folders separated by ':') when set, else
/// /system/fonts on Android and fontconfig's usual folders elsewhere (/usr/share/fonts,
/// /usr/local/share/fonts, the user's fonts).
std::vector<std::string> systemFontDirs();
/// The font files to try, in order: $WF_FONT when set (even when it is missing), the data's
/// FONTDIR/DejaVuSans.ttf when there is one, then the font files (.ttf, .otf, .ttc) under `systemDirs`
/// (two levels of folders deep), well-known sans faces first (DejaVu Sans, Roboto, Noto Sans, Droid Sans,
/// Liberation Sans), the rest in name order. All of them are read through the asset layer.
std::vector<std::string> fontCandidates(const std::string& fontDir,
                                        const std::vector<std::string>& systemDirs);
/// The first candidate that is a file ("" when there is none): the font `wardfive pack` ships.
std::string findFontFile(const std::string& fontDir = "");

class TextRenderer {
public:
    TextRenderer();
    ~TextRenderer();
    /// Opens SDL_ttf and takes the first candidate font that can be read and opened. When that is not the
    /// first candidate, an error names the one wanted, why it could not be used and the one taken instead.
    /// False with `error` (every font tried and why) when none can be used: texts are then not drawn.
    bool init(std::string* error);
    bool ready() const { return ready_; }
    /// The font file in use ("" before a successful init).
    const std::string& fontFile() const { return path_; }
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
    bool ttfOpen_ = false;
    std::string path_, fontDir_;
    std::string fontData_;  // the font file's bytes, read once through the asset layer
    std::map<int, std::unique_ptr<Font>> fonts_;
    std::map<std::pair<std::string, int>, Piece> pieces_;
    std::int64_t frame_ = 0;
};

}  // namespace engine::render::detail
