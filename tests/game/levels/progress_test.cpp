// The player's progress: every chapter's scene records itself as the last chapter reached, the title
// offers Continue only once one was reached and starts it after the game was started again, and the
// chapter menu names every chapter in a player's words.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/prefs/prefs.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/components.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui.h"
#include "game/scene_flow/scene_catalogue.h"
#include "game/shell/progress.h"
#include "layout_check.h"
#include "levels_fixture.h"
#include "support/world.h"

namespace {

using levels_fixture::LevelWorld;

void frames(engine::Runtime& rt, int n) {
    for (int i = 0; i < n; ++i) rt.frame(1.f / 60.f);
}
engine::GameObject* byId(engine::Runtime& rt, const std::string& id) {
    return rt.engine().activeScene()->findByFileId(id);
}
std::string sceneOf(engine::Runtime& rt) {
    return rt.engine().activeScene()->name();
}
void click(engine::Runtime& rt, const std::string& id) {
    rt.engine().input().click(id);
    frames(rt, 3);
}

// A first run offers no Continue; Play, the chapter menu and a scene no chapter starts move the progress
// as a player meets them; the next run of the game offers Continue and it starts the last chapter.
TEST(Continue, AppearsOnlyOnceAChapterWasReachedAndStartsItAfterARestartOfTheGame) {
    testing_support::TempDir folder;
    const engine::RuntimeOptions o = levels_fixture::gameOptions(folder.path());
    {
        engine::Runtime rt(o);
        ASSERT_TRUE(rt.start("MainTitle_Hospital"));
        frames(rt, 2);
        EXPECT_FALSE(byId(rt, "continue")->activeSelf()) << "nothing reached yet";
        EXPECT_TRUE(byId(rt, "play")->activeSelf());
        EXPECT_TRUE(byId(rt, "chapters")->activeSelf());
        click(rt, "play");
        ASSERT_EQ(sceneOf(rt), "Main");
        EXPECT_EQ(rt.prefs().getString(game::kLastChapterPref), "Main") << "the first chapter, entered";
        rt.engine().scenes().loadScene("MainTitle_Hospital");
        frames(rt, 2);
        EXPECT_TRUE(byId(rt, "continue")->activeSelf()) << "offered in the same run too";
        click(rt, "chapters");
        ASSERT_EQ(sceneOf(rt), "Memoirs");
        click(rt, "ch_eleven_floor4");
        ASSERT_EQ(sceneOf(rt), "Floor4_New");
        EXPECT_EQ(rt.prefs().getString(game::kLastChapterPref), "Floor4_New");
        // The second floor after the fire starts no chapter: the progress stays at the fourth floor.
        rt.engine().scenes().loadScene("Floor2_After");
        frames(rt, 2);
        ASSERT_EQ(sceneOf(rt), "Floor2_After");
        EXPECT_EQ(rt.prefs().getString(game::kLastChapterPref), "Floor4_New");
    }
    {
        engine::Runtime rt(o);  // the game started again
        ASSERT_TRUE(rt.start("MainTitle_Hospital"));
        frames(rt, 2);
        ASSERT_TRUE(byId(rt, "continue")->activeSelf());
        click(rt, "continue");
        EXPECT_EQ(sceneOf(rt), "Floor4_New") << "the last chapter reached, not the last scene";
    }
}

// Continue sits beside Play on every screen shape: inside the safe area, clear of the title, the other
// buttons and every text (the layout check of the levels), and clear of the buttons' rectangles.
TEST(Continue, FitsEveryScreenShapeClearOfTheTitleAndTheOtherButtons) {
    testing_support::TempDir folder;
    {
        engine::Prefs p(folder.path());
        p.setString(game::kLastChapterPref, "Main");
        ASSERT_TRUE(p.save());
    }
    engine::Runtime rt(levels_fixture::gameOptions(folder.path()));
    ASSERT_TRUE(rt.start("MainTitle_Hospital"));
    frames(rt, 2);
    ASSERT_TRUE(byId(rt, "continue")->activeSelf());
    for (const std::string& f : layout_check::faultsOnEveryShape(rt.engine())) ADD_FAILURE() << f;
    const engine::ui::Ui& ui = *rt.engine().service<engine::ui::Ui>();
    for (const layout_check::Shape& shape : layout_check::kShapes) {
        SCOPED_TRACE(shape.name);
        rt.engine().setScreenSize(shape.w, shape.h);
        frames(rt, 1);
        const auto c = ui.screenRect(*byId(rt, "continue"));
        ASSERT_TRUE(c);
        EXPECT_GE(c->x, 0.f);
        EXPECT_GE(c->y, 0.f);
        EXPECT_LE(c->x + c->w, float(shape.w));
        EXPECT_LE(c->y + c->h, float(shape.h));
        for (const char* other : {"play", "chapters", "quit", "titleSettings"}) {
            const auto r = ui.screenRect(*byId(rt, other));
            ASSERT_TRUE(r) << other;
            EXPECT_FALSE(engine::ui::overlaps(*c, *r)) << "Continue and " << other;
        }
    }
}

// A value the game never writes (an edited or broken preferences file) offers no Continue and is logged;
// it never names the scene Continue loads.
TEST(Continue, ASavedValueThatIsNoChapterOffersNoContinueAndIsLogged) {
    for (const char* saved : {"Floor2_After", "MainTitle_Hospital", "../Main", ""}) {
        testing_support::TempDir folder;
        {
            engine::Prefs p(folder.path());
            p.setString(game::kLastChapterPref, saved);
            ASSERT_TRUE(p.save());
        }
        engine::RuntimeOptions o = levels_fixture::gameOptions(folder.path());
        engine::Runtime rt(o);
        std::vector<std::pair<engine::LogLevel, std::string>> lines;
        engine::log::setCapture(&lines);
        const bool started = rt.start("MainTitle_Hospital");
        frames(rt, 2);
        engine::log::setCapture(nullptr);
        ASSERT_TRUE(started);
        std::vector<std::string> errors;
        for (const auto& [level, text] : lines)
            if (level == engine::LogLevel::Error) errors.push_back(text);
        EXPECT_FALSE(byId(rt, "continue")->activeSelf()) << saved;
        ASSERT_EQ(errors.size(), 1u) << saved;
        EXPECT_NE(errors[0].find(std::string("holds '") + saved + "', which is no chapter"),
                  std::string::npos)
            << errors[0];
    }
}

// Every chapter's scene, however it is entered, becomes the last chapter reached.
TEST_F(LevelWorld, EveryChaptersSceneRecordsItselfAsTheLastChapterReached) {
    for (const game::ChapterEntry& c : game::kChapters) {
        start(std::string(c.scene));
        EXPECT_EQ(world.runtime().prefs().getString(game::kLastChapterPref), c.scene) << c.operation;
    }
}

// Each chapter's button says in a player's words where the chapter starts: a place of a few words after
// its number, on one line, naming neither the scene nor the operation (nor the old "Jing Ye" and "The
// weather"), and no two alike.
TEST_F(LevelWorld, TheChapterMenuNamesEveryChapterByWhereItStarts) {
    start("Memoirs");
    std::set<std::string> labels;
    for (const game::ChapterEntry& c : game::kChapters) {
        const std::string id = "ch_" + std::string(c.operation);
        engine::GameObject* button = byId(id);
        ASSERT_NE(button, nullptr) << id;
        auto* b = button->getComponent<engine::ui::Button>();
        ASSERT_NE(b, nullptr) << id;
        ASSERT_EQ(b->onClick.size(), 1u) << id;
        EXPECT_EQ(b->onClick[0].op, c.operation) << id;
        auto* text = byId(id + "Label")->getComponent<engine::ui::Text>();
        ASSERT_NE(text, nullptr) << id;
        const std::string& t = text->text;
        std::string place = t;
        if (c.number > 0) {
            const std::string number = std::to_string(c.number) + "  ";
            EXPECT_EQ(t.rfind(number, 0), 0u) << id << ": numbered as in the story: " << t;
            place = t.substr(std::min(t.size(), number.size()));
        }
        EXPECT_EQ(t.find('\n'), std::string::npos) << id << ": one line";
        EXPECT_GE(std::count(place.begin(), place.end(), ' '), 1) << id << ": a place in a few words: " << t;
        for (const std::string& internal : {std::string(c.scene), std::string(c.operation),
                                            std::string("Jing Ye"), std::string("The weather")})
            EXPECT_EQ(t.find(internal), std::string::npos) << id << " names '" << internal << "': " << t;
        EXPECT_TRUE(labels.insert(place).second) << "two chapters read alike: " << t;
    }
}

}  // namespace
