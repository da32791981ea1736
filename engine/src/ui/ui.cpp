#include "engine/ui/ui.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/ui/components.h"
#include "engine/ui/gui.h"
#include "engine/ui/layout.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/text_layout.h"

namespace engine::ui {
namespace {

constexpr int kMouseKey = -1000000;  // touches use their own ids as keys

// Canvas units of an element's own space to the root canvas's units (x' = x * s + t).
struct Affine {
    Vec2 s{1.f}, t{0.f};
    Vec2 apply(Vec2 p) const { return p * s + t; }
};

// The UI parts of one object, found in one pass over its components (exact type checks first: they are
// much cheaper than a cast, and the UI walks every object of every canvas each time it lays out).
struct Parts {
    RectTransform* rect = nullptr;
    Image* image = nullptr;
    Slider* slider = nullptr;
    Text* text = nullptr;
    bool handler = false;
};

template <class T>
bool is(const Component& c) {
    return typeid(c) == typeid(T);
}

Parts partsOf(const GameObject& o) {
    Parts p;
    for (auto& up : o.components()) {
        Component* c = up.get();
        if (is<RectTransform>(*c)) {
            if (!p.rect && c->enabled()) p.rect = static_cast<RectTransform*>(c);
        } else if (is<Image>(*c)) {
            if (!p.image && c->enabled()) p.image = static_cast<Image*>(c);
        } else if (is<Text>(*c)) {
            if (!p.text && c->enabled()) p.text = static_cast<Text*>(c);
        } else if (is<Slider>(*c)) {
            if (!p.slider && c->enabled()) p.slider = static_cast<Slider*>(c);
            p.handler |= c->isActiveAndEnabled();
        } else if (is<Button>(*c) || is<VirtualButton>(*c)) {
            p.handler |= c->isActiveAndEnabled();
        } else if (!p.handler && c->isActiveAndEnabled() && dynamic_cast<PointerHandler*>(c)) {
            p.handler = true;
        }
    }
    return p;
}

bool hasHandler(const GameObject& o) {
    return partsOf(o).handler;
}

bool hasCanvasAncestor(const GameObject& o) {
    for (Transform* p = o.transform().parent(); p; p = p->parent())
        if (p->gameObject().getComponent<Canvas>()) return true;
    return false;
}

// A shown text waiting for the arrangement, and the controls it may touch.
struct PendingText {
    GameObject* object;
    TextPlacement place;
    long plateDraw = -1, textDraw = -1;  // indices in the draw list, -1 without one
    Color plate;
    int order = 0;  // in draw order among the walk's objects
};

// An opaque picture or panel drawn over everything before it in its rectangle (a loading screen).
struct Cover {
    int order;
    Rect rect;
};

// A retained control's rectangle (a button, slider or other pointer handler), with its object.
struct RetainedControl {
    GameObject* object;
    Rect rect;
    int order = 0;  // draw order, as for covers
};

struct Walker {
    int screenW, screenH;
    float scale;
    std::vector<Ui::Element>* elements;
    DrawList* draws;
    // The arrangement's inputs, collected when set.
    std::vector<PendingText>* texts = nullptr;
    std::vector<RetainedControl>* controls = nullptr;
    float minTextPx = 0, captionScale = 1;
    std::vector<int> own;  // controls among this object's ancestors (indices into *controls)
    std::vector<Cover>* covers = nullptr;
    int* order = nullptr;

    Rect toScreen(const CanvasRect& r, const Affine& a) const {
        Vec2 lo = a.apply(r.min), hi = a.apply(r.min + r.size);
        if (lo.x > hi.x) std::swap(lo.x, hi.x);
        if (lo.y > hi.y) std::swap(lo.y, hi.y);
        return Rect{lo.x * scale, float(screenH) - hi.y * scale, (hi.x - lo.x) * scale,
                    (hi.y - lo.y) * scale};
    }

