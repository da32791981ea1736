// Every behaviour the game registers is placed in at least one scene or prefab file of the scenes folder;
// the failure lists the ones placed nowhere.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/runtime/runtime.h"
#include "game/register.h"

namespace {

// Every behaviour the game registers is placed in at least one scene or prefab file.
TEST(PlacedBehaviours, EveryBehaviourTheGameRegistersIsInSomeFileOfTheScenesFolder) {
    engine::Registry engineOnly;
    engine::registerEngineTypes(engineOnly);
    std::set<std::string> engineTypes;
    for (const auto& t : engineOnly.types()) engineTypes.insert(t->name);
    engine::Registry reg;
    engine::registerEngineTypes(reg);
    game::registerGameTypes(reg);

    std::set<std::string> placed;
    const auto collect = [&](const nlohmann::json& j, const auto& self) -> void {
        if (j.is_object()) {
            if (auto t = j.find("type"); t != j.end() && t->is_string()) placed.insert(t->get<std::string>());
            for (const auto& [k, v] : j.items()) self(v, self);
        } else if (j.is_array()) {
            for (const auto& v : j) self(v, self);
        }
    };
    const std::filesystem::path dir = std::string(WF_SOURCE_DIR) + "/scenes";
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        std::ifstream in(e.path());
        collect(nlohmann::json::parse(in, nullptr, false), collect);
    }

    std::vector<std::string> missing;
    int behaviours = 0;
    for (const auto& t : reg.types()) {
        if (!t->isBehaviour || engineTypes.count(t->name)) continue;
        ++behaviours;
        if (!placed.count(t->name)) missing.push_back(t->name);
    }
    EXPECT_GT(behaviours, 200) << "the game's behaviours are registered";
    std::string list;
    for (const std::string& m : missing) list += " " + m;
    EXPECT_TRUE(missing.empty()) << missing.size()
                                 << " behaviour(s) placed in no file under scenes/:" << list;
}

}  // namespace
