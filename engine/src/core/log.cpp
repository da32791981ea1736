#include "engine/core/log.h"

#if defined(__ANDROID__)
#include <spdlog/sinks/android_sink.h>
#endif
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <charconv>
#include <cstdio>
#include <unordered_map>

namespace engine {
namespace {
struct LogState {
    Trace* trace = nullptr;
    std::vector<std::pair<LogLevel, std::string>>* capture = nullptr;
    bool console = true;
    std::int64_t frame = 0;
    struct Site {
        std::int64_t lastFrame = 0;
        int suppressed = 0;
    };
    std::unordered_map<std::string, Site> sites;
    std::shared_ptr<spdlog::logger> logger;
};
LogState& state() {
    static LogState s;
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

void appendEscaped(std::string& out, std::string_view s) {
    out += '"';
    for (char ch : s) {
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
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void emitLine(LogLevel level, std::string_view msg) {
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
    if (s.capture) s.capture->emplace_back(level, std::string(msg));
    if (s.trace && s.trace->enabled()) {
        const char* lv = level == LogLevel::Info ? "info" : level == LogLevel::Warning ? "warning" : "error";
        s.trace->emit(level == LogLevel::Error ? "error" : "log", {{"level", lv}, {"msg", msg}});
    }
}
}  // namespace

bool Trace::open(const std::string& path) {
    close();
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void Trace::flush() {
    if (file_) std::fflush(file_);
}

void Trace::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void Trace::emit(std::string_view ev, std::initializer_list<TraceField> fields) {
    if (!enabled()) return;
    std::string line;
    line.reserve(96);
    line += "{\"frame\":";
    line += std::to_string(frame_);
    line += ",\"t\":";
    appendNumber(line, std::round(time_ * 1e6) / 1e6);
    line += ",\"ev\":";
    appendEscaped(line, ev);
    for (const TraceField& f : fields) {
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
void errorOnce(std::string_view site, std::string_view msg) {
    LogState& s = state();
    auto [it, fresh] = s.sites.try_emplace(std::string(site));
    LogState::Site& st = it->second;
    if (fresh || s.frame - st.lastFrame >= 300) {
        std::string text(msg);
        if (st.suppressed > 0) text += " (repeated " + std::to_string(st.suppressed) + " more times)";
        st.lastFrame = s.frame;
        st.suppressed = 0;
        emitLine(LogLevel::Error, text);
    } else {
        ++st.suppressed;
    }
}
void setTrace(Trace* trace) {
    state().trace = trace;
}
void setFrame(std::int64_t frame) {
    state().frame = frame;
}
void startRun() {
    LogState& s = state();
    s.frame = 0;
    s.sites.clear();
}
void setCapture(std::vector<std::pair<LogLevel, std::string>>* lines) {
    state().capture = lines;
}
void setConsole(bool on) {
    state().console = on;
}
}  // namespace log

}  // namespace engine
