#pragma once
// The log (spdlog underneath) and the trace: one JSON line per engine event, for tests and tools.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

/// One key/value of a trace event.
struct TraceField {
    /// The field's name; must outlive the emit call (as must a string value).
    std::string_view key;
    /// Written as a JSON string, number or boolean.
    std::variant<std::string_view, double, std::int64_t, bool> value;
    /// Implicit from {key, value}: strings, floating and integer numbers, booleans.
    TraceField(std::string_view k, std::string_view v) : key(k), value(v) {}
    TraceField(std::string_view k, const char* v) : key(k), value(std::string_view(v)) {}
    TraceField(std::string_view k, const std::string& v) : key(k), value(std::string_view(v)) {}
    TraceField(std::string_view k, double v) : key(k), value(v) {}
    TraceField(std::string_view k, float v) : key(k), value(double(v)) {}
    TraceField(std::string_view k, int v) : key(k), value(std::int64_t(v)) {}
    TraceField(std::string_view k, std::int64_t v) : key(k), value(v) {}
    TraceField(std::string_view k, bool v) : key(k), value(v) {}
};

/// Opt-in trace events (`--trace-detail LIST`); without them the trace is as it always was.
enum TraceDetail : unsigned {
    kTraceLifecycle = 1,  // "lifecycle": awake, enable, start, disable, destroy of a behaviour
    kTraceRoutine = 2,    // "routine": a routine resumed after its wait
    kTracePhysics = 4,    // "physics": each fixed physics step
    kTraceUi = 8,         // "ui": a UI text changed
    kTraceGui = 16,       // "gui": a GUI window was shown or hidden
};
/// Parses "lifecycle,routine,physics,ui,gui" (or "all"); std::nullopt with `error` for an unknown name.
std::optional<unsigned> parseTraceDetail(std::string_view list, std::string* error);

/// Receives trace events; the engine fills in frame number and game time.
class Trace {
public:
    void setDetail(unsigned mask) { detail_ = mask; }
    /// Whether the opt-in events of `d` are written.
    bool detail(unsigned d) const { return (detail_ & d) != 0 && enabled(); }
    /// Writes events as JSON lines to `path`; returns false when the file cannot be opened.
    bool open(const std::string& path);
    /// Also (or instead) hands each line to `sink` (tests capture the trace this way).
    void setSink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }
    /// Adds a watcher of every line (an input script waiting for an event); the id removes it.
    int listen(std::function<void(const std::string&)> fn);
    /// Removes the watcher `id`; nothing for an unknown id.
    void unlisten(int id);
    /// Whether anything receives events (a file, a sink or a watcher); emit does nothing otherwise.
    bool enabled() const { return file_ != nullptr || static_cast<bool>(sink_) || !listeners_.empty(); }
    /// The frame number and scaled game time (seconds) stamped on the next events; the engine sets it.
    void setClock(std::int64_t frame, double gameTime) {
        frame_ = frame;
        time_ = gameTime;
    }
    /// `{"frame":F,"t":T,"ev":EV,...fields}`
    void emit(std::string_view ev, std::initializer_list<TraceField> fields = {}) {
        emit(ev, fields.begin(), fields.size());
    }
    /// The same with fields put together at run time (the input verb `probe`).
    void emit(std::string_view ev, const TraceField* fields, std::size_t count);
    /// Puts the lines so far into the file (the application may be ended without warning after this).
    void flush();
    /// Closes the file (sink and watchers stay); nothing when none is open.
    void close();
    /// Closes the file.
    ~Trace() { close(); }

private:
    std::FILE* file_ = nullptr;
    std::function<void(const std::string&)> sink_;
    std::vector<std::pair<int, std::function<void(const std::string&)>>> listeners_;
    int nextListener_ = 1;
    std::int64_t frame_ = 0;
    double time_ = 0;
    unsigned detail_ = 0;
};

/// The process log. Game lines are logged at info exactly as written; engine faults at error.
namespace log {
/// A line at info level.
void info(std::string_view msg);
/// A line at warning level.
void warn(std::string_view msg);
/// A line at error level (normal play logs none).
void error(std::string_view msg);
/// An error logged the first time for `site`, then at most once every 300 frames with the count of
/// repeats, so a step retried every frame does not flood the log (frames keep it deterministic). The
/// line says "(repeated N more times)"; its trace event also has `"repeats":N`.
void errorOnce(std::string_view site, std::string_view msg);
/// An error logged only the first time for `site` in a run: a fault that holds until the data is
/// mended (an object left out by a system) is one line, not one a frame.
void errorFirst(std::string_view site, std::string_view msg);
/// Mirror every line into the trace as {"ev":"log",...}.
void setTrace(Trace* trace);
/// The frame counter the rate limit of errorOnce is measured in.
void setFrame(std::int64_t frame);
/// A new run of frames begins (a new engine): its frame counter starts at 0 and every errorOnce site
/// is reported afresh, so one run's faults never hide the next run's first report.
void startRun();
/// Capture lines (tests); pass nullptr to stop.
void setCapture(std::vector<std::pair<LogLevel, std::string>>* lines);
/// Quiet the console (headless runs that only want the trace); lines still reach capture and trace.
void setConsole(bool on);
/// Also writes every line ("[info] message") to the file at `path`, emptied when opened so the log of
/// one run replaces the last one's and never grows without bound; each line is flushed at once (the
/// app may be ended without warning). False when it cannot be opened; "" closes the file.
bool setFile(const std::string& path);
}  // namespace log

}  // namespace engine
