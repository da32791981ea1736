#include "engine/core/registry.h"
#include "game/register.h"
#include "game/world/doors.h"
#include "game/world/key.h"

namespace game {

void registerWorld(engine::Registry& reg) {
    reg.add<KEY>("KEY");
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
}

}  // namespace game