    void visit(GameObject& o, const CanvasRect& parent, const Affine& parentAff, bool isRoot) {
        if (!o.activeInHierarchy() || o.destroyPending()) return;
        const Parts parts = partsOf(o);
        CanvasRect local = parent;
        Vec2 pivot(0.5f);
        if (!isRoot && parts.rect) {
            local = layoutChild(parent, *parts.rect);
            pivot = parts.rect->pivot;
        }
        Affine aff = parentAff;
        if (!isRoot) {
            const Vec3 ls = o.transform().localScale();
            const Vec2 k(ls.x, ls.y);
            if (k != Vec2(1.f)) {
                const Vec2 p = local.min + pivot * local.size;
                aff.s = parentAff.s * k;
                aff.t = parentAff.s * (p - p * k) + parentAff.t;
            }
        }
        const Rect rect = toScreen(local, aff);
        bool hit = parts.handler;
        const int at = order ? (*order)++ : 0;
        if (Image* img = parts.image) {
            if (img->raycastTarget && img->color().a > 0) hit = true;
            if (covers && img->color().a >= 0.98f) covers->push_back(Cover{at, rect});
            if (draws) {
                DrawCommand d;
                d.rect = rect;
                d.color = img->color();
                d.sprite = img->sprite;
                draws->push_back(std::move(d));
            }
        }
        if (Slider* sl = parts.slider; sl && draws) {
            const float t = sl->normalizedValue();
            DrawCommand bg;
            bg.rect = rect;
            bg.color = sl->backgroundColor;
            draws->push_back(bg);
            DrawCommand fill;
            fill.rect = Rect{rect.x, rect.y, rect.w * t, rect.h};
            fill.color = sl->fillColor;
            draws->push_back(fill);
            if (sl->handleColor.a > 0) {
                DrawCommand h;
                const float hw = std::min(rect.h, rect.w);
                h.rect = Rect{std::clamp(rect.x + rect.w * t - hw / 2, rect.x, rect.x + rect.w - hw), rect.y,
                              hw, rect.h};
                h.color = sl->handleColor;
                draws->push_back(h);
            }
        }
        const std::size_t ownBefore = own.size();
        if (controls && parts.handler && !isRoot) {
            // Screen-sized handlers (a touch field, a tap-anywhere) are the background, not a control.
            if (rect.w * rect.h < 0.4f * float(screenW) * float(screenH)) {
                own.push_back(static_cast<int>(controls->size()));
                controls->push_back(RetainedControl{&o, rect, at});
            }
        }
        if (Text* tx = parts.text) {
            if (tx->raycastTarget && tx->color().a > 0) hit = true;
            if ((draws || texts) && !tx->text.empty()) {
                DrawCommand d;
                d.kind = DrawCommand::Kind::Text;
                d.rect = rect;
                d.color = tx->color();
                d.align = tx->alignment;
                const float px = scale * std::abs(aff.s.y);
                if (tx->richText)
                    d.runs = parseRichText(tx->text, float(tx->fontSize), px);
                else
                    d.runs.push_back(TextRun{tx->text, float(tx->fontSize) * px});
                if (texts && d.color.a > 0.01f) {
                    PendingText pt{&o, {}, -1, -1, tx->plateColor, at};
                    pt.place.frame = rect;
                    pt.place.align = tx->alignment;
                    pt.place.own = own;
                    // A text whose middle lies on one of its own controls is that control's label.
                    const Vec2 mid(rect.x + rect.w * 0.5f, rect.y + rect.h * 0.5f);
                    for (int i : own)
                        if ((*controls)[std::size_t(i)].rect.contains(mid)) pt.place.label = true;
                    // Texts scale with the player's caption size; none is drawn below the readable size. A
                    // larger size grows what is shown, so a caption raised to the readable size grows too
                    // (a control's label keeps to its control: it may only be raised to the readable size).
                    const float want = float(tx->fontSize) * px * captionScale;
                    const float floor = minTextPx * (pt.place.label ? 1.f : std::max(captionScale, 1.f));
                    const float k = std::max(want, floor) / std::max(float(tx->fontSize) * px, 1e-3f);
                    for (TextRun& r : d.runs) r.size *= k;
                    pt.place.runs = d.runs;
                    if (draws) {
                        pt.plateDraw = static_cast<long>(draws->size());
                        draws->push_back(DrawCommand{});
                        pt.textDraw = static_cast<long>(draws->size());
                    }
                    texts->push_back(std::move(pt));
                }
                if (draws) draws->push_back(std::move(d));
            }
        }
        if (elements) elements->push_back(Ui::Element{&o, rect, hit});
        for (Transform* ch : o.transform().children()) visit(ch->gameObject(), local, aff, false);
        own.resize(ownBefore);
    }
};

}  // namespace

Ui::Ui(Engine& engine) : engine_(engine) {}

void Ui::addCanvas(Canvas* c) {
    for (auto& r : canvases_)
        if (r.get() == c) return;
    canvases_.emplace_back(c);
}

void Ui::removeCanvas(Canvas* c) {
    std::erase_if(canvases_, [&](const Ref<Canvas>& r) { return r.get() == c || r.get() == nullptr; });
}

std::vector<Canvas*> Ui::sortedCanvases() const {
    std::vector<Canvas*> out;
    Scene* s = engine_.activeScene();
    for (auto& r : canvases_) {
        Canvas* c = r.get();
        if (!c || !c->isActiveAndEnabled() || &c->scene() != s || c->gameObject().destroyPending()) continue;
        if (hasCanvasAncestor(c->gameObject())) continue;
        out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

namespace {
// The screen a walk lays out on: its safe area and the touch controls the canvases' own controls keep
// clear of.
struct Fit {
    Rect safe;
    std::vector<Rect> touch;
};

// The canvas scale that keeps every control of `c` inside the safe area and off the touch controls: the
// reference scale, shrunk (about the screen's middle, where centred layouts meet) only as far as needed.
float fittedScale(const Engine& e, Canvas* c, const Fit& fit) {
    const int w = e.screenWidth(), h = e.screenHeight();
    const float base = c->scaleFor(w, h);
    auto controlsAt = [&](float scale) {
        std::vector<RetainedControl> found;
        std::vector<PendingText> none;
        Walker wk{w, h, scale, nullptr, nullptr, nullptr, &found, 0, 1, {}};
        const CanvasRect root{Vec2(0.f), Vec2(float(w), float(h)) / scale};
        wk.visit(c->gameObject(), root, Affine{}, true);
        return found;
    };
    std::vector<RetainedControl> found = controlsAt(base);
    if (found.empty()) return base;
    const Vec2 mid(float(w) * 0.5f, float(h) * 0.5f);
    float k = 1.f;
    for (const RetainedControl& rc : found) {
        const Rect& r = rc.rect;
        const Rect& s = fit.safe;
        if (r.x < s.x && mid.x - r.x > 0) k = std::min(k, (mid.x - s.x) / (mid.x - r.x));
        if (r.y < s.y && mid.y - r.y > 0) k = std::min(k, (mid.y - s.y) / (mid.y - r.y));
        if (r.x + r.w > s.x + s.w && r.x + r.w - mid.x > 0)
            k = std::min(k, (s.x + s.w - mid.x) / (r.x + r.w - mid.x));
        if (r.y + r.h > s.y + s.h && r.y + r.h - mid.y > 0)
            k = std::min(k, (s.y + s.h - mid.y) / (r.y + r.h - mid.y));
    }
    k = std::max(k, 0.5f);
    auto touching = [&](const std::vector<RetainedControl>& cs) {
        for (const RetainedControl& rc : cs)
            for (const Rect& t : fit.touch)
                if (overlaps(rc.rect, t)) return true;
        return false;
    };
    if (k < 1.f) found = controlsAt(base * k);
    for (int i = 0; i < 8 && k > 0.5f && touching(found); ++i) {
        k = std::max(0.5f, k * 0.95f);
        found = controlsAt(base * k);
    }
    return base * k;
}

void walkAll(const Engine& e, const std::vector<Canvas*>& canvases, const Fit& fit,
             std::vector<Ui::Element>* els, DrawList* draws, std::vector<PendingText>* texts = nullptr,
             std::vector<RetainedControl>* controls = nullptr, float minTextPx = 0, float captionScale = 1,
             std::vector<Cover>* covers = nullptr) {
    const int w = e.screenWidth(), h = e.screenHeight();
    int order = 0;
    for (Canvas* c : canvases) {
        Walker wk{w,        h,         fittedScale(e, c, fit), els, draws,  texts,
                  controls, minTextPx, captionScale,           {},  covers, &order};
        const CanvasRect root{Vec2(0.f), Vec2(float(w), float(h)) / wk.scale};
        wk.visit(c->gameObject(), root, Affine{}, true);
    }
}
}  // namespace

std::vector<Rect> Ui::touchRects(const ScreenMetrics& m) const {
    return touchControls_ ? touchControls_(m) : std::vector<Rect>{};
}

std::vector<Ui::Element> Ui::elements() const {
    std::vector<Element> els;
    const ScreenMetrics m = metrics();
    walkAll(engine_, sortedCanvases(), Fit{m.safe, touchRects(m)}, &els, nullptr);
    return els;
}

ScreenMetrics Ui::metrics() const {
    ScreenMetrics m;
    m.w = float(engine_.screenWidth());
    m.h = float(engine_.screenHeight());
    const ScreenSafeArea a = engine_.safeArea();
    m.safe = Rect{float(a.x), float(a.y), float(a.w), float(a.h)};
    m.dpi = a.dpi > 0 ? a.dpi : 160.f;
    return m;
}

Ui::Layout Ui::layout(DrawList* draws) const {
    const ScreenMetrics m = metrics();
    std::vector<PendingText> pending;
    std::vector<RetainedControl> retained;
    Fit screen{m.safe, touchRects(m)};
    std::vector<Cover> covers;
    walkAll(engine_, sortedCanvases(), screen, nullptr, draws, &pending, &retained, m.mm(kMinTextMm),
            textScale_, &covers);
    // The immediate-mode GUI draws over all of it: its windows cover as an opaque panel drawn last does.
    const Gui* gui = engine_.service<Gui>();
    if (gui)
        for (const Gui::Laid::Control& c : gui->laidOut().controls)
            if (!c.button) covers.push_back(Cover{std::numeric_limits<int>::max(), c.rect});
    // Whether an opaque panel drawn after `order` hides all of `r` that is on screen.
    const auto covered = [&](const Rect& r, int order) {
        const float x0 = std::max(r.x, 0.f), y0 = std::max(r.y, 0.f);
        const Rect f{x0, y0, std::min(r.x + r.w, m.w) - x0, std::min(r.y + r.h, m.h) - y0};
        return std::any_of(covers.begin(), covers.end(), [&](const Cover& c) {
            return c.order > order && c.rect.x <= f.x && c.rect.y <= f.y &&
                   c.rect.x + c.rect.w >= f.x + f.w && c.rect.y + c.rect.h >= f.y + f.h;
        });
    };
    // A text under an opaque panel drawn after it (a loading screen) is not shown: it takes no place.
    std::erase_if(pending, [&](const PendingText& p) {
        const bool hidden = covered(p.place.frame, p.order);
        if (hidden && draws) (*draws)[std::size_t(p.plateDraw)].rect = Rect{};
        return hidden;
    });
    // Nor does a control under one (the menu behind a settings panel): it keeps its index, with no area.
    for (RetainedControl& c : retained)
        if (covered(c.rect, c.order)) c.rect = Rect{c.rect.x, c.rect.y, 0, 0};
    Layout out;
    out.controls = std::move(screen.touch);
    const std::size_t touchCount = out.touchControls = out.controls.size();
    for (const RetainedControl& c : retained) out.controls.push_back(c.rect);
    out.guiFirst = out.controls.size();
    if (gui)
        for (const Gui::Laid::Control& c : gui->laidOut().controls) {
            out.controls.push_back(c.rect);
            out.guiButton.push_back(c.button);
        }
    std::vector<TextPlacement> places;
    places.reserve(pending.size());
    for (PendingText& p : pending) {
        for (int& i : p.place.own) i += static_cast<int>(touchCount);
        places.push_back(std::move(p.place));
    }
    // Texts keep clear of the GUI's buttons; its windows are drawn over them (a dialog over the menu).
    std::vector<Rect> avoid = out.controls;
    for (std::size_t i = 0; i < out.guiButton.size(); ++i)
        if (!out.guiButton[i]) avoid[out.guiFirst + i] = Rect{};
    arrangeTexts(places, avoid, m);
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const TextPlacement& t = places[i];
        float px = 0;
        for (const TextRun& r : t.block.runs) px = std::max(px, r.size);
        out.texts.push_back(ShownText{pending[i].object, {}, px, t.box, t.outer, t.label, t.own});
        if (!draws) continue;
        DrawCommand& text = (*draws)[std::size_t(pending[i].textDraw)];
        text.rect = t.box;
        text.runs = t.block.runs;
        DrawCommand& plate = (*draws)[std::size_t(pending[i].plateDraw)];
        // A control's label has its control behind it.
        plate.color = pending[i].plate;
        plate.color.a *= t.label ? 0.f : text.color.a;
        plate.rect = plate.color.a > 0 ? t.outer : Rect{};
    }
    // The GUI's texts, where it draws them: a text on a button or in a window is that control's own.
    if (gui)
        for (const Gui::Laid::Text& t : gui->laidOut().texts) {
            std::vector<int> own;
            for (int c : {t.button, t.window})
                if (c >= 0) own.push_back(static_cast<int>(out.guiFirst) + c);
            out.texts.push_back(ShownText{nullptr, t.words, t.px, t.box, t.box, !own.empty(), own});
        }
    // Plates nobody asked for go (their placeholders held the plates' places behind the texts).
    if (draws)
        std::erase_if(*draws, [](const DrawCommand& d) {
            return d.kind == DrawCommand::Kind::Rect && d.sprite.empty() && d.rect.w <= 0;
        });
    return out;
}

DrawList Ui::drawList() const {
    DrawList d;
    layout(&d);
    return d;
}

namespace {
GameObject* topHit(const std::vector<Ui::Element>& els, Vec2 p) {
    for (auto it = els.rbegin(); it != els.rend(); ++it)
        if (it->hit && it->rect.contains(p)) return it->object;
    return nullptr;
}

GameObject* handlerFor(GameObject* o) {
    for (; o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
        if (o->activeInHierarchy() && hasHandler(*o)) return o;
    return nullptr;
}

Rect rectOf(const std::vector<Ui::Element>& els, const GameObject* o) {
    for (auto& e : els)
        if (e.object == o) return e.rect;
    return Rect{};
}

template <class F>
void deliver(Engine& e, GameObject& o, F&& fn) {
    std::vector<Ref<Component>> comps;
    for (auto& c : o.components())
        if (dynamic_cast<PointerHandler*>(c.get())) comps.emplace_back(c.get());
    for (auto& r : comps) {
        Component* c = r.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        e.guarded("pointer event", c, [&] { fn(*dynamic_cast<PointerHandler*>(c)); });
    }
}
}  // namespace

GameObject* Ui::hitTest(Vec2 screenPos) const {
    return topHit(elements(), screenPos);
}

std::optional<Rect> Ui::screenRect(const GameObject& o) const {
    for (auto& e : elements())
        if (e.object == &o) return e.rect;
    return std::nullopt;
}

void Ui::press(Pointer& p, Vec2 pos, const std::vector<Element>& els) {
    p.last = pos;
    // The immediate-mode GUI is drawn over the retained UI: a press on one of its buttons or windows is
    // the GUI's alone (a tap on the quit window's Cancel does not also press the menu button under it).
    const Gui* gui = engine_.service<Gui>();
    GameObject* target = gui && gui->covers(pos) ? nullptr : handlerFor(topHit(els, pos));
    p.pressed = target;
    if (!target) return;
    PointerEvent ev{p.id, pos, Vec2(0.f), rectOf(els, target)};
    deliver(engine_, *target, [&](PointerHandler& h) { h.onPointerDown(ev); });
}

void Ui::drag(Pointer& p, Vec2 pos, const std::vector<Element>& els) {
    const Vec2 delta = pos - p.last;
    p.last = pos;
    GameObject* target = p.pressed.get();
    if (!target || delta == Vec2(0.f)) return;
    PointerEvent ev{p.id, pos, delta, rectOf(els, target)};
    deliver(engine_, *target, [&](PointerHandler& h) { h.onDrag(ev); });
}

void Ui::release(Pointer& p, Vec2 pos, const std::vector<Element>& els) {
    const Vec2 delta = pos - p.last;
    p.last = pos;
    GameObject* target = p.pressed.get();
    p.pressed = nullptr;
    if (!target) return;
    PointerEvent ev{p.id, pos, delta, rectOf(els, target)};
    // A click needs the release over the object that took the press (as hit before the up handlers ran).
    const bool over = handlerFor(topHit(els, pos)) == target;
    Ref<GameObject> alive(target);
    deliver(engine_, *target, [&](PointerHandler& h) { h.onPointerUp(ev); });
    if (over && alive) deliver(engine_, *target, [&](PointerHandler& h) { h.onPointerClick(ev); });
}

void Ui::processInput() {
    unclaimed_.clear();
    Scene* scene = engine_.activeScene();
    if (!scene) return;
    const Input& in = engine_.input();
    std::optional<std::vector<Element>> cache;
    auto els = [&]() -> const std::vector<Element>& {
        if (!cache) cache = elements();
        return *cache;
    };
    auto find = [&](int key) -> Pointer* {
        for (auto& p : pointers_)
            if (p.key == key && !p.done) return &p;
        return nullptr;
    };
    for (auto& p : pointers_) p.seen = false;

    // Touches keep their ids; a finger seen for the first time presses, one that ended or vanished releases.
    for (const Touch& t : in.touches()) {
        Pointer* p = find(t.id);
        if (t.phase == Touch::Phase::Ended) {
            if (p) {
                release(*p, t.position, els());
                p->done = true;
            }
            continue;
        }
        if (!p) {
            pointers_.push_back(Pointer{t.id, t.id, t.position, nullptr});
            p = &pointers_.back();
            press(*p, t.position, els());
        } else if (t.position != p->last) {
            drag(*p, t.position, els());
        }
        p->seen = true;
    }
    for (auto& p : pointers_)
        if (!p.seen && !p.done && p.key != kMouseKey) {
            release(p, p.last, els());
            p.done = true;
        }

    // The mouse is pointer 0 while no finger is down.
    const Vec2 mp = in.mousePosition();
    if (Pointer* m = find(kMouseKey)) {
        if (in.getMouseButton(0) && mp != m->last) drag(*m, mp, els());
        if (!in.getMouseButton(0)) {
            release(*m, mp, els());
            m->done = true;
        }
    } else if (in.touches().empty() && in.getMouseButtonDown(0)) {
        pointers_.push_back(Pointer{kMouseKey, 0, mp, nullptr});
        press(pointers_.back(), mp, els());
    }
    std::erase_if(pointers_, [](const Pointer& p) { return p.done; });

    for (const std::string& id : in.scriptClicks())
        if (!click(id)) unclaimed_.push_back(id);
}

namespace {
bool clickObject(GameObject& o) {
    if (!o.activeInHierarchy() || o.destroyPending()) return false;
    for (Button* b : o.getComponents<Button>())
        if (b->isActiveAndEnabled()) {
            b->click();
            return true;
        }
    for (VirtualButton* v : o.getComponents<VirtualButton>())
        if (v->isActiveAndEnabled()) {
            v->tap();
            return true;
        }
    return false;
}
}  // namespace

bool Ui::click(std::string_view id) {
    Scene* s = engine_.activeScene();
    if (!s) return false;
    if (GameObject* o = s->findByFileId(id); o && clickObject(*o)) return true;
    // By name: the first active object of that name with a button (names repeat: "Button", "Text").
    for (auto& o : s->objects())
        if (o->name() == id && clickObject(*o)) return true;
    GameObject* byPath = s->find(id);  // "Panel/Play"
    return byPath && clickObject(*byPath);
}

void Ui::reset() {
    pointers_.clear();
}

}  // namespace engine::ui
