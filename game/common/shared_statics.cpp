/*
 * Publishes the values that outlive a scene switch under probe names, and restores their starting
 * values.
 */
#include "game/common/shared_statics.h"

#include "engine/core/registry.h"

namespace game {

void registerSharedStatics(engine::Registry& reg) {
    using engine::Value;
    // Each lambda reads its variable when called, so a probe sees the current value, not the one
    // at registration.
    reg.addStatic("m_RunSpeed", [] { return Value::number(SharedRunSpeed::m_RunSpeed); });
    reg.addStatic("score.theScore", [] { return Value::number(ScoreCounter::theScore); });
    reg.addStatic("score_Past2After.theScore", [] { return Value::number(KillCounter::theScore); });
    reg.addStatic("AI_system3.hiding", [] { return Value::boolean(HidingFlag::hiding); });
    reg.addStatic("GameIsPaused", [] { return Value::boolean(PauseFlag::GameIsPaused); });
}

// These values repeat the header's initialisers; change both together, or a reset no longer
// matches program start.
void resetSharedStatics() {
    SharedRunSpeed::m_RunSpeed = 8.f;
    ScoreCounter::theScore = 0;
    KillCounter::theScore = 0;
    HidingFlag::hiding = false;
    PauseFlag::GameIsPaused = false;
}

}  // namespace game
