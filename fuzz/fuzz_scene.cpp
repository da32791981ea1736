// A scene file as `wardfive validate` and a load read it, with every engine type registered.
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/runtime/runtime.h"
#include "engine/scene_io/scene_loader.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static engine::Registry* reg = [] {
        engine::log::setConsole(false);
        auto* r = new engine::Registry;
        engine::registerEngineTypes(*r);
        return r;
    }();
    const std::string path = fuzz::writeInput("scene.json", data, size);
    engine::SceneFiles files(fuzz::folder(), reg);
    files.validate(path);
    return 0;
}
