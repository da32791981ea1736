#pragma once
// Internal: the checks a scene file's numbers pass before they reach a transform or a setting.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene_io/scene_loader.h"

namespace engine {
/// Reads a number within +-`bound` into `out`; returns "" or what is wrong ("expected a number",
/// "1e+39 is beyond +-100000").
std::string checkedNumber(const nlohmann::json& j, float bound, float& out);
}  // namespace engine
