/*
 * Plays timed captions from a text file in two passes: the first counts the lines within the
 * limits, the second reopens the file, shows each title and waits. Bytes pass through get(), which
 * enforces the size limit, then readLine(), which cuts lines and repairs their UTF-8, then
 * parseCaption(), which splits off the seconds. Both passes use the same reader class, so they cut
 * lines and stop in the same way. A reader must be opened before lines are read, and open() resets
 * whatever an earlier use left behind.
 */
#include "game/story/trytext.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace game {

namespace {

// The mask keeps the top two bits, which are 10 in a UTF-8 continuation byte: 0x82 gives 0x80 and
// passes, 0x41 gives 0x40 and fails.
bool continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

/// Copies valid UTF-8 sequences and replaces each invalid byte with U+FFFD. When the line was cut at
/// the length limit, an incomplete sequence at its very end is dropped instead.
std::string sanitizeUtf8(std::string_view raw, bool truncated) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    // A reservation, not a bound: a replaced byte grows to three, so the result can be up to three
    // times as long as the input.
    out.reserve(raw.size());
    std::size_t i = 0;
    while (i < raw.size()) {
        const auto c = static_cast<unsigned char>(raw[i]);
        std::size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (c < 0x80) {
            len = 1;
        } else if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;  // no overlong forms
            if (c == 0xED) hi = 0x9F;  // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
        }
        // len is still 0 for a byte that cannot start a sequence (0x80 to 0xC1, or 0xF5 and
        // above), which sends it straight to the replacement.
        bool ok = len > 0;
        std::size_t have = 1;
        for (; ok && have < len && i + have < raw.size(); ++have) {
            const auto b = static_cast<unsigned char>(raw[i + have]);
            ok = have == 1 ? (b >= lo && b <= hi) : continuation(b);
        }
        if (ok && have == len) {
            out.append(raw.substr(i, len));
            i += len;
            continue;
        }
        // have counts the bytes that fitted so far. With E2 82 at the end of a cut line, both fit
        // and the input is used up, so the character is dropped; without the cut, each byte
        // becomes U+FFFD.
        if (ok && truncated && i + have == raw.size()) break;  // a sequence cut by the limit
        out.append(kReplacement);
        // Advances by one byte and not by len, so that valid text after a broken start survives:
        // E2 82 41 gives two U+FFFD and then "A".
        ++i;
    }
    return out;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// CaptionReader
// ---------------------------------------------------------------------------------------------------
bool CaptionReader::open(const std::string& path) {
    close();
    // Binary mode hands "\r" through unchanged on platforms that translate line ends; readLine()
    // handles the line ends itself.
    in_.open(path, std::ios::binary);
    if (!in_.is_open()) return false;
    // Skip a UTF-8 byte-order mark.
    char bom[3] = {};
    in_.read(bom, 3);
    if (in_.gcount() == 3 && bom[0] == '\xEF' && bom[1] == '\xBB' && bom[2] == '\xBF') {
        read_ = 3;
    } else {
        // A file shorter than three bytes leaves the stream failed after the read, and seekg()
        // would do nothing until the state is cleared.
        in_.clear();
        in_.seekg(0);
    }
    return true;
}

void CaptionReader::close() {
    if (in_.is_open()) in_.close();
    in_.clear();
    read_ = 0;
    hitLimit_ = false;
}

int CaptionReader::get() {
    if (read_ >= kMaxBytes) {
        // Looks for one more byte before reporting the limit, so a file of exactly kMaxBytes does
        // not count as cut.
        if (!hitLimit_ && in_.peek() != std::char_traits<char>::eof()) hitLimit_ = true;
        return EOF;
    }
    const int c = in_.get();
    if (c == std::char_traits<char>::eof()) return EOF;
    ++read_;
    return c;
}

int CaptionReader::peek() {
    if (read_ >= kMaxBytes) return EOF;
    const int c = in_.peek();
    return c == std::char_traits<char>::eof() ? EOF : c;
}

