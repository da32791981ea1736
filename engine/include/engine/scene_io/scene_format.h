#pragma once
// The one canonical layout of scene, prefab, text and library files (`wardfive fmt`): keys in a fixed
// order, an object's header on one or two lines, each component on one line where it fits in 120
// columns, vectors and colours inline. The layout is a function of the parsed JSON alone, so formatting
// is deterministic and formatting a formatted file changes nothing.

#include <optional>
#include <string>
#include <vector>

#include "engine/scene_io/scene_loader.h"

namespace engine {

/// The canonical text of a JSON file's text; std::nullopt with `error` set if it is not valid JSON.
std::optional<std::string> formatSceneText(const std::string& text, std::string* error);

/// Every .json file under `path` (itself if it is a file; a folder is searched recursively), sorted.
std::vector<std::string> jsonFilesUnder(const std::string& path);

/// One issue per file under `paths` that is not valid JSON or not in the canonical layout.
std::vector<SceneIssue> checkSceneFormat(const std::vector<std::string>& paths);

}  // namespace engine
