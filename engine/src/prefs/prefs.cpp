/*
 * Holds typed key-value preferences in memory and mirrors them to a JSON file. Setters touch only
 * memory and mark it dirty; save() writes at once on the calling thread, while tick() hands the
 * serialized text to a worker thread and collects its result on a later call. The mutex covers
 * just that hand-over (queued_, writing_, written_, stop_), so the values and the other flags
 * belong to the thread that calls the public methods. Once keepOff_ is set, nothing is written for
 * the rest of the run.
 */
#include "engine/prefs/prefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/assets/assets.h"
#include "engine/core/log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {
// A preferences file is a few hundred bytes; anything this large is not ours.
constexpr std::size_t kMaxFileBytes = 4u << 20;

// One write may take fewer bytes than asked, so it loops until nothing is left. On failure errno
// still holds the cause for the caller.
bool writeAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Call it right after the failing call: a close or remove in between may change errno.
std::string lastError() {
    return std::strerror(errno);
}

// One entry of the "values" object; returns what is wrong with it, or "" with `out` set.
std::string readEntry(const nlohmann::json& e, std::variant<float, int, std::string>& out) {
    if (!e.is_object()) return "not an object of \"t\" and \"v\"";
    const auto t = e.find("t");
    const auto v = e.find("v");
    if (t == e.end() || !t->is_string() || v == e.end()) return "needs a \"t\" string and a \"v\"";
    const std::string& type = t->get_ref<const std::string&>();
    if (type == "float") {
        if (!v->is_number()) return "a float that is not a number";
        const double d = v->get<double>();
        // Checked as a double, before the cast: 1e39 is finite here but does not fit a float.
        if (!std::isfinite(d) || std::fabs(d) > double(FLT_MAX)) return "a float out of range";
        out = static_cast<float>(d);
    } else if (type == "int") {
        // The parser stores non-negative whole numbers as unsigned and negative ones as signed,
        // hence two branches. is_number_integer() is true for both, so unsigned goes first:
        // 3000000000 is refused here, -5 is handled below.
        if (v->is_number_unsigned()) {
            if (v->get<std::uint64_t>() > std::uint64_t(INT_MAX)) return "an int out of range";
            out = static_cast<int>(v->get<std::uint64_t>());
        } else if (v->is_number_integer()) {
            const std::int64_t i = v->get<std::int64_t>();
            if (i < INT_MIN || i > INT_MAX) return "an int out of range";
            out = static_cast<int>(i);
        } else {
            return v->is_number() ? "an int that is not a whole number in range"
                                  : "an int that is not a number";
        }
    } else if (type == "string") {
        if (!v->is_string()) return "a string that is not a string";
        out = v->get<std::string>();
    } else {
        return "unknown type '" + type + "'";
    }
    return "";
}
}  // namespace

Prefs::Prefs(std::string dir) : dir_(std::move(dir)), path_((fs::path(dir_) / "prefs.json").string()) {
    load();
}

std::string Prefs::defaultDir() {
    const std::string platform = assets::writableDir();
    return platform.empty() ? ".wardfive" : platform;
}

std::string Prefs::asideName() const {
    // Seconds are not enough: two bad files in one second each keep their own name.
    const std::string stem = path_ + ".corrupt-" + std::to_string(std::time(nullptr));
    std::error_code ec;
    // Tries the plain name, then "-1", "-2" and so on. symlink_status does not follow links, so a
    // dangling link counts as taken too.
    for (int n = 0;; ++n) {
        std::string name = n == 0 ? stem : stem + "-" + std::to_string(n);
        if (!fs::exists(fs::symlink_status(name, ec))) return name;
    }
}

// Called from load() before any value is stored, so the run starts empty. After a successful move
// the path is free and later saves create a new file.
void Prefs::moveAside(const std::string& why) {
    const std::string aside = asideName();
    if (std::rename(path_.c_str(), aside.c_str()) == 0) {
        log::error("Preferences file '" + path_ + "' " + why + "; moved to '" + aside +
                   "', starting from defaults");
    } else {
        const std::string reason = lastError();
        // Saving over it would lose what the player had: this run keeps the store in memory only.
        keepOff_ = true;
        log::error("Preferences file '" + path_ + "' " + why + " and could not be moved aside to '" + aside +
                   "' (" + reason + "); starting from defaults, it is not overwritten");
    }
}

