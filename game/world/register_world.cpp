/*
 * Ties the type names used in scene files to the world's component classes: doors, keys, the
 * keypad lock, collectibles, scores and story spheres. Each call pairs one class with a string
 * that repeats its name exactly, odd capitals included. Scenes refer to the string, so renaming a
 * class must leave its string alone or existing scenes no longer find the type.
 */
#include "engine/core/registry.h"
#include "game/register.h"
#include "game/world/collectibles.h"
#include "game/world/door_open_and_close.h"
#include "game/world/doors.h"
#include "game/world/key.h"
#include "game/world/password_lock.h"
#include "game/world/score_past2after.h"
#include "game/world/story_spheres.h"

namespace game {

void registerWorld(engine::Registry& reg) {
    // Doors and keys.
    reg.add<KEY>("KEY");
    // Door rows are checked as they are registered, so a new door needs its row, its class in
    // doors.h and a line here.
    reg.add<Opener>("Opener");
    reg.add<Opener_Doctor>("Opener_Doctor");
    reg.add<Opener_NeedKey>("Opener_NeedKey");
    reg.add<Opener_NeedKey_jail>("Opener_NeedKey_jail");
    reg.add<Opener_Nonkey>("Opener_Nonkey");
    reg.add<Opener_Nonkey_egg1>("Opener_Nonkey_egg1");
    reg.add<DoorScript>("DoorScript");
    reg.add<woodDoor>("woodDoor");
    reg.add<Floor1HospitalDoor>("Floor1HospitalDoor");
    reg.add<Floor2PoliceDoor>("Floor2PoliceDoor");
    reg.add<YingHuaDoor>("YingHuaDoor");
    reg.add<Past3_After4_japanDoor>("Past3_After4_japanDoor");
    reg.add<Past3_After5_japanDoor>("Past3_After5_japanDoor");
    reg.add<touchThenOpen>("touchThenOpen");
    // Not among the classes of doors.h, and no row is declared for it there.
    reg.add<doorOpenandClose>("doorOpenandClose");
    // Keypad lock.
    reg.add<passwordLock>("passwordLock");
    // Collectibles and score.
    reg.add<collection>("collection");
    reg.add<collection_Past2After>("collection_Past2After");
    reg.add<score>("score");
    reg.add<score_Past2After>("score_Past2After");
    reg.add<specialItems>("specialItems");
    // Story spheres.
    reg.add<Storysphere1>("Storysphere1");
    reg.add<Storysphere1_egg1>("Storysphere1_egg1");
    reg.add<Storysphere1_egg2>("Storysphere1_egg2");
    reg.add<Storysphere1_egg3>("Storysphere1_egg3");
    reg.add<Storysphere1_deleteWall>("Storysphere1_deleteWall");
    reg.add<Storysphere1_deleteWall_col2>("Storysphere1_deleteWall_col2");
    reg.add<Storysphere1_Kraftpaper>("Storysphere1_Kraftpaper");
    reg.add<Storysphere1_Kraftpaper_paradise>("Storysphere1_Kraftpaper_paradise");
}

}  // namespace game
