#include "game/common/shared_statics.h"

namespace game {

void resetSharedStatics() {
    SharedRunSpeed::m_RunSpeed = 8.f;
    ScoreCounter::theScore = 0;
    KillCounter::theScore = 0;
    HidingFlag::hiding = false;
    PauseFlag::GameIsPaused = false;
}

}  // namespace game
