// Texts on every screen shape: each scene of the build list at its start and five seconds in with no
// input (and then with the controls for the left hand, and at the largest caption size), laid out on the
// phones and tablets of layout_check (the levels' scripts check the texts shown
// during play the same way, in playScript). Each text inside the safe area, no two overlapping, no
// control over one. A scene with an immediate-mode GUI (the quit window, a keypad) is checked again with
// it open, at the skin's text size and the largest: its buttons touchable, its texts inside their buttons
// and clear of each other, all of it inside the safe area and clear of the touch controls.

#include <string>

#include "engine/core/game_object.h"
#include "engine/prefs/settings.h"
#include "engine/ui/components.h"
#include "engine/ui/ui.h"
#include "game/shell/quit_window.h"
#include "game/world/password_lock.h"
#include "levels_fixture.h"

namespace {

struct Texts : levels_fixture::LevelWorld {
    /// Opens (or closes) the scene's GUIs of one kind: 0 the quit windows, 1 the keypads. False: none.
    bool showGuis(int kind, bool shown) {
        bool any = false;
        if (kind == 0)
            for (game::EseGame* q : world.scene().findComponents<game::EseGame>()) {
                shown ? q->showAtOnce() : q->hide();
                any = true;
            }
        else
            for (game::passwordLock* k : world.scene().findComponents<game::passwordLock>()) {
                k->keypadScreen = shown;
                any = true;
            }
        return any;
    }
};

TEST_F(Texts, EverySceneLaysItsShownTextsOutOnEveryScreenShape) {
    int texts = 0, guis = 0;
    for (const std::string& name : world.runtime().files().readBuildList()) {
        ASSERT_TRUE(world.load(name));
        for (double at : {0.1, 5.0}) {
            world.seconds(at - (at > 1 ? 0.1 : 0));
            if (world.scene().name() != name) break;  // a scene that moves on by itself
            texts += static_cast<int>(layout_check::shownTexts(world.engine()).size());
            for (const std::string& f : layout_check::faultsOnEveryShape(world.engine()))
                ADD_FAILURE() << name << " at " << at << " s, " << f;
        }
        if (world.scene().name() != name) continue;
        // The controls for the left hand.
        auto& prefs = world.runtime().prefs();
        engine::writeSetting(prefs, "leftHanded", 1);
        world.frames(1);
        for (const std::string& f : layout_check::faultsOnEveryShape(world.engine()))
            ADD_FAILURE() << name << " at 5 s, left hand: " << f;
        engine::writeSetting(prefs, "leftHanded", 0);
        world.frames(1);
        // The largest caption size a player can choose.
        engine::writeSetting(prefs, "captionSize", engine::settingInfo("captionSize")->max);
        world.frames(1);
        for (const std::string& f : layout_check::faultsOnEveryShape(world.engine()))
            ADD_FAILURE() << name << " at 5 s, largest caption size: " << f;
        engine::writeSetting(prefs, "captionSize", 1.f);
        world.frames(1);
        // With its GUIs open (one kind at a time), for either hand, at the skin's text size and the
        // largest.
        for (int kind : {0, 1}) {
            if (!showGuis(kind, true)) continue;
            for (float size : {1.f, engine::settingInfo("captionSize")->max})
                for (int leftHanded : {0, 1}) {
                    engine::writeSetting(prefs, "leftHanded", leftHanded);
                    engine::writeSetting(prefs, "captionSize", size);
                    world.frames(1);
                    for (const std::string& f : layout_check::faultsOnEveryShape(world.engine()))
                        ADD_FAILURE() << name << " at 5 s, " << (kind ? "its keypad" : "the quit window")
                                      << " open" << (leftHanded ? ", left hand" : "")
                                      << (size > 1.f ? ", largest caption size: " : ": ") << f;
                }
            engine::writeSetting(prefs, "leftHanded", 0);
            engine::writeSetting(prefs, "captionSize", 1.f);
            ++guis;
            showGuis(kind, false);
            world.frames(1);
        }
    }
    EXPECT_GT(texts, 30) << "the scenes show their texts";
    EXPECT_GE(guis, 25) << "the scenes with the quit window or a keypad were checked with it open";
}

}  // namespace
