// JSON text to engine Values (nlohmann/json stays inside this module).

#include <nlohmann/json.hpp>

#include "engine/assets/assets.h"
#include "engine/core/registry.h"
#include "engine/scene_io/scene_loader.h"
#include "json_value.h"

namespace engine {

Value valueFromJson(const nlohmann::json& j) {
    Value v;
    switch (j.type()) {
        case nlohmann::json::value_t::null:
            break;
        case nlohmann::json::value_t::boolean:
            v = Value::boolean(j.get<bool>());
            break;
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            v = Value::number(j.get<double>());
            break;
        case nlohmann::json::value_t::string:
            v = Value::string(j.get<std::string>());
            break;
        case nlohmann::json::value_t::array:
            v.kind = Value::Kind::Array;
            for (auto& x : j) v.items.push_back(valueFromJson(x));
            break;
        case nlohmann::json::value_t::object:
            v.kind = Value::Kind::Object;
            for (auto& [k, x] : j.items()) v.members.emplace_back(k, valueFromJson(x));
            break;
        default:
            break;
    }
    return v;
}

std::optional<std::string> readTextFile(const std::string& path) {
    return assets::read(path);
}

std::optional<std::size_t> nestingBeyond(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::nullopt;
}

std::optional<nlohmann::json> parseJsonText(const std::string& text, std::string* error) {
    if (text.size() > kMaxJsonFileBytes) {
        if (error) *error = "larger than " + std::to_string(kMaxJsonFileBytes >> 20) + " MiB";
        return std::nullopt;
    }
    // Checked before anything recursive (the parse tree, its conversion, the loader) sees it.
    if (auto at = nestingBeyond(text, kMaxJsonDepth)) {
        if (error)
            *error = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels (at byte " +
                     std::to_string(*at) + ")";
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {  // parse_error, or out_of_range for 1e400
        if (error) *error = std::string("not valid JSON: ") + e.what();
        return std::nullopt;
    }
}

std::optional<Value> parseJson(const std::string& text, std::string* error) {
    auto j = parseJsonText(text, error);
    if (!j) return std::nullopt;
    return valueFromJson(*j);
}

std::optional<Value> readJsonFile(const std::string& path, std::string* error) {
    auto text = readTextFile(path);
    if (!text) {
        if (error) *error = "cannot open '" + path + "'";
        return std::nullopt;
    }
    auto v = parseJson(*text, error);
    if (!v && error) *error = path + ": " + *error;
    return v;
}

}  // namespace engine
