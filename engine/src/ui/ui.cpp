#include "engine/ui/ui.h"

#include <algorithm>
#include <typeinfo>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/ui/components.h"
#include "engine/ui/layout.h"
#include "engine/ui/rich_text.h"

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

struct Walker {
    int screenW, screenH;
    float scale;
    float textScale;  // the player's caption size
    std::vector<Ui::Element>* elements;
    DrawList* draws;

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
        if (Image* img = parts.image) {
            if (img->raycastTarget && img->color().a > 0) hit = true;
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
        if (Text* tx = parts.text) {
            if (tx->raycastTarget && tx->color().a > 0) hit = true;
            if (draws && !tx->text.empty()) {
                DrawCommand d;
                d.kind = DrawCommand::Kind::Text;
                d.rect = rect;
                d.color = tx->color();
                d.align = tx->alignment;
                const float px = scale * textScale * std::abs(aff.s.y);
                if (tx->richText)
                    d.runs = parseRichText(tx->text, float(tx->fontSize), px);
                else
                    d.runs.push_back(TextRun{tx->text, float(tx->fontSize) * px});
                draws->push_back(std::move(d));
            }
        }
        if (elements) elements->push_back(Ui::Element{&o, rect, hit});
        for (Transform* ch : o.transform().children()) visit(ch->gameObject(), local, aff, false);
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
void walkAll(const Engine& e, const std::vector<Canvas*>& canvases, float textScale,
             std::vector<Ui::Element>* els, DrawList* draws) {
    const int w = e.screenWidth(), h = e.screenHeight();
    for (Canvas* c : canvases) {
        Walker wk{w, h, c->scaleFor(w, h), textScale, els, draws};
        const CanvasRect root{Vec2(0.f), Vec2(float(w), float(h)) / wk.scale};
        wk.visit(c->gameObject(), root, Affine{}, true);
    }
}
}  // namespace

std::vector<Ui::Element> Ui::elements() const {
    std::vector<Element> els;
    walkAll(engine_, sortedCanvases(), textScale_, &els, nullptr);
    return els;
}

DrawList Ui::drawList() const {
    DrawList d;
    walkAll(engine_, sortedCanvases(), textScale_, nullptr, &d);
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
    GameObject* target = handlerFor(topHit(els, pos));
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
