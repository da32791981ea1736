/*
 * Fills a writable folder with the shipped files it lacks; a file that fails is logged and skipped
 * while the rest go on.
 */
#include "data_folder.h"

#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/assets/assets.h"
#include "engine/core/log.h"

namespace engine {

void seedDataFiles(const std::string& shipped, const std::string& dataDir) {
    if (dataDir.empty() || !assets::isFolder(shipped)) return;
    for (const std::string& name : assets::list(shipped)) {
        const std::filesystem::path target = std::filesystem::path(dataDir) / name;
        std::error_code ec;
        // The error_code form does not throw; a failed check counts as absent, so the copy is
        // tried.
        if (std::filesystem::exists(target, ec)) continue;
        std::string err;
        const std::optional<std::string> content = assets::read(shipped + "/" + name, &err);
        if (!content) {
            log::error("Cannot read the shipped data file: " + err);
            continue;
        }
        // An error here is not checked, because the write below then fails and is logged.
        std::filesystem::create_directories(dataDir, ec);
        std::ofstream out(target, std::ios::binary);
        out << *content;
        if (!out) log::error("Cannot write '" + target.string() + "' into the data folder");
    }
}

}  // namespace engine
