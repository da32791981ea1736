// Every hardware key and mouse button a scene's behaviours read has an on-screen binding, so a touch
// player can do what a keyboard and mouse player does: key E and key F through the one action button
// ("action", which sends what the zone the player stands in reads), Space and Escape by their own buttons
// ("key:Space", "key:Escape"), the carried bottle's throw (mouse button 0) by the action button and its
// drop (mouse button 1) by the second action button ("action2"); in the scene's controls, or in an
// on-screen control group of the scene (a continue screen carries its own, since the player is off
// then). No scene shows the old E, EE, key:E or key:F buttons beside "action".

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/render/components.h"
#include "levels_fixture.h"

namespace {

// The behaviours that read a hardware key or a mouse button, by its on-screen binding.
const std::map<std::string, std::vector<std::string>> kHardwareKeys = {
    {"action",
     {"Chapter0",
      "Chapter1",
      "Chapter2",
      "Chapter3",
      "Chapter4",
      "Chapter5",
      "Chapter6",
      "Chapter7",
      "Chapter8",
      "Chapter9",
      "Chapter10",
      "Chapter11",
      "Chapter12",
      "d1ToD2",
      "d2ToD3",
      "d3ToD4",
      "d4ToD5",
      "d5ToD6",
      "d6ToReal",
      "altarToD1",
      "cemeteryToHouse",
      "houseToMountain",
      "mountainToCemetery",
      "fade2",
      "fade2_needKey_BackToLv1",
      "fade2_needKey_ToLv4",
      "fade2_nonKey_Cemetery",
      "fade2_nonKey_ToAltar",
      "fade2_nonKey_ToCave",
      "fade2_nonKey_ToHouse",
      "LevelLoader",
      "ThrowObject",
      "DoorScript",
      "doorOpenandClose",
      "woodDoor",
      "Storysphere1_Kraftpaper_paradise",
      "remind"}},

    {"key:Space",
     {"d35ToD4", "fade2_nonKey_D0", "fade2_nonKey_D4", "fade2_nonKey_D5", "fade2_nonKey_Mountain",
      "fade2_nonKey_StoryToMain", "fade2_nonKey_backBasement", "fade2_nonKey_backCave",
      "fade2_nonKey_backCemetery", "subtitle"}},
    {"key:Escape", {"PauseGame", "EseGame"}},
    {"action2", {"ThrowObject"}},
};

void collect(const engine::GameObject& o, std::set<std::string>& types, std::set<std::string>& bound) {
    for (const auto& c : o.components()) {
        types.insert(c->typeName());
        if (auto* g = dynamic_cast<const engine::render::OnScreenControls*>(c.get()))
            bound.insert(g->controls.begin(), g->controls.end());
    }
    for (const engine::Transform* t : o.transform().children()) collect(t->gameObject(), types, bound);
}

struct Controls : levels_fixture::LevelWorld {};

TEST_F(Controls, EveryHardwareKeyASceneReadsHasAnOnScreenBinding) {
    for (const std::string& name : world.runtime().files().readBuildList()) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(world.load(name));
        std::set<std::string> types;
        std::set<std::string> bound(world.scene().settings().controls.begin(),
                                    world.scene().settings().controls.end());
        for (const auto& o : world.scene().objects())
            if (!o->transform().parent()) collect(*o, types, bound);
        for (const auto& [binding, readers] : kHardwareKeys)
            for (const std::string& r : readers)
                if (types.count(r)) {
                    EXPECT_EQ(bound.count(binding), 1u) << r << " reads a key that " << binding << " sends";
                }
        for (const char* second : {"E", "EE", "key:E", "key:F"})
            EXPECT_EQ(bound.count(second), 0u) << second << " beside the one action button";
    }
}

}  // namespace
