// The quick JSON reader held to nlohmann's parser on any text: where it reads a text, nlohmann reads it
// to the same tree, types included, and the Values it builds are those nlohmann's tree gives. A text it
// declines goes to nlohmann in the game, so only what it takes is checked.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/src/scene_io/json_value.h"
#include "tests/support/same_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto tree = engine::quickJson(text);
    const auto values = engine::quickValue(text);
    if (tree.has_value() != values.has_value()) std::abort();
    if (!tree) return 0;
    nlohmann::json reference;
    try {
        reference = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception&) {
        std::abort();  // the quick reader took a text nlohmann refuses
    }
    if (!testing_support::sameJson(*tree, reference)) std::abort();
    if (!testing_support::sameValue(*values, engine::valueFromJson(reference))) std::abort();
    return 0;
}
