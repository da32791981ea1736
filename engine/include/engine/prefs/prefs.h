#pragma once
// The persistent key/value preferences store: floats, ints and strings by key, kept in one file and
// written atomically (temporary file, fsync, rename, fsync of the folder). A file that cannot be read is
// moved aside under a unique name and the store starts empty; bad entries are left out (logged by key,
// the file copied aside) and the valid ones kept. Non-finite floats are refused at set. The scheduled
// write of tick() goes to disk on a worker thread, so a frame does not wait for the disk (fsync on a phone's
// flash takes milliseconds); save() writes at once.

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

namespace engine {

class Prefs {
public:
    /// Uses `dir`/prefs.json; reads it now (a missing file is an empty store).
    explicit Prefs(std::string dir);
    /// Finishes a write the worker has begun or has waiting.
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;
    /// The folder prefs live in by default: the platform's folder for the app's writable files (SDL's
    /// preference path: $XDG_DATA_HOME/wardfive or ~/.local/share/wardfive on the desktop).
    static std::string defaultDir();

    /// The float at `key` (an int there is converted); `def` when missing or a string.
    float getFloat(const std::string& key, float def = 0) const;
    /// The int at `key`; `def` when missing or of another type.
    int getInt(const std::string& key, int def = 0) const;
    /// The string at `key`; `def` when missing or of another type.
    std::string getString(const std::string& key, const std::string& def = "") const;
    /// Stores `v` at `key` (replacing any type); NaN and infinities are refused and logged.
    void setFloat(const std::string& key, float v);
    /// Stores `v` at `key`, replacing any type; an unchanged value does not mark the store dirty.
    void setInt(const std::string& key, int v);
    /// Stores `v` at `key`, replacing any type.
    void setString(const std::string& key, const std::string& v);
    /// Whether `key` holds a value of any type.
    bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
    /// Removes `key`; nothing when it is missing.
    void deleteKey(const std::string& key);
    /// Removes every key (written at the next save).
    void deleteAll();

    /// Writes the file now if anything changed (after a write of tick() still under way); returns false
    /// (logged) when writing failed, and the store stays dirty so the next tick tries again.
    bool save();
    /// Saves at most once per `interval` seconds of wall/unscaled time while values change; the file is
    /// written on a worker thread. A failure is logged at a later tick and the store is dirty again.
    void tick(double now, double interval = 1.0);
    /// Waits for a write of tick() to reach the disk (or fail: then the store is dirty again).
    void finishWrites();
    /// Whether there are changes not yet written (or handed to the worker).
    bool dirty() const { return dirty_; }
    /// The file: `dir`/prefs.json.
    const std::string& path() const { return path_; }
    /// Number of writes made or handed to the worker (the trace and tests read it).
    int writes() const { return writes_; }

private:
    void load();
    std::string asideName() const;
    void moveAside(const std::string& why);
    bool saveFailed(const std::string& what);
    std::string text() const;
    std::string write(const std::string& data) const;
    void runWriter();
    void takeWriterResult();
    using V = std::variant<float, int, std::string>;
    std::string dir_, path_;
    std::map<std::string, V> values_;
    bool dirty_ = false;
    double lastSave_ = -1e9;
    int writes_ = 0;
    bool keepOff_ = false;  // a file there could not be read nor moved aside: never write over it
    bool failing_ = false;  // the last save failed (repeats are rate-limited in the log)
    // The worker's write: the text waiting for it, whether it is writing, the error of its last write.
    std::mutex m_;
    std::condition_variable cv_;
    std::optional<std::string> queued_;
    bool writing_ = false, stop_ = false;
    std::optional<std::string> written_;  // "" when the last write succeeded, else why it failed
    std::thread writer_;
};

}  // namespace engine
