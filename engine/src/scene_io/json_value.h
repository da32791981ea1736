#pragma once
// Internal: JSON helpers shared by the scene loader.
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {
struct Value;
Value valueFromJson(const nlohmann::json& j);
std::optional<std::string> readTextFile(const std::string& path);
std::optional<nlohmann::json> parseJsonText(const std::string& text, std::string* error);
}  // namespace engine