void Prefs::load() {
    // Non-blocking, so a FIFO in the file's place cannot stall the start.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR) {  // a missing file is the first run
            keepOff_ = true;
            log::error("Cannot read preferences '" + path_ + "' (" + lastError() +
                       "); starting from defaults, it is not overwritten");
        }
        return;
    }
    struct stat st {};
    // Asks the open descriptor, not the path, so the answer is about the very file that is read
    // below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return moveAside("is not a regular file");
    }
    if (static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes) {
        ::close(fd);
        return moveAside("is larger than " + std::to_string(kMaxFileBytes) + " bytes");
    }
    std::string text;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        // The file can grow after the size check, so the read itself is bounded as well, to at
        // most one buffer past the limit.
        if (text.size() > kMaxFileBytes) break;
    }
    ::close(fd);

    // With exceptions off, a parse error comes back as a discarded value. An empty file is one as
    // well and is moved aside.
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return moveAside("is not valid JSON");
    if (!j.is_object() || !j.contains("values") || !j["values"].is_object())
        return moveAside("has no \"values\" object");
    std::vector<std::pair<std::string, std::string>> bad;
    for (auto& [k, v] : j["values"].items()) {
        V value;
        if (std::string why = readEntry(v, value); why.empty())
            values_[k] = std::move(value);
        else
            bad.emplace_back(k, std::move(why));
    }
    // A wholly valid file leaves dirty_ unset, so loading alone causes no rewrite.
    if (bad.empty()) return;
    // Keep every valid entry; the whole file is copied aside so the bad ones are not lost, and the next
    // save writes the valid ones back.
    const std::string aside = asideName();
    std::error_code ec;
    fs::copy_file(path_, aside, fs::copy_options::none, ec);
    const std::string kept =
        ec ? " (could not be copied aside: " + ec.message() + ")" : ", the file is kept as '" + aside + "'";
    // With no copy, a save would destroy the rejected entries, so saving is turned off.
    if (ec) keepOff_ = true;
    for (auto& [k, why] : bad)
        log::error("Preferences file '" + path_ + "': entry '" + k + "' is " + why + "; left out" + kept);
    if (!ec) dirty_ = true;
}

// A stored int is widened to float, but getInt does not go the other way: a stored 2.0 gives its
// default.
float Prefs::getFloat(const std::string& key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    if (auto* i = std::get_if<int>(&it->second)) return static_cast<float>(*i);
    return def;
}
int Prefs::getInt(const std::string& key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return def;
}
std::string Prefs::getString(const std::string& key, const std::string& def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return def;
}

void Prefs::setFloat(const std::string& key, float v) {
    if (!std::isfinite(v)) {
        // JSON has no NaN or infinity: such a value would be written as null and lose the file.
        log::error("Preferences: refused a non-finite value for '" + key + "'; the old value is kept");
        return;
    }
    auto it = values_.find(key);
    // Variants are equal only if type and value both match: setFloat(1) over a stored int 1
    // changes the type and marks the store dirty. An equal value costs no write.
    if (it != values_.end() && it->second == V(v)) return;
    values_[key] = v;
    dirty_ = true;
}
void Prefs::setInt(const std::string& key, int v) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == V(v)) return;
    values_[key] = v;
    dirty_ = true;
}
void Prefs::setString(const std::string& key, const std::string& v) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == V(v)) return;
    values_[key] = v;
    dirty_ = true;
}
void Prefs::deleteKey(const std::string& key) {
    if (values_.erase(key)) dirty_ = true;
}
void Prefs::deleteAll() {
    if (!values_.empty()) dirty_ = true;
    values_.clear();
}

// The first failure of a series is logged in full and the repeats go through errorOnce, until a
// successful write clears failing_. The result is always false, so save() can return it directly.
bool Prefs::saveFailed(const std::string& what) {
    // Retried at the next tick; a failure that repeats every second is reported with its count.
    const std::string msg = "Cannot save preferences to '" + path_ + "': " + what;
    if (failing_)
        log::errorOnce("prefs.save", msg);
    else
        log::error(msg);
    failing_ = true;
    return false;
}

// The "t" tag lets readEntry restore the exact type. Invalid UTF-8 in a string is replaced on
// output, where the default handler would throw.
std::string Prefs::text() const {
    nlohmann::json vals = nlohmann::json::object();
    for (auto& [k, v] : values_) {
        if (auto* f = std::get_if<float>(&v))
            vals[k] = {{"t", "float"}, {"v", *f}};
        else if (auto* i = std::get_if<int>(&v))
            vals[k] = {{"t", "int"}, {"v", *i}};
        else
            vals[k] = {{"t", "string"}, {"v", std::get<std::string>(v)}};
    }
    return nlohmann::json{{"version", 1}, {"values", vals}}.dump(1, ' ', false,
                                                                 nlohmann::json::error_handler_t::replace) +
           "\n";
}

