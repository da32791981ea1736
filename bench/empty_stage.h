#pragma once
// A runtime on an empty scene in a folder of its own, for benchmarks that add their objects in code.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/runtime/runtime.h"

namespace bench_support {

struct EmptyStage {
    std::filesystem::path dir;
    std::unique_ptr<engine::Runtime> rt;
    engine::Scene* scene = nullptr;

    /// `tag` names the temporary folder (one per process and tag); `types` registers extra behaviours.
    explicit EmptyStage(const std::string& tag, std::function<void(engine::Registry&)> types = {}) {
        dir = std::filesystem::temp_directory_path() / ("wf-bench-" + std::to_string(::getpid()) + "-" + tag);
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "build.json") << R"({"scenes":["s"]})";
        std::ofstream(dir / "s.json") << R"({"scene": "s", "objects": []})";
        engine::log::setConsole(false);
        engine::RuntimeOptions o;
        o.scenesDir = dir.string();
        o.prefsDir = dir.string();
        o.registerTypes = std::move(types);
        rt = std::make_unique<engine::Runtime>(o);
        rt->start("s");
        scene = rt->engine().activeScene();
    }
    ~EmptyStage() {
        rt.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    EmptyStage(const EmptyStage&) = delete;
    EmptyStage& operator=(const EmptyStage&) = delete;
};

}  // namespace bench_support
