#pragma once
// The asset layer: every file the game ships (scenes, libraries, sounds, fonts, images, texts) is read
// through it, from a folder during development or from one packed archive (a zip, the form the data takes
// inside an app package). A mounted pack acts as a folder at its own path: after mountPack("data.wfpak"),
// "data.wfpak/Main.json" is the archive's entry "Main.json", so code that joins a folder and a file name
// works the same on both. It sits below every other module and reports errors as text (callers log).
//
//   assets::mountPack("build/scenes.wfpak", &err);
//   auto text = assets::read("build/scenes.wfpak/build.json");

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine::assets {

/// The whole content of a shipped file (a file of a folder, or an entry of a mounted pack). nullopt, with
/// `error` set, when there is no such file or it cannot be read.
std::optional<std::string> read(const std::string& path, std::string* error = nullptr);
/// Whether `path` is a file (of a folder or of a mounted pack).
bool isFile(const std::string& path);
/// Whether `path` is a folder (or a folder inside a mounted pack, or a mounted pack itself).
bool isFolder(const std::string& path);
/// The names (not paths) of the files and folders directly in `dir`, sorted; empty when it is no folder.
std::vector<std::string> list(const std::string& dir);

/// Mounts a packed archive so that `file` reads as a folder. The file is opened through SDL, so on a
/// phone a relative path names a file of the app package's assets. Mounting a mounted pack again does
/// nothing. False, with `error` set, when the file is missing or no archive.
bool mountPack(const std::string& file, std::string* error);
/// Unmounts a pack mounted by mountPack (tests); false when it was not mounted.
bool unmountPack(const std::string& file);
/// Whether `path` is a mounted pack or lies inside one.
bool inPack(const std::string& path);

struct PackOptions {
    /// File name endings left out of the pack (the level input scripts are development files).
    std::vector<std::string> exclude{".input"};
    /// More files to put in: {name inside the pack, path of the file to read}.
    std::vector<std::pair<std::string, std::string>> extra;
};
struct PackSummary {
    /// Files written into the pack.
    int files = 0;
    /// Bytes of file data stored (the files' sizes summed, headers not counted).
    std::uint64_t bytes = 0;
};
/// Writes every file under `dir` (read through this layer) into the zip archive `out`, entries stored
/// uncompressed in name order with a fixed date, so the same folder gives the same pack byte for byte.
/// nullopt, with `error` set, when a file cannot be read or `out` cannot be written (nothing is left at
/// `out` then).
std::optional<PackSummary> writePack(const std::string& dir, const std::string& out, const PackOptions& o,
                                     std::string* error);

/// The platform's folder for the application's writable files (preferences, log, data folder): SDL's
/// preference path (on a phone, the app's own storage; on Linux $XDG_DATA_HOME/wardfive or
/// ~/.local/share/wardfive). Created when missing; "" when there is none.
std::string writableDir();

}  // namespace engine::assets
