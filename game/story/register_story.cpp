/*
 * Enters the story component types in the engine registry, each under a text name equal to its
 * class name. The story headers are included because add() is a template that takes the component
 * type itself.
 */
#include "engine/core/registry.h"
#include "game/register.h"
#include "game/story/enter_final_battle.h"
#include "game/story/memories.h"
#include "game/story/scene_start.h"
#include "game/story/story_endings.h"
#include "game/story/trytext.h"
#include "game/story/walk_ins.h"

namespace game {

// The name is a separate string, so renaming a class does not change the name it is registered
// under. A new story component needs its own line here to be found by name.
void registerStory(engine::Registry& reg) {
    // The cutscene sequencer's own member and the text-file caption player.
    reg.add<EnterFinalBattle>("EnterFinalBattle");
    reg.add<Trytext>("Trytext");
    // Story endings.
    reg.add<Floor3After>("Floor3After");
    reg.add<P3After3Trigger>("P3After3Trigger");
    // Scene-start sequences.
    reg.add<mainStarter>("mainStarter");
    reg.add<HoldToSkip>("HoldToSkip");
    reg.add<subtitle>("subtitle");
    reg.add<Lv1_Plot>("Lv1_Plot");
    reg.add<middleOnF3F2>("middleOnF3F2");
    reg.add<P2AfterStarter>("P2AfterStarter");
    // Memory sequences with the select menu.
    reg.add<girlAnim>("girlAnim");
    reg.add<boyAnim>("boyAnim");
    reg.add<beautyTrigger>("beautyTrigger");
    reg.add<Past2Starter>("Past2Starter");
    reg.add<P2AfterFinal>("P2AfterFinal");
    // Walk-in sequences.
    reg.add<F1SlideShow>("F1SlideShow");
    reg.add<toPast2After>("toPast2After");
    reg.add<P2monsterTrigger>("P2monsterTrigger");
    reg.add<P3A6_monsterTrigger>("P3A6_monsterTrigger");
    reg.add<toFinal>("toFinal");
}

}  // namespace game
