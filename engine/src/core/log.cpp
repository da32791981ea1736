/*
 * Sends log messages and structured trace events to their outputs. A message passes through
 * emitLine, which offers it in turn to the console logger, the log file, the capture list and the
 * attached Trace, each of them optional. Trace::emit writes an event as one line of JSON and hands
 * it to a sink, the listeners and a file. The log functions share one LogState, whose frame number
 * and site tables limit how often a repeated error is reported; setFrame must keep that frame
 * current, and startRun clears the limits for a new run.
 */
#include "engine/core/log.h"

#if defined(__ANDROID__)
#include <spdlog/sinks/android_sink.h>
#endif
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <charconv>
#include <cstdio>
#include <span>
#include <unordered_map>
#include <unordered_set>

namespace engine {
namespace {
// Process-wide settings and counters of the log. No lock guards them and the loggers are spdlog's
// single-threaded kind, so logging must stay on one thread. trace and capture are borrowed:
// whoever sets them must set them back to null before the target dies. file is owned and closed by
// setFile.
struct LogState {
    Trace* trace = nullptr;
    std::vector<std::pair<LogLevel, std::string>>* capture = nullptr;
    bool console = true;
    std::FILE* file = nullptr;
    std::int64_t frame = 0;
    // One errorOnce site: the frame of its last printed report and the number of calls held back
    // since.
    struct Site {
        std::int64_t lastFrame = 0;
        int suppressed = 0;
    };
    std::unordered_map<std::string, Site> sites;
    std::unordered_set<std::string> firstSites;
    std::shared_ptr<spdlog::logger> logger;
};
LogState& state() {
    static LogState s;
    // Made on first use and kept, because spdlog throws when a second logger is registered under
    // the same name.
    if (!s.logger) {
#if defined(__ANDROID__)
        // A phone has no console: the log goes to the system's (adb logcat -s WardFive).
        s.logger = spdlog::android_logger_st("wardfive", "WardFive");
#else
        s.logger = spdlog::stderr_color_st("wardfive");
#endif
        s.logger->set_pattern("[%l] %v");
    }
    return s;
}

// Length of the UTF-8 sequence at s[i] in `len`; false when it is not a valid one, `len` then being its
// longest valid start (at least one byte), which becomes one U+FFFD.
bool utf8Sequence(std::string_view s, std::size_t i, std::size_t& len) {
    const auto c = static_cast<unsigned char>(s[i]);
    int need = 0;
    // Bounds for the next continuation byte. Some lead bytes narrow them for the first one, which
    // shuts out overlong forms and surrogates; the loop then widens them to 0x80-0xBF again.
    unsigned char lo = 0x80, hi = 0xBF;
    // 0xC0 and 0xC1 are left out, as they could only start overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;  // nothing beyond U+10FFFF
    } else {
        len = 1;
        return false;
    }
    std::size_t j = i + 1;
    for (int k = 0; k < need; ++k, ++j) {
        if (j >= s.size() || static_cast<unsigned char>(s[j]) < lo || static_cast<unsigned char>(s[j]) > hi) {
            // The offending byte is not counted, so it is looked at again as a start of its own.
            // For E2 82 41, 82 fits but 41 does not: len is 2, and the caller writes one U+FFFD
            // and then 'A'.
            len = j - i;
            return false;
        }
        lo = 0x80;
        hi = 0xBF;
    }
    len = j - i;
    return true;
}

// A JSON string of `s`: control characters escaped, bytes that are not UTF-8 replaced by U+FFFD, so a
// trace line is valid JSON whatever a script or a scene file held.
void appendEscaped(std::string& out, std::string_view s) {
    out += '"';
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char ch = s[i];
        if (static_cast<unsigned char>(ch) >= 0x80) {
            std::size_t len = 1;
            if (utf8Sequence(s, i, len))
                out.append(s.substr(i, len));
            else
                out += "\xEF\xBF\xBD";
            // The loop adds one more, so together they skip the whole sequence, valid or not.
            i += len - 1;
            continue;
        }
        switch (ch) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(ch) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", ch);
                    out += buf;
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

void appendNumber(std::string& out, double v) {
    // JSON has no way to write NaN or infinity, so they become null.
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[32];
    // Gives the shortest text that reads back as the same double, with a '.' whatever the locale;
    // 32 bytes hold the longest such text.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// `repeats` > 0: the lines errorOnce held back since its last report, as a field of the trace event.
void emitLine(LogLevel level, std::string_view msg, int repeats = 0) {
    LogState& s = state();
    if (s.console) {
        switch (level) {
            case LogLevel::Info:
                s.logger->info(msg);
                break;
            case LogLevel::Warning:
                s.logger->warn(msg);
                break;
            case LogLevel::Error:
                s.logger->error(msg);
                break;
        }
    }
    if (s.file) {
        const char* tag = level == LogLevel::Info      ? "[info] "
                          : level == LogLevel::Warning ? "[warning] "
                                                       : "[error] ";
        std::fputs(tag, s.file);
        std::fwrite(msg.data(), 1, msg.size(), s.file);
        std::fputc('\n', s.file);
        // Flushed after each line, so the log still holds the last message if the process dies
        // right after it.
        std::fflush(s.file);
    }
    if (s.capture) s.capture->emplace_back(level, std::string(msg));
    if (s.trace && s.trace->enabled()) {
        const char* lv = level == LogLevel::Info ? "info" : level == LogLevel::Warning ? "warning" : "error";
        // Errors get an event name of their own, while info and warnings share "log" and differ in
        // the level field.
        const std::string_view ev = level == LogLevel::Error ? "error" : "log";
        if (repeats > 0)
            s.trace->emit(ev, {{"level", lv}, {"msg", msg}, {"repeats", repeats}});
        else
            s.trace->emit(ev, {{"level", lv}, {"msg", msg}});
    }
}
}  // namespace

// Turns a comma-separated list into a bit mask. Empty entries are skipped and repeats change
// nothing, so "ui,,ui" equals "ui" and an empty list gives 0. One unknown name rejects the whole
// list, which keeps nullopt distinct from a mask of 0.
std::optional<unsigned> parseTraceDetail(std::string_view list, std::string* error) {
    static constexpr std::pair<std::string_view, unsigned> kNames[] = {
        {"lifecycle", kTraceLifecycle},
        {"routine", kTraceRoutine},
        {"physics", kTracePhysics},
        {"ui", kTraceUi},
        {"gui", kTraceGui},
        {"all", kTraceLifecycle | kTraceRoutine | kTracePhysics | kTraceUi | kTraceGui}};
    unsigned mask = 0;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        if (name.empty()) continue;
        bool known = false;
        for (auto& [n, bit] : kNames)
            if (n == name) mask |= bit, known = true;
        if (!known) {
            if (error)
                *error = "unknown trace detail '" + std::string(name) +
                         "' (lifecycle, routine, physics, ui, gui, all)";
            return std::nullopt;
        }
    }
    return mask;
}

// Closes the previous file first and truncates the new one. On failure file_ is null, so emit
// simply writes to no file.
bool Trace::open(const std::string& path) {
    close();
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

// emit leaves its lines in the stdio buffer; this pushes them out without closing the file.
void Trace::flush() {
    if (file_) std::fflush(file_);
}

void Trace::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

// Returns the id that unlisten needs. Ids count upwards and are not handed out again after a
// removal; unlisten ignores an id it does not find.
int Trace::listen(std::function<void(const std::string&)> fn) {
    listeners_.emplace_back(nextListener_, std::move(fn));
    return nextListener_++;
}

void Trace::unlisten(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void Trace::emit(std::string_view ev, const TraceField* fields, std::size_t count) {
    if (!enabled()) return;
    std::string line;
    line.reserve(96);
    line += "{\"frame\":";
    line += std::to_string(frame_);
    line += ",\"t\":";
    // Rounded to microseconds to keep lines short: 1.23456789 is written as 1.234568.
    appendNumber(line, std::round(time_ * 1e6) / 1e6);
    line += ",\"ev\":";
    appendEscaped(line, ev);
    for (const TraceField& f : std::span(fields, count)) {
        line += ',';
        appendEscaped(line, f.key);
        line += ':';
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::string_view>)
                    appendEscaped(line, v);
                else if constexpr (std::is_same_v<V, bool>)
                    line += v ? "true" : "false";
                else if constexpr (std::is_same_v<V, double>)
                    appendNumber(line, v);
                else
                    line += std::to_string(v);
            },
            f.value);
    }
    line += '}';
    if (sink_) sink_(line);
    // The sink and the listeners get the line without a newline; it is added afterwards for the
    // file alone.
    for (std::size_t i = 0; i < listeners_.size(); ++i) listeners_[i].second(line);
    if (file_) {
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), file_);
    }
}

