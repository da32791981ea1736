/*
 * Remembers the last chapter entered and lets the title reopen it. ChapterProgress writes the
 * preference when a chapter scene starts; ContinueGame reads it through lastChapterReached, once
 * to decide whether its button shows and again when pressed.
 */
#include "game/shell/progress.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/prefs/prefs.h"
#include "game/common/prefs_of.h"
#include "game/scene_flow/scene_catalogue.h"

namespace game {
std::optional<std::string_view> lastChapterReached(const engine::Prefs& prefs) {
    // A missing key is the normal state before any chapter, so it returns without the error that a
    // bad value logs.
    if (!prefs.hasKey(kLastChapterPref)) return std::nullopt;
    const std::string saved = prefs.getString(kLastChapterPref);
    // Only a chapter's own scene is ever loaded from here, whatever the file holds.
    if (const ChapterEntry* c = chapterAt(saved)) return c->scene;
    engine::log::errorOnce("progress.lastChapter", std::string("The preference '") + kLastChapterPref +
                                                       "' holds '" + saved +
                                                       "', which is no chapter: Continue is not offered");
    return std::nullopt;
}

void ChapterProgress::start() {
    // The catalogue entry's own scene name is stored, the same text lastChapterReached later hands
    // to the loader.
    if (const ChapterEntry* c = chapterAt(scene().name()))
        prefsOf(*this).setString(kLastChapterPref, std::string(c->scene));
}

void ContinueGame::start() {
    button->setActive(lastChapterReached(prefsOf(*this)).has_value());
}

void ContinueGame::Continue() {
    const std::optional<std::string_view> chapter = lastChapterReached(prefsOf(*this));
    // The preference is read afresh, so this guards a call made while no valid chapter is stored,
    // whatever the button shows.
    if (!chapter) return;
    load->setActive(true);
    scenes().loadScene(std::string(*chapter));
}

void ContinueGame::describe(engine::Describe& d) {
    d.field("button", &ContinueGame::button)
        .field("load", &ContinueGame::load)
        .op("Continue", &ContinueGame::Continue);
}

}  // namespace game
