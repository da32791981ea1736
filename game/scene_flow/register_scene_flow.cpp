/*
 * Enters the scene-flow component classes in the engine's registry, pairing each C++ type with a
 * string. The types come from the headers included here, and one function adds them group by
 * group: fades, direct switches, the asynchronous loader, then the menus. What a class offers
 * under its name, its fields and operations, is listed in its own describe, not here.
 */
#include "engine/core/registry.h"
#include "game/register.h"
#include "game/scene_flow/chapter_doors.h"
#include "game/scene_flow/direct_exits.h"
#include "game/scene_flow/dream_chain.h"
#include "game/scene_flow/fade_exits.h"
#include "game/scene_flow/level_loader.h"
#include "game/scene_flow/menus.h"

namespace game {

// Each string is spelled exactly like its class. The compiler checks the type but not the string,
// so renaming a class leaves the registered name as it was, and a mistyped string still builds. A
// new scene-flow component needs both its header above and an add call here.
void registerSceneFlow(engine::Registry& reg) {
    // Fade-panel transitions.
    reg.add<fade2>("fade2");
    reg.add<fade2_needKey_BackToLv1>("fade2_needKey_BackToLv1");
    reg.add<fade2_needKey_ToLv4>("fade2_needKey_ToLv4");
    reg.add<fade2_nonKey>("fade2_nonKey");
    reg.add<fade2_nonKey_Cemetery>("fade2_nonKey_Cemetery");
    reg.add<fade2_nonKey_ToCave>("fade2_nonKey_ToCave");
    reg.add<fade2_nonKey_ToAltar>("fade2_nonKey_ToAltar");
    reg.add<fade2_nonKey_ToBasement>("fade2_nonKey_ToBasement");
    reg.add<fade2_nonKey_ToHouse>("fade2_nonKey_ToHouse");
    reg.add<fade2_nonKey_D0>("fade2_nonKey_D0");
    reg.add<fade2_nonKey_D4>("fade2_nonKey_D4");
    reg.add<fade2_nonKey_D5>("fade2_nonKey_D5");
    reg.add<fade2_nonKey_Mountain>("fade2_nonKey_Mountain");
    reg.add<fade2_nonKey_backBasement>("fade2_nonKey_backBasement");
    reg.add<fade2_nonKey_backCave>("fade2_nonKey_backCave");
    reg.add<fade2_nonKey_backCemetery>("fade2_nonKey_backCemetery");
    reg.add<fade2_nonKey_StoryToMain>("fade2_nonKey_StoryToMain");
    // These are classes, not entries of kChapters: that table numbers its chapters 1 to 21 and
    // names operations of chooseChapter, so the digits here should not be matched against it.
    reg.add<Chapter0>("Chapter0");
    reg.add<Chapter1>("Chapter1");
    reg.add<Chapter2>("Chapter2");
    reg.add<Chapter3>("Chapter3");
    reg.add<Chapter4>("Chapter4");
    reg.add<Chapter5>("Chapter5");
    reg.add<Chapter6>("Chapter6");
    reg.add<Chapter7>("Chapter7");
    reg.add<Chapter8>("Chapter8");
    reg.add<Chapter9>("Chapter9");
    reg.add<Chapter10>("Chapter10");
    reg.add<Chapter11>("Chapter11");
    reg.add<Chapter12>("Chapter12");
    reg.add<d1ToD2>("d1ToD2");
    reg.add<d2ToD3>("d2ToD3");
    reg.add<d3ToD4>("d3ToD4");
    reg.add<d4ToD5>("d4ToD5");
    reg.add<d5ToD6>("d5ToD6");
    reg.add<d6ToReal>("d6ToReal");
    reg.add<altarToD1>("altarToD1");
    reg.add<cemeteryToHouse>("cemeteryToHouse");
    reg.add<houseToMountain>("houseToMountain");
    reg.add<mountainToCemetery>("mountainToCemetery");
    reg.add<d35ToD4>("d35ToD4");

    // Direct scene switches.
    reg.add<toFloor1>("toFloor1");
    reg.add<backFloor1>("backFloor1");
    reg.add<backFloor2>("backFloor2");
    reg.add<toPast2>("toPast2");
    reg.add<backTitle>("backTitle");
    reg.add<toPast3>("toPast3");
    reg.add<backToFloor3>("backToFloor3");
    reg.add<toOutSide>("toOutSide");
    reg.add<toPast3_AfterNew>("toPast3_AfterNew");
    reg.add<toPast3_After2>("toPast3_After2");
    reg.add<toPast3_After3>("toPast3_After3");
    reg.add<toPast3_After5>("toPast3_After5");
    reg.add<toPast3_After6>("toPast3_After6");
    // The suffix 6_5 follows the scene constant Past3_After6_5; it is one name, placed between 6
    // and 7, not two numbers.
    reg.add<toPast3_After6_5>("toPast3_After6_5");
    reg.add<toPast3_After7>("toPast3_After7");
    reg.add<toPast3_After8>("toPast3_After8");
    reg.add<toPast3_After9>("toPast3_After9");
    reg.add<comb>("comb");
    reg.add<comb2>("comb2");
    reg.add<Earthbound_Collider>("Earthbound_Collider");
    reg.add<fallToDeath>("fallToDeath");

    // The asynchronous loader.
    reg.add<LevelLoader>("LevelLoader");

    // Chapter, floor, restart and ending-continue menus.
    reg.add<chooseChapter>("chooseChapter");
    reg.add<SelectFloor>("SelectFloor");
    // SwitchOnThenLoad, the base of this class and of several below, is not added: it has no
    // operations of its own and only lends them its references and protected helpers.
    reg.add<P3Restart>("P3Restart");
    reg.add<ForestRestart>("ForestRestart");
    reg.add<YingHuaRestart>("YingHuaRestart");
    reg.add<P2AfterRestart>("P2AfterRestart");
    // The first three ending classes all publish an operation called Floor3End, so the class name
    // is what tells them apart. Swapping two of these strings would still compile but would send
    // the player to another scene.
    reg.add<oneStoryEndingContinue>("oneStoryEndingContinue");
    reg.add<twoStoryEndingContinue>("twoStoryEndingContinue");
    reg.add<threeStoryEndingContinue>("threeStoryEndingContinue");
    reg.add<fourStoryEndingContinue>("fourStoryEndingContinue");
    reg.add<finalEndingContinue>("finalEndingContinue");
}

}  // namespace game
