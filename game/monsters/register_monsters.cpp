/*
 * Makes the monster-related object types known to the engine's registry, each under a string equal
 * to its class name. The look-back events are added through their own function; the rest are
 * listed here by group. Scene data picks a type by that string, as in "type": "bodyDown", so the
 * strings are part of the scene format and renaming a class must not change them unless the scenes
 * change too.
 */
#include "engine/core/registry.h"
#include "game/monsters/appearance.h"
#include "game/monsters/attacks.h"
#include "game/monsters/chase.h"
#include "game/monsters/jump_scare.h"
#include "game/monsters/prop_events.h"
#include "game/monsters/scare_zones.h"
#include "game/register.h"

namespace game {

void registerMonsters(engine::Registry& reg) {
    // Adds PlayerStop and Trigger_statue, so they must not be registered again below.
    registerLookBack(reg);

    // Chase and hide.
    reg.add<AI_Script>("AI_Script");
    reg.add<AI_system3>("AI_system3");
    reg.add<Hiding_System3>("Hiding_System3");
    reg.add<AI_systemForSkull>("AI_systemForSkull");

    // Monster attacks and the jump scare.
    reg.add<MonsterAttack>("MonsterAttack");
    reg.add<MonsterAttack2>("MonsterAttack2");
    reg.add<MonsterAttack2_Basement>("MonsterAttack2_Basement");
    reg.add<MonsterAttackInCave>("MonsterAttackInCave");
    reg.add<MonsterAttackInForest>("MonsterAttackInForest");
    reg.add<MonsterAttackInYingHua>("MonsterAttackInYingHua");
    // The lower-case spelling is the registered name, so keep it as it is.
    reg.add<enemy>("enemy");
    reg.add<JumpScare>("JumpScare");

    // Monster appearance triggers.
    reg.add<F1Monster>("F1Monster");
    reg.add<F3Monster>("F3Monster");
    reg.add<monsterAppear>("monsterAppear");
    // A separate class from monsterAppear above, with one p less and a capital M. Both names are
    // in use as keys, so the spelling must not be unified.
    reg.add<MonsterApear>("MonsterApear");
    reg.add<DestroyP2Monster>("DestroyP2Monster");
    reg.add<YingHuaMonsterTrigger>("YingHuaMonsterTrigger");

    // Scare zones.
    reg.add<InvisibleWall>("InvisibleWall");
    reg.add<InvisibleWall_OnlyMonster>("InvisibleWall_OnlyMonster");
    reg.add<InvisibleWall_OnlyWall>("InvisibleWall_OnlyWall");
    reg.add<InvisibleWall_red>("InvisibleWall_red");
    reg.add<InvisibleWall_OnlyMonsterDestroy>("InvisibleWall_OnlyMonsterDestroy");
    reg.add<InvisibleWall_deletePanel>("InvisibleWall_deletePanel");
    reg.add<InvisibleWall_OnlyWall_EventPanel>("InvisibleWall_OnlyWall_EventPanel");
    reg.add<InvisibleWall_OnlyWall_EventPanel_egg1>("InvisibleWall_OnlyWall_EventPanel_egg1");
    reg.add<InvisibleWall_OnlyWall_EventPanel_moonlight>("InvisibleWall_OnlyWall_EventPanel_moonlight");
    reg.add<InvisibleWall_OnlyWall_EventPanel_orient>("InvisibleWall_OnlyWall_EventPanel_orient");
    reg.add<InvisibleWall_OnlyWall_EventPanel_theGod>("InvisibleWall_OnlyWall_EventPanel_theGod");
    reg.add<InvisibleWall_OnlyWall_ach_monsterDis>("InvisibleWall_OnlyWall_ach_monsterDis");
    reg.add<InvisibleWall_OnlyWall_EventPanel_AddScary>("InvisibleWall_OnlyWall_EventPanel_AddScary");
    // The long names that follow differ only in their endings. Template argument and string are
    // written separately, so check that both carry the same ending when adding or copying an
    // entry.
    reg.add<InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere>(
        "InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere");
    reg.add<InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_ach>(
        "InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_ach");
    reg.add<InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_cop2>(
        "InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_cop2");
    reg.add<InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_TheLast>(
        "InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_TheLast");
    reg.add<InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_NoPanel>(
        "InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_NoPanel");
    reg.add<InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_NoPanel0_1>(
        "InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_NoPanel0_1");
    reg.add<InvisibleWall_OnlyWall_EventPanel_su>("InvisibleWall_OnlyWall_EventPanel_su");

    // One-shot prop events.
    reg.add<bodyDown>("bodyDown");
    // The prop types share the code of PropEvent and differ only in their data row. A new one
    // needs a row, its extern declaration, a one-line class and an entry in this list.
    reg.add<candyDown>("candyDown");
    reg.add<candyDown2>("candyDown2");
    reg.add<handApp>("handApp");
    reg.add<candyDown3>("candyDown3");
    reg.add<zombieDrop>("zombieDrop");
    reg.add<zombieDrop2>("zombieDrop2");
    reg.add<nurseDown>("nurseDown");
    reg.add<woodDrop>("woodDrop");
    reg.add<oneObject>("oneObject");
    reg.add<oneDestroy>("oneDestroy");
    reg.add<oneDestroy2>("oneDestroy2");
    reg.add<oneLine>("oneLine");
    reg.add<oneSpeed>("oneSpeed");
    // The one prop type here that reacts to every entry instead of firing once.
    reg.add<housekeeper>("housekeeper");
}

}  // namespace game
