#include "engine/prefs/prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/assets/assets.h"
#include "engine/core/log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {
bool writeAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}
}  // namespace

Prefs::Prefs(std::string dir) : dir_(std::move(dir)), path_((fs::path(dir_) / "prefs.json").string()) {
    load();
}

std::string Prefs::defaultDir() {
    const std::string platform = assets::writableDir();
    return platform.empty() ? ".wardfive" : platform;
}

void Prefs::load() {
    std::ifstream f(path_, std::ios::binary);
    if (!f) return;  // first run
    std::ostringstream ss;
    ss << f.rdbuf();
    f.close();
    try {
        const auto j = nlohmann::json::parse(ss.str());
        if (!j.is_object() || !j.contains("values") || !j["values"].is_object())
            throw std::runtime_error("no \"values\" object");
        for (auto& [k, v] : j["values"].items()) {
            if (!v.is_object() || !v.contains("t") || !v.contains("v"))
                throw std::runtime_error("bad entry '" + k + "'");
            const std::string t = v["t"].get<std::string>();
            if (t == "float")
                values_[k] = v["v"].get<float>();
            else if (t == "int")
                values_[k] = v["v"].get<int>();
            else if (t == "string")
                values_[k] = v["v"].get<std::string>();
            else
                throw std::runtime_error("bad type of '" + k + "'");
        }
    } catch (const std::exception& e) {
        values_.clear();
        // Keep the damaged file for inspection; never delete what the player had.
        const std::string aside = path_ + ".corrupt-" + std::to_string(std::time(nullptr));
        std::error_code ec;
        fs::rename(path_, aside, ec);
        log::error("Preferences file '" + path_ + "' is unreadable (" + e.what() + "); moved to '" + aside +
                   "', starting from defaults");
    }
}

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
    auto it = values_.find(key);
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

bool Prefs::save() {
    if (!dirty_) return true;
    nlohmann::json vals = nlohmann::json::object();
    for (auto& [k, v] : values_) {
        if (auto* f = std::get_if<float>(&v))
            vals[k] = {{"t", "float"}, {"v", *f}};
        else if (auto* i = std::get_if<int>(&v))
            vals[k] = {{"t", "int"}, {"v", *i}};
        else
            vals[k] = {{"t", "string"}, {"v", std::get<std::string>(v)}};
    }
    const std::string data = nlohmann::json{{"version", 1}, {"values", vals}}.dump(1) + "\n";
    std::error_code ec;
    fs::create_directories(dir_, ec);
    const std::string tmp = path_ + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        log::error("Cannot write preferences to '" + tmp + "'");
        return false;
    }
    const bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || std::rename(tmp.c_str(), path_.c_str()) != 0) {
        log::error("Cannot write preferences to '" + path_ + "'");
        std::remove(tmp.c_str());
        return false;
    }
    if (const int dfd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);  // make the rename itself durable
        ::close(dfd);
    }
    dirty_ = false;
    ++writes_;
    return true;
}

void Prefs::tick(double now, double interval) {
    if (dirty_ && now - lastSave_ >= interval) {
        lastSave_ = now;
        save();
    }
}

}  // namespace engine
