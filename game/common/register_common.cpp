/*
 * Gathers the shared registrations behind one call, which at present forwards to the shared
 * statics.
 */
#include "engine/core/registry.h"
#include "game/common/shared_statics.h"
#include "game/register.h"

namespace game {

void registerCommon(engine::Registry& reg) {
    registerSharedStatics(reg);
}

}  // namespace game
