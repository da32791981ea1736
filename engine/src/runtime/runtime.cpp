/*
 * Assembles a game from its options and the engine modules that are compiled in, then drives it
 * frame by frame. The constructor sets up types, log, trace, scene source, preferences and
 * services in that order and installs the systems near the end; start() then loads a scene and
 * frame() steps it. Preferences are saved on going to the background, on a scene switch and at
 * shutdown, and ticked each frame; a change in their write count is what puts a "prefs.write"
 * event in the trace.
 */
#include "engine/runtime/runtime.h"

#include <filesystem>

#include "data_folder.h"

#include "engine/assets/assets.h"
#include "engine/core/log.h"

// Each engine module that exists adds its types and its system here.
#if WF_HAS_MESH
#include "engine/mesh/model.h"
#endif
#if WF_HAS_PHYSICS
#include "engine/physics/module.h"
#endif
#if WF_HAS_NAV
#include "engine/nav/module.h"
#include "engine/nav/nav_mesh.h"
#endif
#if WF_HAS_ANIM
#include "engine/anim/module.h"
#endif
#if WF_HAS_AUDIO
#include "engine/audio/module.h"
#endif
#if WF_HAS_UI
#include "engine/ui/gui.h"
#include "engine/ui/module.h"
#include "engine/ui/ui.h"
#endif
#if WF_HAS_RENDER
#include "engine/render/module.h"
#endif

