// Texts on every screen shape: each scene of the build list at its start and five seconds in with no
// input (and then with the controls for the left hand, and at the largest caption size), laid out on the
// phones and tablets of layout_check (the levels' scripts check the texts shown
// during play the same way, in playScript). Each text inside the safe area, no two overlapping, no
// control over one.

#include <string>

#include "engine/core/game_object.h"
#include "engine/prefs/settings.h"
#include "engine/ui/components.h"
#include "engine/ui/ui.h"
#include "levels_fixture.h"

namespace {

struct Texts : levels_fixture::LevelWorld {};

TEST_F(Texts, EverySceneLaysItsShownTextsOutOnEveryScreenShape) {
    int texts = 0;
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
    }
    EXPECT_GT(texts, 30) << "the scenes show their texts";
}

}  // namespace