namespace log {
void info(std::string_view msg) {
    emitLine(LogLevel::Info, msg);
}
void warn(std::string_view msg) {
    emitLine(LogLevel::Warning, msg);
}
void error(std::string_view msg) {
    emitLine(LogLevel::Error, msg);
}
// Prints a site's first error, then at most one per 300 frames. If it prints at frame 10 and is
// called in each later frame, frames 11 to 309 are held back and frame 310 prints with "(repeated
// 299 more times)". Held calls are reported only when the site prints again.
void errorOnce(std::string_view site, std::string_view msg) {
    LogState& s = state();
    auto [it, fresh] = s.sites.try_emplace(std::string(site));
    LogState::Site& st = it->second;
    if (fresh || s.frame - st.lastFrame >= 300) {
        std::string text(msg);
        const int repeats = st.suppressed;
        if (repeats > 0) text += " (repeated " + std::to_string(repeats) + " more times)";
        // The window runs from the last printed report, not from the last call, so a steady error
        // still shows up regularly.
        st.lastFrame = s.frame;
        st.suppressed = 0;
        emitLine(LogLevel::Error, text, repeats);
    } else {
        ++st.suppressed;
    }
}
// Prints one error per site until startRun. Its table is separate from errorOnce's, so the same
// site name can be used with both.
void errorFirst(std::string_view site, std::string_view msg) {
    if (state().firstSites.insert(std::string(site)).second) emitLine(LogLevel::Error, msg);
}
void setTrace(Trace* trace) {
    state().trace = trace;
}
void setFrame(std::int64_t frame) {
    state().frame = frame;
}
// The frame and the sites must be reset together: a lastFrame of 5000 kept while the frame
// restarts at 0 would silence that site until frame 5300. Outputs stay as they were set.
void startRun() {
    LogState& s = state();
    s.frame = 0;
    s.sites.clear();
    s.firstSites.clear();
}
void setCapture(std::vector<std::pair<LogLevel, std::string>>* lines) {
    state().capture = lines;
}
void setConsole(bool on) {
    state().console = on;
}
// An empty path just closes the current file and counts as success. If opening fails, the old file
// is already closed and file logging is off.
bool setFile(const std::string& path) {
    LogState& s = state();
    if (s.file) std::fclose(s.file);
    s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "w");
    return path.empty() || s.file != nullptr;
}
}  // namespace log

}  // namespace engine