namespace engine {

void registerEngineTypes([[maybe_unused]] Registry& reg) {
#if WF_HAS_PHYSICS
    physics::registerTypes(reg);
#endif
#if WF_HAS_NAV
    nav::registerTypes(reg);
#endif
#if WF_HAS_ANIM
    anim::registerTypes(reg);
#endif
#if WF_HAS_AUDIO
    audio::registerTypes(reg);
#endif
#if WF_HAS_UI
    ui::registerTypes(reg);
#endif
#if WF_HAS_RENDER
    render::registerTypes(reg);
#endif
}

std::vector<std::string> checkLibraries([[maybe_unused]] const std::string& scenesDir) {
    std::vector<std::string> problems;
    // Appends one module's findings to the list. A build without mesh, animation and audio never
    // calls it, hence the attribute.
    [[maybe_unused]] auto add = [&](std::vector<std::string> more) {
        problems.insert(problems.end(), more.begin(), more.end());
    };
#if WF_HAS_MESH
    add(mesh::checkModels(scenesDir));
#endif
#if WF_HAS_ANIM
    add(anim::checkLibraries(scenesDir));
#endif
#if WF_HAS_AUDIO
    add(audio::checkLibraries(scenesDir));
#endif
    return problems;
}

std::vector<std::pair<std::string, std::string>> bakeNavMeshes(RuntimeOptions o, const std::string& dir) {
    // `o` is a copy, so the caller's options stay as they were. The cache folder becomes `dir`,
    // the same folder in which keptMeshPath() places each scene's mesh below.
    o.cacheDir = dir;
    o.tracePath.clear();
    o.headless = true;
    std::vector<std::string> scenes;
    {
        // Serves only to read the build list; the block ends it before the loop creates the next
        // runtime, so two never exist at once.
        Runtime rt(o);
        scenes = rt.engine().scenes().buildList();
    }
    std::vector<std::pair<std::string, std::string>> files;
#if WF_HAS_NAV
    for (const std::string& scene : scenes) {
        // A runtime each: every scene as a new game first loads it, nothing carried over from another.
        Runtime rt(o);
        const NavMesh* nav = rt.engine().service<NavMesh>();
        const std::string path = NavMesh::keptMeshPath(dir, scene);
        // A scene is left out when it does not load, has no mesh or has no file on disk. Each
        // entry pairs a name under "navmesh/" with the path the file was written to.
        if (rt.start(scene) && nav && nav->hasMesh() && assets::isFile(path))
            files.emplace_back("navmesh/" + std::filesystem::path(path).filename().string(), path);
    }
#endif
    return files;
}

namespace {
void installModules([[maybe_unused]] Runtime& rt) {
    // Taken after the constructor has settled the options, so with a data pack scenesDir is
    // already the pack's path.
    [[maybe_unused]] const ModuleSettings settings{.scenesDir = rt.options().scenesDir,
                                                   .headless = rt.options().headless,
                                                   .cacheDir = rt.options().cacheDir};
#if WF_HAS_MESH
    rt.adopt(mesh::makeSystem(rt.engine(), settings));
#endif
#if WF_HAS_PHYSICS
    rt.adopt(physics::makeSystem(rt.engine(), settings));
#endif
#if WF_HAS_NAV
    rt.adopt(nav::makeSystem(rt.engine(), settings));
#endif
#if WF_HAS_ANIM
    rt.adopt(anim::makeSystem(rt.engine(), settings));
#endif
#if WF_HAS_AUDIO
    rt.adopt(audio::makeSystem(rt.engine(), settings));
#endif
#if WF_HAS_UI
    rt.adopt(ui::makeSystem(rt.engine(), settings));
#endif
#if WF_HAS_RENDER
    rt.adopt(render::makeSystem(rt.engine(), settings));
#endif
}
}  // namespace

Runtime::Runtime(RuntimeOptions opts) : opts_(std::move(opts)) {
    // Types are registered before the engine and the scene files receive the registry, the
    // engine's own first and the game's after them.
    registerEngineTypes(registry_);
    if (opts_.registerTypes) opts_.registerTypes(registry_);
    engine_ = std::make_unique<Engine>(&registry_);
    // An explicit path wins; otherwise the log goes into the preferences folder, the given one or
    // the default.
    const std::string logPath =
        !opts_.logPath.empty()
            ? opts_.logPath
            : (std::filesystem::path(opts_.prefsDir.empty() ? Prefs::defaultDir() : opts_.prefsDir) /
               "wardfive.log")
                  .string();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(logPath).parent_path(), ec);
    // The game runs on without its log file (the console and the trace still have every line).
    if (!log::setFile(logPath)) log::warn("Cannot open the log file '" + logPath + "'");
    if (!opts_.tracePath.empty() && !engine_->trace().open(opts_.tracePath))
        log::error("Cannot open the trace file '" + opts_.tracePath + "'");
    std::string detailError;
    // Detail text that cannot be parsed is logged and leaves the trace's detail unchanged; the run
    // goes on.
    if (auto mask = parseTraceDetail(opts_.traceDetail, &detailError))
        engine_->trace().setDetail(*mask);
    else
        log::error("--trace-detail: " + detailError);
    if (!opts_.dataPack.empty()) {
        // An unreadable pack is not replaced by the folder: the run then finds no scene and says so.
        std::string err;
        if (!assets::mountPack(opts_.dataPack, &err)) log::error("Cannot read the data pack: " + err);
        // From here on the pack's path takes the place of the scenes folder for the scene files,
        // the shipped data and the modules alike.
        opts_.scenesDir = opts_.dataPack;
    }
    files_ = std::make_unique<SceneFiles>(opts_.scenesDir, &registry_);
    files_->setLanguage(opts_.language);
#ifdef __ANDROID__
    if (opts_.controls.empty()) opts_.controls = "touch";
#endif
    // An explicit choice wins on every platform; only an empty one falls back to "desktop", or to
    // the "touch" set above on Android.
    files_->setControls(opts_.controls.empty() ? "desktop" : opts_.controls);
    engine_->scenes().setSource(files_.get());
    engine_->scenes().setBuildList(files_->readBuildList());
    prefs_ = std::make_unique<Prefs>(opts_.prefsDir.empty() ? Prefs::defaultDir() : opts_.prefsDir);
    engine_->setService<Prefs>(prefs_.get());
    repairSettings(*prefs_);
    engine_->setService<Runtime>(this);
    engine_->setService<SceneFiles>(files_.get());  // the texts, for labels made at run time
    if (opts_.dataDir.empty()) opts_.dataDir = Prefs::defaultDir();
    engine_->dataPath = opts_.dataDir;
    // Needs both scenesDir and dataDir in their final form, so it comes after the pack and the
    // default folder are settled.
    seedDataFolder();
    // A mobile platform may end an application in the background without further notice, so
    // preferences and trace are written out now rather than at shutdown.
    engine_->setAppEventHandler([this](AppEvent e) {
        if (e != AppEvent::Background) return;
        const int before = prefs_->writes();
        prefs_->save();
        if (prefs_->writes() != before && engine_->trace().enabled()) engine_->trace().emit("prefs.write");
        engine_->trace().flush();
    });
    engine_->scenes().onSwitched([this](Scene&) {
        const int before = prefs_->writes();
        prefs_->save();
        if (prefs_->writes() != before && engine_->trace().enabled()) engine_->trace().emit("prefs.write");
    });
    // Comes after the services and the data path are set, so a module can already find them while
    // its system is being made.
    installModules(*this);
#if WF_HAS_AUDIO
    // The clips a scene names are started on the worker as soon as its file is read.
    if (auto* audio = engine_->service<AudioSystem>())
        files_->addReadHook({AudioSystem::namesClips, [audio](const auto& cs) { audio->sceneRead(cs); }});
#endif
}

