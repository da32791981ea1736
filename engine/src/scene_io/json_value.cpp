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

std::optional<nlohmann::json> parseJsonText(const std::string& text, std::string* error) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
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
