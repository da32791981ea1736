// No two texts a player sees at the same time overlap on screen: every scene of the build list, at its
// start and five seconds in with no input, its shown texts' rectangles taken pairwise.

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/components.h"
#include "engine/ui/ui.h"
#include "levels_fixture.h"

namespace {

struct Shown {
    std::string name;
    engine::ui::Rect rect;
};

std::vector<Shown> shownTexts(levels_fixture::LevelWorld& t) {
    std::vector<Shown> out;
    for (const auto& e : t.world.engine().service<engine::ui::Ui>()->elements()) {
        const auto* text = e.object->getComponent<engine::ui::Text>();
        if (!text || !text->enabled() || text->text.empty() || text->color().a <= 0.01f) continue;
        out.push_back({e.object->name(), e.rect});
    }
    return out;
}

bool overlap(const engine::ui::Rect& a, const engine::ui::Rect& b) {
    const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > 1 && h > 1;
}

struct Texts : levels_fixture::LevelWorld {};

TEST_F(Texts, NoTwoShownTextsOfAnySceneOverlap) {
    for (const std::string& name : world.runtime().files().readBuildList()) {
        ASSERT_TRUE(world.load(name));
        for (double at : {0.1, 5.0}) {
            world.seconds(at - (at > 1 ? 0.1 : 0));
            if (world.scene().name() != name) break;  // a scene that moves on by itself
            const std::vector<Shown> texts = shownTexts(*this);
            for (std::size_t i = 0; i < texts.size(); ++i)
                for (std::size_t j = i + 1; j < texts.size(); ++j)
                    EXPECT_FALSE(overlap(texts[i].rect, texts[j].rect))
                        << name << " at " << at << " s: " << texts[i].name << " and " << texts[j].name;
        }
    }
}

}  // namespace
