#pragma once
// The player's progress: the last chapter reached, kept in the preferences store as a chapter's scene
// starts, and the title's Continue that starts it again (also after the game was started again).

#include <optional>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Describe;
class Prefs;
}  // namespace engine

namespace game {

/// The preference (a string) that holds the scene of the last chapter the player entered.
inline constexpr const char* kLastChapterPref = "lastChapter";

/// The scene of the last chapter reached; nullopt when none was reached yet, or when the stored value is
/// no chapter's scene (logged as an error: Continue is then not offered).
std::optional<std::string_view> lastChapterReached(const engine::Prefs& prefs);

/// Records the active scene as the last chapter reached when a chapter starts there (other scenes leave
/// the progress as it was). The pause menu prefab carries it, so every level has one.
class ChapterProgress final : public engine::Behaviour {
public:
    void start() override;
};

/// The title's Continue: `button` shows only once a chapter has been reached; Continue shows `load` and
/// loads the last chapter reached.
class ContinueGame final : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> button;
    engine::Ref<engine::GameObject> load;

    void start() override;
    /// Starts the last chapter reached; nothing when none was.
    void Continue();
    static void describe(engine::Describe& d);
};

}  // namespace game
