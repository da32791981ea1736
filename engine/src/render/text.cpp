/*
 * Finds a usable font file, renders strings through SDL_ttf into GL textures and places them as
 * screen quads. init() must succeed before layout() returns anything: it loads the library, tries
 * the candidate fonts and keeps the bytes of the first that opens. layout() gathers words into
 * lines of segments and asks piece() for one texture per segment; piece() and font() create and
 * cache whatever is not there yet. endFrame() advances the counter by which unused textures age.
 * The font bytes must outlive the opened fonts, and the fonts must be closed before the library is
 * shut down.
 */
#include "text.h"

#include <SDL_ttf.h>
#include <epoxy/gl.h>
#include "sdl_api.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/ui/text_layout.h"

namespace engine::render::detail {
namespace {

// The SDL_ttf functions the text uses. On the desktop the library (with FreeType and HarfBuzz) is opened
// when the first text renderer starts, not linked, so a headless run never loads it; where the platform
// loads it before the game (Android) it is linked.
#define WF_TTF_FUNCTIONS(X)                      \
    X(init, TTF_Init)                            \
    X(quit, TTF_Quit)                            \
    X(openFontRW, TTF_OpenFontRW)                \
    X(closeFont, TTF_CloseFont)                  \
    X(renderUtf8Blended, TTF_RenderUTF8_Blended) \
    X(sizeUtf8, TTF_SizeUTF8)                    \
    X(fontAscent, TTF_FontAscent)                \
    X(fontDescent, TTF_FontDescent)              \
    X(fontLineSkip, TTF_FontLineSkip)

// Holds one pointer per entry of the list above, typed from SDL_ttf's own declaration. An entry
// added there is declared here and linked or loaded below without further changes.
struct TtfApi {
#define WF_TTF_MEMBER(member, fn) decltype(&::fn) member = nullptr;
    WF_TTF_FUNCTIONS(WF_TTF_MEMBER)
#undef WF_TTF_MEMBER
};

// The functions, loaded once; nullptr with `error` set when the library or one of them is missing.
const TtfApi* ttfApi(std::string* error) {
    static std::string why;
    // The lambda runs on the first call only. A failure is therefore remembered: later calls
    // return nullptr again, with the same text from `why`, and do not retry.
    static const TtfApi* api = []() -> const TtfApi* {
        static TtfApi t;
#if WF_TTF_LINKED
#define WF_TTF_LINK(member, fn) t.member = &::fn;
        WF_TTF_FUNCTIONS(WF_TTF_LINK)
#undef WF_TTF_LINK
#else
        void* lib = openLibrary({"libSDL2_ttf-2.0.so.0", "libSDL2_ttf.so"}, &why);
        if (!lib) {
            why = "SDL_ttf cannot be loaded: " + why;
            return nullptr;
        }
// #fn turns an entry into the symbol name to look up, such as "TTF_Init". The first one missing
// ends the load, so a table that is returned has every pointer set.
#define WF_TTF_LOAD(member, fn)                                               \
    t.member = reinterpret_cast<decltype(t.member)>(librarySymbol(lib, #fn)); \
    if (!t.member) {                                                          \
        why = "SDL_ttf has no " #fn;                                          \
        return nullptr;                                                       \
    }
        WF_TTF_FUNCTIONS(WF_TTF_LOAD)
#undef WF_TTF_LOAD
#endif
        return &t;
    }();
    if (!api && error) *error = why;
    return api;
}

// Only called once init() has loaded the functions.
const TtfApi& ttf() {
    return *ttfApi(nullptr);
}

}  // namespace

// Owns one opened size of the font. Closing goes through ttf(), so each Font must be destroyed
// before the library's quit() is called.
struct TextRenderer::Font {
    TTF_Font* f = nullptr;
    ~Font() {
        if (f) ttf().closeFont(f);
    }
};

namespace {

bool endsWithFontSuffix(const std::string& name) {
    // Requires at least one character before the four of the suffix, so a file named just ".ttf"
    // does not count.
    if (name.size() < 5) return false;
    std::string ext = name.substr(name.size() - 4);
    // tolower() is undefined for negative char values, hence the unsigned char. Folding the case
    // lets "FONT.TTF" match.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}

// Font files under `dir`, `depth` levels of folders deep (Debian keeps them one folder down per package).
void collectFonts(const std::string& dir, int depth, std::vector<std::string>& out) {
    // `depth` is the number of folder levels still allowed: with 2, dir/a/b/x.ttf is found and
    // dir/a/b/c/x.ttf is not. The limit also ends the walk where folder links form a loop.
    for (const std::string& name : assets::list(dir)) {
        const std::string path = dir + "/" + name;
        if (endsWithFontSuffix(name) && assets::isFile(path))
            out.push_back(path);
        else if (depth > 0 && assets::isFolder(path))
            collectFonts(path, depth - 1, out);
    }
}

std::string baseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::vector<std::string> systemFontDirs() {
    std::vector<std::string> dirs;
    // When set, the variable replaces the platform's folders altogether; set but empty, it leaves
    // no folders to search.
    if (const char* env = std::getenv("WF_FONT_DIRS")) {
        std::string list = env;
        for (std::size_t at = 0; at <= list.size();) {
            // After the last ':' find() returns npos, which min() turns into the end of the
            // string. "/a::/b" gives /a and /b, since the empty part between the colons is
            // skipped.
            const std::size_t end = std::min(list.find(':', at), list.size());
            if (end > at) dirs.push_back(list.substr(at, end - at));
            at = end + 1;
        }
        return dirs;
    }
#if defined(__ANDROID__)
    dirs.push_back("/system/fonts");
#else
    dirs = {"/usr/share/fonts", "/usr/local/share/fonts"};
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        dirs.push_back(std::string(data) + "/fonts");
    if (const char* home = std::getenv("HOME"); home && *home) {
        dirs.push_back(std::string(home) + "/.local/share/fonts");
        dirs.push_back(std::string(home) + "/.fonts");
    }
#endif
    return dirs;
}

std::vector<std::string> fontCandidates(const std::string& fontDir,
                                        const std::vector<std::string>& systemDirs) {
    std::vector<std::string> out;
    // Added without a check, so that init() can report why this font could not be used rather than
    // pass over it silently.
    if (const char* env = std::getenv("WF_FONT"); env && *env) out.push_back(env);
    if (!fontDir.empty() && assets::isFile(fontDir + "/DejaVuSans.ttf"))
        out.push_back(fontDir + "/DejaVuSans.ttf");
    std::vector<std::string> found;
    for (const std::string& dir : systemDirs) collectFonts(dir, 2, found);
    // The faces a reader knows first, in this order; then every other font by name.
    static const char* const kKnown[] = {
        "DejaVuSans.ttf", "Roboto-Regular.ttf",         "NotoSans-Regular.ttf", "NotoSans-Regular.ttc",
        "DroidSans.ttf",  "LiberationSans-Regular.ttf", "FreeSans.ttf"};
    // The position in kKnown, compared with exact case; any other name gets 7, the size of the
    // list, and sorts behind them.
    auto rank = [](const std::string& path) {
        const std::string name = baseName(path);
        for (std::size_t i = 0; i < std::size(kKnown); ++i)
            if (name == kKnown[i]) return static_cast<int>(i);
        return static_cast<int>(std::size(kKnown));
    };
    // Being stable, the sort keeps files of the same name in the order of the folders they were
    // found in.
    std::stable_sort(found.begin(), found.end(), [&](const std::string& a, const std::string& b) {
        const int ra = rank(a), rb = rank(b);
        return ra != rb ? ra < rb : baseName(a) < baseName(b);
    });
    // WF_FONT or the data's font may also lie in a system folder. Paths are compared as text, so
    // only identical spellings are dropped.
    for (std::string& f : found)
        if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(std::move(f));
    return out;
}

std::string findFontFile(const std::string& fontDir) {
    // The check is needed because WF_FONT enters the list without one.
    for (const std::string& f : fontCandidates(fontDir, systemFontDirs()))
        if (assets::isFile(f)) return f;
    return "";
}

TextRenderer::TextRenderer() = default;

TextRenderer::~TextRenderer() {
    // Needs the GL context to be current still. The fonts go next, while the library is open, and
    // quit() comes last. ttfOpen_ also keeps ttf() from dereferencing null when the library was
    // never loaded.
    for (auto& [k, p] : pieces_) glDeleteTextures(1, &p.texture);
    fonts_.clear();
    if (ttfOpen_) ttf().quit();
}

bool TextRenderer::init(std::string* error) {
    if (ready_) return true;
    // Kept apart from ready_: if the library opens but no font is usable, init() can be called
    // again without initialising SDL_ttf twice, and the destructor still shuts it down.
    if (!ttfOpen_) {
        std::string why;
        if (!ttfApi(&why)) {
            if (error) *error = why;
            return false;
        }
        if (ttf().init() != 0) {
            if (error) *error = std::string("SDL_ttf: ") + sdl().GetError();
            return false;
        }
        ttfOpen_ = true;
    }
    const std::vector<std::string> candidates = fontCandidates(fontDir_, systemFontDirs());
    std::string tried;  // every font that failed, and why
    // The font wanted: WF_FONT, else DejaVu Sans (the data's or the system's); any other is a fallback.
    std::string wanted = candidates.empty() ? "" : candidates.front();
    std::string wantedProblem;
    const char* env = std::getenv("WF_FONT");
    // In this case the wanted font is not among the candidates, so the loop below would never
    // produce a reason for it. Otherwise wantedProblem stays empty until the first candidate
    // fails.
    if (!(env && *env) && (candidates.empty() || baseName(candidates.front()) != "DejaVuSans.ttf")) {
        wanted = "DejaVuSans.ttf";
        wantedProblem = "it is neither in the data's fonts/ nor among the system's fonts";
    }
    for (const std::string& path : candidates) {
        std::string problem;
        auto data = assets::read(path, &problem);
        if (data) {
            // A font SDL_ttf cannot open draws nothing: try it once here rather than at every text.
            TTF_Font* f =
                ttf().openFontRW(sdl().RWFromConstMem(data->data(), static_cast<int>(data->size())), 1, 16);
            if (f) {
                // This trial font reads from the bytes in `data`, so it is closed before they are
                // moved away. font() opens the sizes that texts need.
                ttf().closeFont(f);
                if (path != wanted)
                    log::error("The font '" + wanted + "' cannot be used (" + wantedProblem +
                               "); texts are drawn with '" + path + "' instead");
                path_ = path;
                // Fonts opened later read from this string in place, so it must not change while
                // any of them is open. The early return on ready_ keeps a second init() from
                // replacing it.
                fontData_ = std::move(*data);
                ready_ = true;
                return true;
            }
            problem = "'" + path + "' is no font SDL_ttf can open: " + sdl().GetError();
        }
        // Keeps only the first failure, that of the wanted font, while `tried` collects all of
        // them for the final error.
        if (wantedProblem.empty()) wantedProblem = problem;
        tried += (tried.empty() ? "" : "; ") + problem;
    }
    if (error)
        *error = (candidates.empty() ? std::string("no font file was found")
                                     : "no font could be used (" + tried + ")") +
                 "; install fonts-dejavu-core or set WF_FONT to a font file";
    return false;
}

TextRenderer::Font* TextRenderer::font(int px) {
    // The clamped size is also the cache key, so a request for 500 shares the entry of 400.
    px = std::clamp(px, 4, 400);
    auto it = fonts_.find(px);
    if (it != fonts_.end()) return it->second.get();
    auto f = std::make_unique<Font>();
    // The bytes stay with the renderer; SDL_ttf reads the font from them.
    f->f =
        ttf().openFontRW(sdl().RWFromConstMem(fontData_.data(), static_cast<int>(fontData_.size())), 1, px);
    if (!f->f) log::errorOnce("render.font", "Cannot open the font '" + path_ + "': " + sdl().GetError());
    // Taken before the move empties f. The pointer stays good until fonts_ is cleared, because the
    // map owns the Font through a unique_ptr.
    Font* raw = f.get();
    // Stored even when opening failed, so the attempt is not repeated for every word. Callers must
    // therefore check f->f as well as the pointer.
    fonts_[px] = std::move(f);
    return raw;
}

TextRenderer::Piece* TextRenderer::piece(const std::string& text, int px) {
    auto key = std::make_pair(text, px);
    if (auto it = pieces_.find(key); it != pieces_.end()) {
        // Marks the piece as used in this frame, which restarts its ageing in endFrame().
        it->second.used = frame_;
        return &it->second;
    }
    Font* f = font(px);
    if (!f || !f->f || text.empty()) return nullptr;
    // The text is drawn in opaque white and its shape lies in the alpha channel, so the cache key
    // needs no colour.
    SDL_Surface* s = ttf().renderUtf8Blended(f->f, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return nullptr;
    // SDL_ttf gives ARGB8888; GL wants the bytes in R, G, B, A order.
    SDL_Surface* c = sdl().ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
    sdl().FreeSurface(s);
    if (!c) return nullptr;
    Piece p;
    p.w = c->w;
    p.h = c->h;
    p.used = frame_;
    glGenTextures(1, &p.texture);
    glBindTexture(GL_TEXTURE_2D, p.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Surface rows may be padded, and GL counts the row length in pixels: a pitch of 128 bytes
    // means 32 pixels even if the text is 30 wide. It is set back to 0 after the upload, as it
    // would otherwise skew later uploads.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, c->pitch / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, c->w, c->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, c->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // GL's default minifying filter expects mipmaps, and without them the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    sdl().FreeSurface(c);
    // Map entries do not move, so the pointer survives later insertions, until endFrame() or
    // dropCache() removes the piece.
    return &(pieces_[key] = p);
}

namespace {
struct Word {
    std::string text;
    int px;
    bool lineBreak = false;  // a "\n" before this word
    bool space = false;      // a space before this word
};
// A stretch of one size within a line, drawn as one texture. A space before its first word is part
// of the text.
struct Seg {
    std::string text;
    int px;
    float w = 0;
};
// The metrics are the largest among the line's sizes: ascent sets the shared baseline and skip the
// distance to the next line.
struct Line {
    std::vector<Seg> segs;
    float w = 0;
    int ascent = 0, descent = 0, skip = 0;
};
}  // namespace

std::vector<TextQuad> TextRenderer::layout(const ui::Rect& r, const std::vector<ui::TextRun>& runs,
                                           ui::TextAlign align) {
    std::vector<TextQuad> out;
    if (!ready_) return out;
    // Words with their size in whole pixels, the breaks between them kept.
    std::vector<Word> words;
    // lround() takes 12.5 to 13. Sizes below 4 are raised later, in font().
    for (const ui::TextWord& w : ui::splitWords(runs))
        words.push_back({w.text, std::max(1, static_cast<int>(std::lround(w.size))), w.lineBreak, w.space});
    if (words.empty()) return out;

    auto width = [&](const std::string& s, int px) -> float {
        Font* f = font(px);
        int w = 0, h = 0;
        if (f && f->f && !s.empty()) ttf().sizeUtf8(f->f, s.c_str(), &w, &h);
        return static_cast<float>(w);
    };
    std::vector<Line> lines(1);
    auto metrics = [&](Line& l, int px) {
        Font* f = font(px);
        if (!f || !f->f) return;
        l.ascent = std::max(l.ascent, ttf().fontAscent(f->f));
        // SDL_ttf gives the descent as a negative number below the baseline, hence the sign
        // change.
        l.descent = std::max(l.descent, -ttf().fontDescent(f->f));
        l.skip = std::max(l.skip, ttf().fontLineSkip(f->f));
    };
    for (const Word& wd : words) {
        if (wd.lineBreak) lines.emplace_back();
        Line& l = lines.back();
        const bool sameRun = !l.segs.empty() && l.segs.back().px == wd.px;
        const std::string joined =
            (sameRun ? l.segs.back().text : "") + (wd.space && !l.segs.empty() ? " " : "") + wd.text;
        // Words of one size are measured again as a whole, so the width matches the texture drawn
        // for them. `before` is the line without the segment being replaced: with a line of 100
        // whose last segment is 60 it is 40, and if the joined text measures 85 the line becomes
        // 125.
        const float before = sameRun ? l.w - l.segs.back().w : l.w;
        const float segW =
            width(sameRun ? joined : (wd.space && !l.segs.empty() ? " " : "") + wd.text, wd.px);
        // Wrap at a word that would run past the rectangle (never the first word of a line).
        if (r.w > 0 && !l.segs.empty() && before + segW > r.w + 0.5f) {
            // The word opens the new line without its leading space. With the 125 above, a
            // rectangle 120 wide wraps, as the tolerance is half a pixel. A width of 0 or less
            // turns wrapping off, leaving only the explicit breaks.
            lines.emplace_back();
            Line& nl = lines.back();
            nl.segs.push_back({wd.text, wd.px, width(wd.text, wd.px)});
            nl.w = nl.segs.back().w;
            metrics(nl, wd.px);
            continue;
        }
        if (sameRun) {
            l.segs.back().text = joined;
            l.segs.back().w = segW;
            l.w = before + segW;
        } else {
            const std::string t = (wd.space && !l.segs.empty() ? " " : "") + wd.text;
            l.segs.push_back({t, wd.px, segW});
            l.w += segW;
        }
        metrics(l, wd.px);
    }
    float blockH = 0;
    for (Line& l : lines) {
        // A first word with a line break leaves the first line without segments. It takes the
        // height of that word's size, so the break still moves the text down.
        if (l.skip == 0) metrics(l, words.front().px);
        blockH += static_cast<float>(l.skip);
    }
    // Reads the alignment as a 3 by 3 grid, so the order of the enumerators matters: 5 gives
    // column 2 and row 1, which is right-aligned and vertically centred.
    const int a = static_cast<int>(align);
    const int col = a % 3, row = a / 3;
    float y = r.y;
    if (row == 1) y = r.y + (r.h - blockH) * 0.5f;
    if (row == 2) y = r.y + r.h - blockH;
    for (const Line& l : lines) {
        float x = r.x;
        if (col == 1) x = r.x + (r.w - l.w) * 0.5f;
        if (col == 2) x = r.x + r.w - l.w;
        for (const Seg& s : l.segs) {
            Piece* p = piece(s.text, s.px);
            Font* f = font(s.px);
            if (p && f && f->f) {
                // Lowers smaller text onto the line's baseline: with a line ascent of 30 and a
                // font ascent of 18 it starts 12 pixels further down.
                const float top = y + static_cast<float>(l.ascent - ttf().fontAscent(f->f));
                out.push_back({p->texture, std::round(x), std::round(top), float(p->w), float(p->h)});
            }
            // Advances even when no quad was made, so the rest of the line keeps its place. x
            // itself stays unrounded, so rounding errors do not add up.
            x += s.w;
        }
        y += static_cast<float>(l.skip);
    }
    return out;
}

void TextRenderer::dropCache() {
    // The entries hold bare texture names, which must be deleted before the map forgets them.
    // Quads from an earlier layout() refer to these textures and cannot be drawn afterwards. The
    // font bytes stay, so new texts need no second init().
    for (auto& [k, p] : pieces_) glDeleteTextures(1, &p.texture);
    pieces_.clear();
    fonts_.clear();
}

void TextRenderer::endFrame() {
    ++frame_;
    // The sweep runs on every 60th frame and drops pieces unused for more than 180, so a texture
    // goes 181 to 240 frames after its last use. Opened font sizes stay.
    if (frame_ % 60 != 0) return;
    for (auto it = pieces_.begin(); it != pieces_.end();) {
        if (frame_ - it->second.used > 180) {
            glDeleteTextures(1, &it->second.texture);
            it = pieces_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine::render::detail
