// The layout check of the levels tests: the texts a player sees, laid out on five screen shapes of real
// phones and tablets (their densities, one with a notch), must each be inside the safe area, clear of
// each other and of every control that is not their own, and at least the readable size. The
// immediate-mode GUI (the quit window, the keypad) is laid out on each shape too (Gui::measure): its
// buttons must be touchable (9 mm each way, 2 mm from each other and from the touch controls), all of
// it inside the safe area, and its texts inside their buttons and windows and clear of each other. No window:
// the UI's and the GUI's layouts are rectangles.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/components.h"
#include "engine/ui/gui.h"
#include "engine/ui/ui.h"

namespace layout_check {

struct Shape {
    const char* name;
    int w, h;
    float dpi;
    engine::ScreenSafeArea safe;  // w 0: the whole screen
};

// A 4.7" phone, a 6.1" tall phone, a 6.5" phone with its camera cut-out on the left in landscape, a
// 9.7" tablet of the first kind and a 9.7" tablet at twice its density.
inline const Shape kShapes[] = {
    {"1280x720 phone", 1280, 720, 312, {}},
    {"1560x720 phone", 1560, 720, 282, {}},
    {"2400x1080 phone with a notch", 2400, 1080, 405, {110, 0, 2290, 1080, 405}},
    {"1024x768 tablet", 1024, 768, 132, {}},
    {"2048x1536 tablet", 2048, 1536, 264, {}},
};

inline std::string describe(const engine::ui::Rect& r) {
    char b[96];
    std::snprintf(b, sizeof b, "[%.0f, %.0f, %.0f x %.0f]", r.x, r.y, r.w, r.h);
    return b;
}

inline std::string textOf(const engine::GameObject* o) {
    const auto* t = o->getComponent<engine::ui::Text>();
    std::string s = t ? t->text : "";
    if (s.size() > 40) s = s.substr(0, 40) + "...";
    return "'" + o->name() + "' (\"" + s + "\")";
}

inline std::string textOf(const engine::ui::Ui::ShownText& t) {
    if (t.object) return textOf(t.object);
    std::string s = t.gui;
    if (s.size() > 40) s = s.substr(0, 40) + "...";
    return "the GUI's text \"" + s + "\"";
}

/// How far apart two rectangles are, edge to edge (negative when they overlap).
inline float apart(const engine::ui::Rect& a, const engine::ui::Rect& b) {
    const float dx = std::max(a.x - (b.x + b.w), b.x - (a.x + a.w));
    const float dy = std::max(a.y - (b.y + b.h), b.y - (a.y + a.h));
    return std::max(dx, dy);
}

/// What is wrong with the layout of the shown texts on the engine's current screen ("" lines: none).
inline std::vector<std::string> faults(const engine::Engine& e) {
    std::vector<std::string> out;
    const auto* ui = e.service<engine::ui::Ui>();
    if (!ui) return out;
    const engine::ui::Ui::Layout l = ui->layout();
    const engine::ui::ScreenMetrics screen = ui->metrics();
    const engine::ui::Rect safe = screen.safe;
    auto inside = [&](const engine::ui::Rect& r) {
        return r.x >= safe.x - 1 && r.y >= safe.y - 1 && r.x + r.w <= safe.x + safe.w + 1 &&
               r.y + r.h <= safe.y + safe.h + 1;
    };
    auto behindGuiWindow = [&](const engine::ui::Rect& r) {
        for (std::size_t g = 0; g < l.guiButton.size(); ++g)
            if (!l.guiButton[g] && engine::ui::overlaps(r, l.controls[l.guiFirst + g])) return true;
        return false;
    };
    for (std::size_t i = 0; i < l.texts.size(); ++i) {
        const auto& t = l.texts[i];
        if (!inside(t.outer)) out.push_back(textOf(t) + " leaves the safe area at " + describe(t.outer));
        if (t.px < screen.mm(engine::ui::kMinTextMm) - 0.05f)
            out.push_back(textOf(t) + " is drawn at " + std::to_string(int(t.px)) + " px, under 2.2 mm");
        for (std::size_t c = 0; c < l.controls.size(); ++c) {
            const bool own = std::find(t.own.begin(), t.own.end(), int(c)) != t.own.end();
            // The GUI is drawn over the retained UI and takes the touches on it; what a GUI window
            // covers is behind it, as a menu behind a dialog.
            const bool retainedControl = c >= l.touchControls && c < l.guiFirst;
            if (!t.object && retainedControl) continue;
            if (t.object && c >= l.guiFirst && behindGuiWindow(t.outer)) continue;
            if (!own && engine::ui::overlaps(t.outer, l.controls[c]))
                out.push_back("a control at " + describe(l.controls[c]) + " covers " + textOf(t) + " at " +
                              describe(t.outer));
        }
        if (t.label) {
            // A button's label reads on its button: its words stay within the button's edges.
            const bool onItsControl = std::any_of(t.own.begin(), t.own.end(), [&](int c) {
                const engine::ui::Rect& b = l.controls[std::size_t(c)];
                return t.box.x >= b.x - 1 && t.box.x + t.box.w <= b.x + b.w + 1;
            });
            if (!onItsControl)
                out.push_back(textOf(t) + " runs past its button's edges at " + describe(t.box));
            continue;
        }
        for (std::size_t j = i + 1; j < l.texts.size(); ++j)
            if (!l.texts[j].label && engine::ui::overlaps(t.outer, l.texts[j].outer))
                out.push_back(textOf(t) + " and " + textOf(l.texts[j]) + " overlap");
    }
    // The GUI's texts: each inside its button and its window, both ways, and no two overlapping (its
    // question above its buttons' labels, a key's label beside the next key's).
    for (std::size_t i = 0; i < l.texts.size(); ++i) {
        const auto& t = l.texts[i];
        if (t.object) continue;
        for (int c : t.own) {
            const engine::ui::Rect& b = l.controls[std::size_t(c)];
            if (t.box.x < b.x - 1 || t.box.y < b.y - 1 || t.box.x + t.box.w > b.x + b.w + 1 ||
                t.box.y + t.box.h > b.y + b.h + 1)
                out.push_back(textOf(t) + " at " + describe(t.box) + " runs out of its " +
                              (l.guiButton[std::size_t(c) - l.guiFirst] ? "button" : "window") + " at " +
                              describe(b));
        }
        for (std::size_t j = i + 1; j < l.texts.size(); ++j)
            if (!l.texts[j].object && engine::ui::overlaps(t.box, l.texts[j].box))
                out.push_back(textOf(t) + " and " + textOf(l.texts[j]) + " overlap");
    }
    for (std::size_t c = 0; c < l.touchControls; ++c)
        if (!inside(l.controls[c]))
            out.push_back("a touch control leaves the safe area at " + describe(l.controls[c]));
    // The GUI's buttons are touched as the touch controls are; its windows stay clear of those.
    const float minSize = screen.mm(engine::ui::kMinControlMm) - 0.5f;
    const float minGap = screen.mm(engine::ui::kControlGapMm) - 0.5f;
    for (std::size_t g = 0; g < l.guiButton.size(); ++g) {
        const engine::ui::Rect& r = l.controls[l.guiFirst + g];
        const std::string what =
            std::string(l.guiButton[g] ? "the GUI's button" : "the GUI's window") + " at " + describe(r);
        if (!inside(r)) out.push_back(what + " leaves the safe area");
        if (!l.guiButton[g]) {
            for (std::size_t c = 0; c < l.touchControls; ++c)
                if (engine::ui::overlaps(r, l.controls[c]))
                    out.push_back("a touch control at " + describe(l.controls[c]) + " covers " + what);
            continue;
        }
        if (r.w < minSize || r.h < minSize) out.push_back(what + " is smaller than 9 mm");
        for (std::size_t c = 0; c < l.touchControls; ++c)
            if (apart(r, l.controls[c]) < minGap)
                out.push_back(what + " is less than 2 mm from a touch control at " + describe(l.controls[c]));
        for (std::size_t o = g + 1; o < l.guiButton.size(); ++o)
            if (l.guiButton[o] && apart(r, l.controls[l.guiFirst + o]) < minGap)
                out.push_back(what + " is less than 2 mm from the GUI's button at " +
                              describe(l.controls[l.guiFirst + o]));
    }
    return out;
}

/// The faults on every shape, each line prefixed with the shape; the engine's screen is put back.
inline std::vector<std::string> faultsOnEveryShape(engine::Engine& e) {
    const int w = e.screenWidth(), h = e.screenHeight();
    const engine::ScreenSafeArea before = e.safeArea();
    auto* gui = e.service<engine::ui::Gui>();
    std::vector<std::string> out;
    for (const Shape& s : kShapes) {
        e.setScreenSize(s.w, s.h);
        engine::ScreenSafeArea a = s.safe;
        if (a.w <= 0) a = {0, 0, s.w, s.h, s.dpi};
        e.setSafeArea(a);
        if (gui) gui->measure();
        for (std::string& f : faults(e)) out.push_back(std::string(s.name) + ": " + f);
    }
    e.setScreenSize(w, h);
    e.setSafeArea(before.w == w && before.h == h && before.x == 0 && before.y == 0
                      ? engine::ScreenSafeArea{0, 0, 0, 0, before.dpi}
                      : before);
    if (gui) gui->measure();
    return out;
}

/// The shown texts and what they say (the GUI's with no object): the set whose every change is checked
/// during play.
using ShownSet = std::vector<std::pair<const engine::GameObject*, std::string>>;
inline void addGuiTexts(const engine::Engine& e, ShownSet& set) {
    if (const auto* gui = e.service<engine::ui::Gui>())
        for (const auto& t : gui->laidOut().texts) set.emplace_back(nullptr, t.words);
}
inline bool shown(const engine::ui::Text& t) {
    return t.enabled() && !t.text.empty() && t.color().a > 0.01f && t.gameObject().activeInHierarchy() &&
           !t.gameObject().destroyPending();
}
inline ShownSet shownTexts(const engine::Engine& e) {
    ShownSet out;
    if (const engine::Scene* s = e.activeScene())
        for (const engine::ui::Text* t : s->findComponents<engine::ui::Text>())
            if (shown(*t)) out.emplace_back(&t->gameObject(), t->text);
    addGuiTexts(e, out);
    return out;
}

/// Watches a run: every frame whose set of shown texts differs from the last frame's is checked on every
/// shape; each fault is reported once (with the scene and the time it was first seen).
class Watcher {
public:
    explicit Watcher(std::string run) : run_(std::move(run)) {}
    void afterFrame(engine::Engine& e) {
        ++frame_;
        // A scene that was switched to at the end of this frame has not drawn yet: its first frame counts.
        const engine::Scene* scene = e.activeScene();
        if (scene != scene_) {
            scene_ = scene;
            last_.clear();
            texts_.clear();
            return;
        }
        if (!scene) return;
        // The scene's texts are listed again every half second (a text made during play joins then).
        if (frame_ % 30 == 0 || texts_.empty()) {
            texts_.clear();
            for (engine::ui::Text* t : scene->findComponents<engine::ui::Text>(true)) texts_.emplace_back(t);
        }
        ShownSet now;
        for (const engine::Ref<engine::ui::Text>& r : texts_)
            if (const engine::ui::Text* t = r.get(); t && shown(*t))
                now.emplace_back(&t->gameObject(), t->text);
        addGuiTexts(e, now);
        if (now == last_) return;
        last_ = std::move(now);
        ++checks_;
        for (const std::string& f : faultsOnEveryShape(e)) {
            const engine::Scene* s = e.activeScene();
            if (seen_.size() < 40 && seen_.insert(f).second)
                ADD_FAILURE() << run_ << ", " << (s ? s->name() : "") << " at " << double(frame_) / 60.0
                              << " s: " << f;
        }
    }
    int checks() const { return checks_; }

private:
    std::string run_;
    long frame_ = 0;
    int checks_ = 0;
    const engine::Scene* scene_ = nullptr;
    ShownSet last_;
    std::vector<engine::Ref<engine::ui::Text>> texts_;
    std::set<std::string> seen_;
};

}  // namespace layout_check
