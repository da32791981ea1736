// A library file as the scenes folder's clips and animators are read; the first input byte picks
// which (the rest is the file).
#include "engine/anim/animator.h"
#include "engine/anim/clip.h"
#include "engine/core/log.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::log::setConsole(false), true);
    (void)quiet;
    if (size == 0) return 0;
    const std::string path = fuzz::writeInput("library.json", data + 1, size - 1);
    std::vector<std::string> errors;
    switch (data[0] % 2) {
        case 0: {
            engine::ClipLibrary lib;
            lib.loadFile(path, &errors);
            break;
        }
        default: {
            engine::ControllerLibrary lib;
            lib.loadFile(path, &errors);
        }
    }
    return 0;
}
