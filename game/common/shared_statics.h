#pragma once
// The few values that outlive a scene switch. Each lives in a small holder that its owning behaviour
// derives from, so the owner's name reaches it (`FirstPersonControllerNonNameSpace::m_RunSpeed`,
// `score::theScore`, `PauseMenu2::GameIsPaused`) and scripts of other subsystems can write it through
// the holder before the owner's header exists:
//
//   class score final : public engine::Behaviour, public game::ScoreCounter { ... };
//   game::SharedRunSpeed::m_RunSpeed = 15.f;   // same variable as
//   FirstPersonControllerNonNameSpace::m_RunSpeed
//
// Tests call resetSharedStatics() so one case's writes do not leak into the next.

#include <cstdint>

namespace engine {
class Registry;
}

namespace game {

/// Speed of every FirstPersonControllerNonNameSpace while not walking, in units/s; set by story and
/// monster scripts, kept until the next writer.
struct SharedRunSpeed {
    static inline float m_RunSpeed = 8.f;
};
/// Collectible counter of `score`.
struct ScoreCounter {
    static inline std::int32_t theScore = 0;
};
/// Kill counter of `score_Past2After`.
struct KillCounter {
    static inline std::int32_t theScore = 0;
};
/// Whether the player is hiding from the chasing monsters (`AI_system3`).
struct HidingFlag {
    static inline bool hiding = false;
};
/// The pause menu's flag (`PauseMenu2`); nothing writes it at run time.
struct PauseFlag {
    static inline bool GameIsPaused = false;
};

/// Names each shared static for `probe static NAME` (`m_RunSpeed`, `score.theScore`,
/// `score_Past2After.theScore`, `AI_system3.hiding`, `GameIsPaused`).
void registerSharedStatics(engine::Registry& reg);

/// Puts every shared static back to its value at program start (tests only).
void resetSharedStatics();

}  // namespace game