void Runtime::seedDataFolder() {
    seedDataFiles(opts_.scenesDir + "/data", opts_.dataDir);
}

Runtime::~Runtime() {
    // Must run while the engine still exists, since it writes to the engine's trace.
    shutdown();
    // Scenes go before the systems that their components talk to.
    engine_.reset();
    systems_.clear();
    log::setFile("");
}

// The engine gets a plain pointer and the runtime keeps ownership, so systems_ may be cleared only
// once the engine is gone.
void Runtime::adopt(std::unique_ptr<System> s) {
    engine_->addSystem(s.get());
    systems_.push_back(std::move(s));
}

bool Runtime::start(const std::string& scene) {
    return engine_->scenes().loadNow(scene);
}

void Runtime::applySettings() {
    const PlayerSettings s = readSettings(*prefs_);
    // frame() calls this each time; unchanged settings end here, so the work below is done only on
    // the first call and after a change.
    if (applied_ && *applied_ == s) return;
    const bool first = !applied_;
    const PlayerSettings was = applied_.value_or(PlayerSettings{});
    applied_ = s;
    // Inverting negates the vertical scale only: a sensitivity of 2 gives (2, -2).
    engine_->input().setLookScale(
        Vec2(s.lookSensitivity, s.lookInvert ? -s.lookSensitivity : s.lookSensitivity));
#if WF_HAS_UI
    if (auto* ui = engine_->service<ui::Ui>()) ui->setTextScale(s.captionSize);
    if (auto* gui = engine_->service<ui::Gui>()) gui->setTextScale(s.captionSize);
#endif
#if WF_HAS_AUDIO
    auto* audio = engine_->service<AudioSystem>();
    if (!audio) return;
    const struct {
        const char* key;
        const char* param;
        float value, old;
    } volumes[] = {{"musicVolume", "MusicVolume", s.musicVolume, was.musicVolume},
                   {"effectsVolume", "SoundEffectVolume", s.effectsVolume, was.effectsVolume}};
    // A volume the player never stored is skipped, which leaves the mixers at their own value.
    // Stored ones are all sent on the first call, later only those that changed.
    for (const auto& v : volumes) {
        if (!prefs_->hasKey(v.key) || (!first && v.value == v.old)) continue;
        for (AudioMixer* m : audio->mixers())
            if (m->getFloat(v.param)) m->setFloat(v.param, v.value);
    }
#else
    (void)was;
    (void)first;
#endif
}

void Runtime::frame(float dt) {
    // The lock is held for the whole frame, settings and preferences included. Settings come first
    // so that this frame already runs with them.
    std::lock_guard lock(engine_->frameMutex());
    applySettings();
    engine_->frame(dt);
    const int before = prefs_->writes();
    prefs_->tick(engine_->time().unscaledTime);
    if (prefs_->writes() != before && engine_->trace().enabled()) engine_->trace().emit("prefs.write");
}

void Runtime::shutdown() {
    // Lets the destructor call this again after an explicit shutdown without saving or closing
    // twice.
    if (shut_) return;
    shut_ = true;
    const int before = prefs_->writes();
    prefs_->save();
    // The event has to be emitted before the trace is closed below.
    if (prefs_->writes() != before && engine_->trace().enabled()) engine_->trace().emit("prefs.write");
    engine_->trace().close();
}

}  // namespace engine
