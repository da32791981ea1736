// A preferences file as the game reads it at start (the player's settings checked), then a save of what
// was kept.
#include <filesystem>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "engine/prefs/settings.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::log::setConsole(false), true);
    (void)quiet;
    const std::string dir = fuzz::folder() + "/prefs";
    std::filesystem::remove_all(dir);  // asides of the last input
    std::filesystem::create_directories(dir);
    fuzz::writeInput("prefs/prefs.json", data, size);
    engine::Prefs p(dir);
    engine::repairSettings(p);  // as the runtime does at start
    (void)engine::readSettings(p);
    p.setInt("fuzz", 1);
    p.save();
    return 0;
}
