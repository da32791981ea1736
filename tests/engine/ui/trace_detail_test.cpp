// The opt-in trace events (ui.text, routine.resume, gui.window) and the repeat count of rate-limited
// error lines, on small scenes built in code.

#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/scene.h"
#include "engine/ui/components.h"
#include "engine/ui/gui.h"
#include "support/world.h"

using namespace engine;
using nlohmann::json;
using testing_support::World;

namespace {

// Each frame calls `fn` from update and `gui` from onGUI.
class Driver : public Behaviour {
public:
    std::function<void()> fn;
    std::function<void(ui::Gui&)> gui;
    void update() override {
        if (fn) fn();
    }
    void onGUI() override {
        if (gui) gui(*engine().service<ui::Gui>());
    }
};

std::vector<json> parsed(const std::vector<std::string>& lines) {
    std::vector<json> out;
    for (auto& l : lines) out.push_back(json::parse(l));
    return out;
}

}  // namespace

// A loader's percentage and a score read-out: one event a change (and the first sight), none while the
// text stays, none at all without the detail.
TEST(TraceDetail, UiTextReportsEachChangeOfAText) {
    for (const bool on : {true, false}) {
        World w;
        if (on) w.engine().trace().setDetail(kTraceUi);
        Scene& s = w.emptyScene();
        auto& percent = s.createObject("percent").addComponent<ui::Text>();
        auto& score = s.createObject("score").addComponent<ui::Text>();
        score.text = "0";
        int frame = 0;
        auto& d = s.createObject("driver").addComponent<Driver>();
        d.fn = [&] {
            ++frame;
            if (frame == 2) percent.text = "55.55556%";
            if (frame == 4) percent.text = "100%";
            if (frame == 5) score.text = "1";
        };
        w.frames(8);
        std::vector<std::string> seen;
        for (auto& j : parsed(w.events("ui.text")))
            seen.push_back(j["id"].get<std::string>() + "=" + j["text"].get<std::string>());
        const std::vector<std::string> want =
            on ? std::vector<std::string>{"percent=", "score=0", "percent=55.55556%", "percent=100%",
                                          "score=1"}
               : std::vector<std::string>{};
        EXPECT_EQ(seen, want) << (on ? "with" : "without") << " the detail";
    }
}

// Each resume after a wait is one event by object and type; the run up to the first wait is none.
TEST(TraceDetail, RoutineResumeIsTracedAfterEachWait) {
    World w;
    w.engine().trace().setDetail(kTraceRoutine);
    auto& d = w.emptyScene().createObject("waiter").addComponent<Driver>();
    int steps = 0;
    auto r = [](int& n) -> Routine {
        ++n;
        co_await nextFrame();
        ++n;
        co_await seconds(0.1f);
        ++n;
    };
    d.startRoutine(r(steps));
    EXPECT_TRUE(w.events("routine.resume").empty()) << "the first run is not a resume";
    w.frames(20);
    EXPECT_EQ(steps, 3);
    const auto ev = parsed(w.events("routine.resume"));
    ASSERT_EQ(ev.size(), 2u);
    for (auto& j : ev) EXPECT_EQ(j["object"], "waiter");
}

// A window's appearance and disappearance, once each; a window drawn every frame is not repeated.
TEST(TraceDetail, GuiWindowShownAndHidden) {
    for (const bool on : {true, false}) {
        World w;
        if (on) w.engine().trace().setDetail(kTraceGui);
        auto& d = w.emptyScene().createObject("gui").addComponent<Driver>();
        bool menu = false;
        d.gui = [&](ui::Gui& g) {
            g.window(1, {0, 0, 100, 60}, nullptr, "Always");
            if (menu) g.window(7, {10, 10, 200, 100}, nullptr, "<size=30>Menu</size>");
        };
        w.frames(3);
        menu = true;
        w.frames(3);
        menu = false;
        w.frames(3);
        std::vector<std::string> seen;
        for (auto& j : parsed(w.events("gui.window")))
            seen.push_back(std::to_string(j["id"].get<int>()) + " " + j["title"].get<std::string>() + " " +
                           (j["shown"].get<bool>() ? "shown" : "hidden"));
        const std::vector<std::string> want =
            on ? std::vector<std::string>{"1 Always shown", "7 Menu shown", "7 Menu hidden"}
               : std::vector<std::string>{};
        EXPECT_EQ(seen, want) << (on ? "with" : "without") << " the detail";
    }
}

// A rate-limited error line keeps "(repeated N more times)" in its text and its trace event carries N as
// a number; the first report has no count.
TEST(TraceDetail, RepeatedErrorLineCarriesItsCount) {
    World w;
    auto& d = w.emptyScene().createObject("faulty").addComponent<Driver>();
    d.fn = [] { log::errorOnce("test.repeat", "the lamp has no light"); };
    w.frames(302);
    const auto ev = parsed(w.events("error"));
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0]["msg"], "the lamp has no light");
    EXPECT_FALSE(ev[0].contains("repeats"));
    EXPECT_EQ(ev[1]["repeats"], 299);
    EXPECT_EQ(ev[1]["msg"], "the lamp has no light (repeated 299 more times)");
}
