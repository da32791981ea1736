#pragma once
// Trytext: a caption player whose timeline is the text file "text.txt" in the application's data
// folder. One caption per line, "TITLE$SECONDS": the title is shown (and logged), then the routine waits
// the seconds; a line without a "$" or whose seconds do not parse is shown without a wait, so the next
// line replaces it in the same frame. Parts after a second "$" are ignored. The last title stays shown.
//
// The file is read as UTF-8 (a byte-order mark is skipped, invalid bytes become U+FFFD) with bounded
// memory: at most kMaxBytes of the file are read, a line keeps at most kMaxLineBytes bytes (the rest of
// it is skipped, except the seconds after its first "$"), and at most kMaxLines lines are played.

#include <cstddef>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/components.h"

namespace game {

/// Reads a text file line by line ("\n", "\r\n" or "\r" end a line) as UTF-8, within fixed limits.
class CaptionReader {
public:
    static constexpr std::size_t kMaxBytes = std::size_t(1) << 20;
    static constexpr std::size_t kMaxLineBytes = 4096;
    /// Of the seconds of a line cut at kMaxLineBytes, this many bytes are kept.
    static constexpr std::size_t kMaxSecondsBytes = 64;

    bool open(const std::string& path);
    /// The next line (valid UTF-8, without its line end), or nullopt at the end of the file or the limit.
    std::optional<std::string> readLine();
    void close();
    /// Whether reading stopped at kMaxBytes before the end of the file.
    bool hitByteLimit() const { return hitLimit_; }

private:
    int get();
    int peek();
    std::ifstream in_;
    std::size_t read_ = 0;
    bool atStart_ = true;
    bool hitLimit_ = false;
};

/// A line of the file split into its title and its seconds (nullopt when there are none or they do not
/// parse as a finite number with a "." decimal point, whatever the device's locale).
struct Caption {
    std::string title;
    std::optional<double> seconds;
};
Caption parseCaption(std::string_view line);
std::optional<double> parseSeconds(std::string_view text);

class Trytext final : public engine::Behaviour {
public:
    static constexpr int kMaxLines = 10000;

    static void describe(engine::Describe& d);
    void start() override;
    engine::Routine Display();

    // Fields in declared order.
    engine::Ref<engine::ui::Text> Titles;

private:
    CaptionReader sr;
    int lineCount = 0;
};

}  // namespace game
