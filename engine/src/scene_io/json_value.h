#pragma once
// Internal: JSON helpers shared by the scene loader.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {
struct Value;
Value valueFromJson(const nlohmann::json& j);
/// The largest scene or library file read (bytes); a larger one is refused with its size.
inline constexpr std::size_t kMaxJsonFileBytes = std::size_t(16) << 20;
/// The deepest nesting of arrays and objects in one file (an object with children takes two levels).
inline constexpr int kMaxJsonDepth = 512;
/// The file's text, through the asset layer (the parse refuses one over kMaxJsonFileBytes).
std::optional<std::string> readTextFile(const std::string& path);
/// Byte offset where `text` opens its (limit+1)th level of nesting, if it does (strings skipped).
std::optional<std::size_t> nestingBeyond(std::string_view text, int limit);
/// Parses JSON; a file over the size or nesting limit or a number beyond double range is an error.
std::optional<nlohmann::json> parseJsonText(const std::string& text, std::string* error);
/// The quick reader behind parseJsonText and parseJson: the same tree as nlohmann's parser (keys in
/// key order, a repeated key's last value, a positive integer unsigned, "-0" an integer 0) in one pass
/// over the text, or nothing where it declines (any error, nesting past kMaxJsonDepth, a byte-order
/// mark, a NUL byte, which nlohmann takes for the end of the text): the callers then check the limits
/// and ask nlohmann's parser, which gives its own result or error message.
std::optional<nlohmann::json> quickJson(std::string_view text);
/// As quickJson, straight into the Value tree that valueFromJson makes of nlohmann's.
std::optional<Value> quickValue(std::string_view text);
}  // namespace engine
