// Per-frame costs of the UI: laying out a menu-sized canvas into its draw list, hit-testing a press,
// and a frame whose GUI draws the keypad (eleven buttons, two passes).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/components.h"
#include "engine/ui/gui.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Supplies the smallest scene folder a Runtime can start from; the benchmarks build their objects
// in code. Declare it before the runtime, so that the folder is removed after the runtime is gone.
struct TempScenes {
    fs::path dir = fs::temp_directory_path() / ("wf-ui-bench-" + std::to_string(::getpid()));
    TempScenes() {
        fs::create_directories(dir);
        std::ofstream(dir / "build.json") << R"({"scenes":["empty"]})";
        std::ofstream(dir / "empty.json") << R"({"objects":[]})";
    }
    ~TempScenes() { fs::remove_all(dir); }
};

std::unique_ptr<Runtime> makeRuntime(const TempScenes& t) {
    log::setConsole(false);
    RuntimeOptions o;
    o.scenesDir = t.dir.string();
    o.prefsDir = (t.dir / "prefs").string();
    auto rt = std::make_unique<Runtime>(o);
    // Starting the scene here gives callers an active scene to add objects to.
    rt->start("empty");
    return rt;
}

// A canvas with `panels` panels of ten labelled buttons each (an image, a button and a text per button).
void buildMenu(Scene& s, int panels) {
    GameObject& canvas = s.createObject("Canvas");
    canvas.addComponent<ui::Canvas>();
    for (int p = 0; p < panels; ++p) {
        GameObject& panel = s.createObject("Panel");
        panel.transform().setParent(&canvas.transform(), false);
        auto& prt = panel.addComponent<ui::RectTransform>();
        prt.anchorMin = Vec2(0.f);
        prt.anchorMax = Vec2(1.f);
        prt.sizeDelta = Vec2(-20.f);
        panel.addComponent<ui::Image>().setColor(Color{0, 0, 0, 0.5f});
        for (int b = 0; b < 10; ++b) {
            GameObject& btn = s.createObject("Button");
            btn.transform().setParent(&panel.transform(), false);
            auto& rt = btn.addComponent<ui::RectTransform>();
            // Buttons are 160 by 60 but only 40 apart in x and 30 apart in y, so neighbours
            // overlap heavily. With 20 panels, x runs from -200 to 160 and y from -300 to 270.
            rt.anchoredPosition = Vec2(float(b * 40 - 200), float(p * 30 - 300));
            rt.sizeDelta = Vec2(160.f, 60.f);
            btn.addComponent<ui::Image>();
            btn.addComponent<ui::Button>();
            GameObject& label = s.createObject("Label");
            label.transform().setParent(&btn.transform(), false);
            // The size tag makes each label mix two text sizes instead of being one plain run.
            label.addComponent<ui::Text>().text = "<size=40>B</size>utton";
        }
    }
}

struct Keypad : Behaviour {
    std::string input;
    void onGUI() override {
        auto& g = *engine().service<ui::Gui>();
        // Maps a 1960 by 1080 design space onto the screen, so the rectangles below are in design
        // units. A screen 980 wide scales x by 0.5.
        g.setMatrix(glm::scale(Mat4(1.f), Vec3(g.screenWidth() / 1960.f, g.screenHeight() / 1080.f, 1.f)));
        g.beginHorizontal();
        g.flexibleSpace();
        static const char* labels[] = {"<size=100>1</size>", "<size=100>2</size>", "<size=100>3</size>",
                                       "<size=100>4</size>", "<size=100>5</size>", "<size=100>6</size>",
                                       "<size=100>7</size>", "<size=100>8</size>", "<size=100>9</size>"};
        // The remainder gives the column and the quotient the row: i = 5 lands at x 1100, y 340,
        // with label 6, and appends '1' + 5 = '6'.
        for (int i = 0; i < 9; ++i)
            if (g.button({700.f + 200.f * float(i % 3), 140.f + 200.f * float(i / 3), 200, 200}, labels[i]))
                input += char('1' + i);
        if (g.button({700, 740, 200, 200}, "<size=50>0</size>")) input += '0';
        // Fills the rest of the fourth row: from x 900 to 1300, under the second and third
        // columns.
        if (g.button({900, 740, 400, 200}, "<size=50>clear</size>")) input.clear();
        g.flexibleSpace();
        g.endHorizontal();
    }
};

}  // namespace

// The draw list of a canvas with 20 panels × 10 buttons (421 UI objects, 420 draw commands).
static void BM_UiDrawList(benchmark::State& state) {
    TempScenes t;
    auto rt = makeRuntime(t);
    // One canvas plus 20 panels, each with 10 buttons and 10 labels, makes 1 + 20 × 21 = 421
    // objects. The canvas itself draws nothing, hence 420 commands.
    buildMenu(*rt->engine().activeScene(), 20);
    // Runs one frame before the loop so that first-frame work is not measured.
    rt->frame(1.f / 60.f);
    auto* ui = rt->engine().service<ui::Ui>();
    std::size_t commands = 0;
    for (auto _ : state) {
        auto list = ui->drawList();
        commands = list.size();
        // Keeps the optimizer from discarding a list that is otherwise used only for its size.
        benchmark::DoNotOptimize(list);
    }
    state.counters["commands"] = double(commands);
}
BENCHMARK(BM_UiDrawList)->Unit(benchmark::kMicrosecond);

// One frame in which the mouse presses over the same canvas (layout plus hit test plus delivery).
static void BM_UiFrameWithPress(benchmark::State& state) {
    TempScenes t;
    auto rt = makeRuntime(t);
    buildMenu(*rt->engine().activeScene(), 20);
    Input& in = rt->engine().input();
    in.setMousePosition(Vec2(640, 360));
    for (auto _ : state) {
        // The button must go up again in a second frame, or the next iteration would see it held
        // instead of newly pressed. One iteration therefore times two frames, and one item is a
        // press with its release.
        in.setMouseButton(0, true);
        rt->frame(1.f / 60.f);
        in.setMouseButton(0, false);
        rt->frame(1.f / 60.f);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UiFrameWithPress)->Unit(benchmark::kMicrosecond);

// A frame whose only behaviour draws the keypad through the GUI's two passes.
static void BM_GuiKeypadFrame(benchmark::State& state) {
    TempScenes t;
    auto rt = makeRuntime(t);
    // No mouse input is set here, so the keypad is drawn without its text growing from frame to
    // frame.
    rt->engine().activeScene()->createObject("Lock").addComponent<Keypad>();
    rt->frame(1.f / 60.f);
    for (auto _ : state) rt->frame(1.f / 60.f);
    // Reads the list left by the last frame, after the loop, so the query adds nothing to the
    // timing.
    state.counters["commands"] = double(rt->engine().service<ui::Gui>()->drawList().size());
}
BENCHMARK(BM_GuiKeypadFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
