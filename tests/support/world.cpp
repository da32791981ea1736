/*
 * Runs a whole runtime inside the test process: construction points it at its folders and hooks
 * the log and the trace into two vectors, stepping pushes frames through it, and the queries
 * search those vectors as plain text. Nothing here clears the vectors, so a count covers the
 * World's whole life. A scene has to be started through load or emptyScene before scene() is used.
 */
#include "world.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include <unistd.h>

#include "engine/core/scene.h"

namespace testing_support {
namespace fs = std::filesystem;

std::string sourceDir() {
    if (const char* s = std::getenv("WF_SOURCE_DIR"); s && *s) return s;
    return WF_SOURCE_DIR;
}

TempDir::TempDir() {
    // mkdtemp makes a folder no one else has: a folder left behind by an earlier process with the same
    // pid (one that ended without its destructors) must never hand its files to a new test.
    std::string pattern =
        (fs::temp_directory_path() / ("wf-test-" + std::to_string(::getpid()) + "-XXXXXX")).string();
    // mkdtemp writes the chosen name over the X's in place, so pattern holds the real path
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw fs::filesystem_error("mkdtemp", pattern, std::error_code(errno, std::generic_category()));
    path_ = pattern;
}
TempDir::~TempDir() {
    // With ec a failed delete is dropped; an exception leaving a destructor would end the test
    // program.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

namespace {
class EmptyBuilder : public engine::SceneBuilder {
public:
    std::optional<float> step(engine::Scene&, bool) override { return 1.f; }
};
}  // namespace

World::World(WorldOptions o) {
    engine::log::setConsole(false);
    // Hooked up before the runtime exists, so lines logged while it is being built are kept too.
    engine::log::setCapture(&logs_);
    engine::RuntimeOptions ro;
    if (o.scenesDir.empty()) {
        scenes_ = std::make_unique<TempDir>();
        std::ofstream(fs::path(scenes_->path()) / "build.json") << "{\"scenes\": []}";
        ro.scenesDir = scenes_->path();
    } else {
        ro.scenesDir = o.scenesDir;
    }
    ro.prefsDir = prefs_.path();
    ro.dataDir = o.dataDir.empty() ? prefs_.path() : o.dataDir;
    ro.registerTypes = o.registerTypes;
    ro.cacheDir = o.cacheDir;
    rt_ = std::make_unique<engine::Runtime>(std::move(ro));
    rt_->engine().trace().setSink([this](const std::string& line) { trace_.push_back(line); });
}

World::~World() {
    // The runtime goes first: its trace sink writes into trace_, which is declared after rt_ and
    // would otherwise be destroyed before it.
    rt_.reset();
    engine::log::setCapture(nullptr);
    engine::log::setConsole(true);
}

bool World::load(const std::string& scene) {
    return rt_->start(scene);
}

engine::Scene& World::emptyScene(const std::string& name) {
    // An empty file in the temporary folder so the scene manager can load it like any other.
    const std::string dir = rt_->files().dir();
    std::ofstream(fs::path(dir) / (name + ".json")) << "{\"scene\": \"" << name << "\", \"objects\": []}";
    rt_->start(name);
    return scene();
}

void World::frames(int n) {
    for (int i = 0; i < n; ++i) rt_->frame(1.f / 60.f);
}

void World::seconds(double s) {
    // The slack keeps rounding from costing one frame too many; s = 0 steps none.
    const double end = time() + s - 1e-9;
    while (time() < end) rt_->frame(1.f / 60.f);
}

double World::time() const {
    return rt_->engine().time().unscaledTime;
}

bool World::logged(const std::string& text) const {
    for (auto& [lv, line] : logs_)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

int World::errors() const {
    int n = 0;
    for (auto& [lv, line] : logs_) n += lv == engine::LogLevel::Error;
    return n;
}

std::vector<std::string> World::events(const std::string& ev) const {
    std::vector<std::string> out;
    // The closing quote makes the name match whole: "clip" does not find "clip.play".
    const std::string needle = "\"ev\":\"" + ev + "\"";
    for (auto& l : trace_)
        if (l.find(needle) != std::string::npos) out.push_back(l);
    return out;
}

}  // namespace testing_support