std::optional<std::string> CaptionReader::readLine() {
    if (!in_.is_open()) return std::nullopt;
    int c = get();
    // End of input before any byte means no line. An empty line still returns an empty string, and
    // a final line end does not produce an extra caption.
    if (c == EOF) return std::nullopt;
    // A line longer than the limit keeps its first kMaxLineBytes; when its first "$" lies past the cut,
    // the seconds after it are kept too, so a long title still gets its wait.
    std::string raw, seconds;
    bool truncated = false, dollarKept = false, dollarAfterCut = false, inSeconds = false;
    while (c != EOF && c != '\n' && c != '\r') {
        if (raw.size() < kMaxLineBytes) {
            raw.push_back(static_cast<char>(c));
            dollarKept = dollarKept || c == '$';
        } else {
            // Reached by the first byte beyond the limit, so a line of exactly kMaxLineBytes is
            // not marked as cut.
            truncated = true;
            // For a 5000-byte title followed by "$3$x", raw keeps 4096 bytes, the first "$" starts
            // the seconds, "3" is collected and the second "$" ends them. The result is the cut
            // title plus "$3".
            if (!dollarKept && !dollarAfterCut && c == '$') {
                dollarAfterCut = inSeconds = true;
            } else if (inSeconds) {
                if (c == '$')
                    inSeconds = false;
                else if (seconds.size() < kMaxSecondsBytes)
                    seconds.push_back(static_cast<char>(c));
            }
        }
        c = get();
    }
    // Consumes "\r\n" as one line end; otherwise each such line would be followed by an empty
    // caption.
    if (c == '\r' && peek() == '\n') get();
    std::string line = sanitizeUtf8(raw, truncated);
    if (dollarAfterCut) line += '$' + sanitizeUtf8(seconds, false);
    return line;
}

// ---------------------------------------------------------------------------------------------------
// Captions
// ---------------------------------------------------------------------------------------------------
std::optional<double> parseSeconds(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    // from_chars accepts a minus but no plus, so the plus is removed here. The check for a second
    // sign keeps "+-3" from being read as -3.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be used up, so "3s" is rejected. from_chars also accepts "inf" and
    // "nan", which the finite check turns away. A negative number is returned as it is.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

Caption parseCaption(std::string_view line) {
    Caption c;
    const std::size_t first = line.find('$');
    // Without a "$", first is npos and substr() takes the whole line as the title. "Hello$2.5$x"
    // gives the title "Hello" and 2.5 seconds.
    c.title = std::string(line.substr(0, first));
    if (first != std::string_view::npos) {
        const std::string_view rest = line.substr(first + 1);
        c.seconds = parseSeconds(rest.substr(0, rest.find('$')));
    }
    return c;
}

// ---------------------------------------------------------------------------------------------------
// Trytext
// ---------------------------------------------------------------------------------------------------
void Trytext::describe(engine::Describe& d) {
    d.field("Titles", &Trytext::Titles);
}

void Trytext::start() {
    startRoutine(Display());
}

engine::Routine Trytext::Display() {
    const std::string path = engine().dataPath + "/text.txt";
    CaptionReader counter;
    if (!counter.open(path)) {
        engine::log::warn("Trytext: cannot open '" + path + "'");
        co_return;
    }
    lineCount = 0;
    while (lineCount < kMaxLines && counter.readLine()) ++lineCount;
    if (counter.hitByteLimit() || lineCount == kMaxLines)
        engine::log::warn("Trytext: '" + path +
                          "' is longer than the caption player reads; the rest is ignored");
    counter.close();

    if (!sr.open(path)) co_return;
    for (int i = 0; i < lineCount; ++i) {
        std::optional<std::string> line = sr.readLine();
        // The file is opened afresh for this pass, so it may have become shorter since the count.
        if (!line) break;
        const Caption caption = parseCaption(*line);
        // With no text component set, the titles are still logged and the waits still kept.
        if (engine::ui::Text* t = Titles.get()) t->text = caption.title;
        engine::log::info(caption.title);
        if (caption.seconds) co_await engine::seconds(*caption.seconds);
    }
    sr.close();
}

}  // namespace game