// Returns "" on success, else the reason. It reads only dir_ and path_, so the worker can run it
// without the lock. The data goes to a temporary file that is renamed over the real one, so a
// reader finds either the old file or the new one, whole.
std::string Prefs::write(const std::string& data) const {
    std::error_code ec;
    fs::create_directories(dir_, ec);
    if (ec) return "cannot make the folder '" + dir_ + "' (" + ec.message() + ")";
    std::string tmp = path_ + ".tmp";
    // O_TRUNC reuses a leftover from an interrupted save. O_NOFOLLOW refuses a symbolic link, and
    // O_NONBLOCK makes a FIFO without a reader fail instead of hanging.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd >= 0) {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        // Something that is not our temporary file is in its place: write beside it under a unique name.
        tmp = path_ + ".tmp-XXXXXX";
        // mkstemp fills in the X's inside `tmp`, so the rename and the clean-up below use the real
        // name.
        fd = ::mkstemp(tmp.data());
        if (fd < 0) return "cannot create a temporary file in '" + dir_ + "' (" + lastError() + ")";
        ::fchmod(fd, 0644);
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on an incomplete file.
    if (!writeAll(fd, data) || ::fsync(fd) != 0) {
        const std::string reason = lastError();
        ::close(fd);
        std::remove(tmp.c_str());
        return "cannot write '" + tmp + "' (" + reason + ")";
    }
    ::close(fd);
    if (std::rename(tmp.c_str(), path_.c_str()) != 0) {
        const std::string reason = lastError();
        std::remove(tmp.c_str());
        return "cannot rename '" + tmp + "' to it (" + reason + ")";
    }
    // Best effort: if the folder cannot be opened, the save still counts as done.
    if (const int dfd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);  // make the rename itself durable
        ::close(dfd);
    }
    return "";
}

// Worker loop. It holds the lock except while writing, so tick() can queue newer text during a
// slow write.
void Prefs::runWriter() {
    std::unique_lock lock(m_);
    for (;;) {
        cv_.wait(lock, [this] { return stop_ || queued_; });
        // A stop with text still queued falls through and writes it first.
        if (!queued_) return;  // stopping, nothing left to write
        const std::string data = std::move(*queued_);
        // Moving out of an optional leaves it engaged; without the reset the loop would write
        // again.
        queued_.reset();
        // Set before unlocking, so finishWrites() cannot find the queue empty while the write is
        // still running.
        writing_ = true;
        lock.unlock();
        std::string error = write(data);
        lock.lock();
        writing_ = false;
        written_ = std::move(error);
        cv_.notify_all();
    }
}

void Prefs::takeWriterResult() {
    std::optional<std::string> result;
    {
        std::lock_guard lock(m_);
        result = std::move(written_);
        written_.reset();
    }
    if (!result) return;
    if (result->empty()) {
        failing_ = false;
        return;
    }
    // tick() cleared the flag when it queued the text, so a failed write has to set it again.
    dirty_ = true;  // the values are still to be written: the next tick tries again
    saveFailed(*result);
}

// Returns at once if no worker was ever started. The lock ends before takeWriterResult(), which
// locks the same mutex itself.
void Prefs::finishWrites() {
    {
        std::unique_lock lock(m_);
        cv_.wait(lock, [this] { return !queued_ && !writing_; });
    }
    takeWriterResult();
}

Prefs::~Prefs() {
    {
        // Set under the lock so that the worker cannot miss it between testing its condition and
        // going to sleep. Changes that were never queued are not written here; call save() first
        // to keep them.
        std::lock_guard lock(m_);
        stop_ = true;
    }
    cv_.notify_all();
    if (writer_.joinable()) writer_.join();  // the worker writes what it has waiting before it stops
}

bool Prefs::save() {
    // Must come first: it keeps two writers off the same temporary file, and a failed background
    // write makes the store dirty again, so this call retries it.
    finishWrites();
    if (!dirty_) return true;
    if (keepOff_) return saveFailed("the file there could not be read or moved aside and is not overwritten");
    if (const std::string error = write(text()); !error.empty()) return saveFailed(error);
    dirty_ = false;
    failing_ = false;
    ++writes_;
    return true;
}

void Prefs::tick(double now, double interval) {
    takeWriterResult();
    if (!dirty_ || now - lastSave_ < interval) return;
    // Set before the keepOff_ test, so a blocked save is also reported once per interval. With an
    // interval of 1 and a last save at 10.0, a tick at 10.4 does nothing and one at 11.0 goes
    // ahead.
    lastSave_ = now;
    if (keepOff_) {
        saveFailed("the file there could not be read or moved aside and is not overwritten");
        return;
    }
    {
        std::lock_guard lock(m_);
        queued_ = text();  // a write still waiting is replaced: it held older values
    }
    // Started on first need. The text is queued already, so the new thread finds it even if the
    // notify comes before its wait.
    if (!writer_.joinable()) writer_ = std::thread([this] { runWriter(); });
    cv_.notify_all();
    // Cleared on hand-over, not on completion, so a setter called during the write marks the store
    // dirty for the next round.
    dirty_ = false;
    ++writes_;
}

}  // namespace engine
