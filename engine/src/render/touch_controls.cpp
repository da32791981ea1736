/*
 * Tracks which finger holds which on-screen control and turns that into game input once per frame.
 * layout() has to place the controls first; the pointer functions then only record finger ids, the
 * knob's offset and the summed drag. apply() reads this state, works out what each button should
 * hold and hands the result to sendChanges, which passes on only the differences. The sent lists
 * are therefore the record of what the input layer was last told, and releaseAll() uses them to
 * take it back.
 */
#include "touch_controls.h"

#include <algorithm>
#include <cctype>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/gui.h"
#include "engine/ui/ui.h"

namespace engine::render::detail {
namespace {

// Share of the stick's radius below which the stick reads as centred. The rest is not rescaled, so
// the value jumps from 0 to about 0.12 at the edge.
constexpr float kDeadZone = 0.12f;

std::string labelOf(const std::string& name) {
    static const std::pair<const char*, const char*> labels[] = {
        {"E", "E"},          {"EE", "EE"},          {"Jump", "Jump"},
        {"R", "Reload"},     {"item", "Items"},     {"Menu", "Menu"},
        {"PlayPause", "II"}, {"left", "<"},         {"right", ">"},
        {"X", "X"},          {"key:E", "Use"},      {"key:Space", "Go on"},
        {"key:F", "Close"},  {"key:Escape", "Esc"}, {"watch", "Watch"},
        {"exit", "Skip"},    {"action", "Use"},     {"action2", "Use"}};
    for (auto& [n, l] : labels)
        if (name == n) return l;
    // A name without an entry is its own label, so a scene can list buttons the table does not
    // know.
    return name;
}

bool inTopRight(const std::string& n) {
    return n == "Menu" || n == "PlayPause" || n == "item" || n == "key:Escape";
}
bool inPageRow(const std::string& n) {
    return n == "left" || n == "X" || n == "right";
}

// Writes what the buttons hold this frame (`want`) into the input layer through `set`: changes only, so
// the keyboard can hold the same inputs; what was sent and no button holds any more (it left the layout,
// or an action button lifted) lets go.
template <class T, class Set>
void sendChanges(std::vector<std::pair<T, bool>>& sent, const std::vector<std::pair<T, bool>>& want,
                 Set set) {
    // A first press is entered as not held, so the comparison below sees a change. A target that
    // was never pressed is not recorded and causes no call.
    auto send = [&](const T& target, bool held) {
        auto it = std::find_if(sent.begin(), sent.end(), [&](const auto& p) { return p.first == target; });
        if (it == sent.end()) {
            if (!held) return;
            sent.emplace_back(target, false);
            it = sent.end() - 1;
        }
        if (it->second != held) set(target, held);
        it->second = held;
    };
    for (const auto& [target, held] : want) send(target, held);
    // Here send() gets a target that is already in `sent`, so it finds the entry and adds none;
    // the list must not grow while it is being walked.
    for (auto& [target, held] : sent)
        if (held &&
            std::none_of(want.begin(), want.end(), [&t = target](const auto& w) { return w.first == t; }))
            send(target, false);
}

}  // namespace

std::optional<ActionSlot> TouchControls::Button::actionSlot() const {
    if (name == kActionControl) return ActionSlot::Main;
    if (name == kSecondActionControl) return ActionSlot::Second;
    return std::nullopt;
}

// The GUI is asked first, so a point covered by both reports Gui, the answer that also holds back
// the stick. Either service may be absent.
Under underPoint(Engine& e, Vec2 p) {
    if (auto* gui = e.service<ui::Gui>(); gui && gui->covers(p)) return Under::Gui;
    auto* u = e.service<ui::Ui>();
    return u && u->hitTest(p) != nullptr ? Under::Ui : Under::Nothing;
}

// A drag over the full height adds up to 8.5 at any resolution: 0.0085 per pixel on a screen 1000
// pixels high. The height counts as at least 1, so there is no division by zero.
float lookPerPixel(int screenHeight) {
    return 8.5f / static_cast<float>(std::max(screenHeight, 1));
}

void TouchControls::layout(const std::vector<std::string>& names, int w, int h) {
    ui::ScreenMetrics m;
    m.w = static_cast<float>(w);
    m.h = static_cast<float>(h);
    // The safe area is the whole screen here, so no margin is kept for cut-outs.
    m.safe = ui::Rect{0, 0, m.w, m.h};
    layout(names, m);
}

std::vector<ui::Rect> TouchControls::rects() const {
    std::vector<ui::Rect> out;
    auto square = [&](Vec2 c, float r) { out.push_back(ui::Rect{c.x - r, c.y - r, 2 * r, 2 * r}); };
    if (hasStick_) square(stickCentre_, stickRadius_);
    for (const Button& b : buttons_) square(b.centre, b.radius);
    return out;
}

void TouchControls::layout(const std::vector<std::string>& names, const ui::ScreenMetrics& screen) {
    // The order of `names` counts as a change too, since it decides the places. The mirror flag is
    // compared with the one last used because setMirrored() only stores it.
    if (laidOut_ && names == names_ && screen.w == screen_.w && screen.h == screen_.h &&
        screen.safe == screen_.safe && screen.dpi == screen_.dpi && mirrored_ == laidMirrored_)
        return;
    laidOut_ = true;
    laidMirrored_ = mirrored_;
    names_ = names;
    screen_ = screen;
    // Sizes follow the screen's short side, but never below the touchable minimum at its density.
    const ui::Rect& sa = screen.safe;
    const float shortSide = std::min(screen.w, screen.h);
    const float minR = screen.mm(ui::kMinControlMm) * 0.5f, gap = screen.mm(ui::kControlGapMm);
    const float m = std::max(0.05f * shortSide, gap);
    // For a short side of 1000 pixels, where the density minimums are smaller, r is 68 and the
    // step between centres 170.
    const float r = std::max(0.068f * shortSide, minR), step = std::max(2.5f * r, 2 * r + gap);
    const float left = sa.x, top = sa.y, right = sa.x + sa.w, bottom = sa.y + sa.h;
    const float fw = screen.w, fh = screen.h;
    hasStick_ = std::find(names.begin(), names.end(), "stick") != names.end();
    hasPad_ = std::find(names.begin(), names.end(), "touchpad") != names.end();
    stickRadius_ = std::max(0.14f * shortSide, minR);
    stickCentre_ = Vec2(left + m + stickRadius_ * 1.1f, bottom - m - stickRadius_ * 1.1f);
    // The pad covers the right 65 % of the full screen, not of the safe area, and lies under the
    // buttons; pointerDown() tests those first.
    pad_ = ui::Rect{fw * 0.35f, 0, fw * 0.65f, fh};
    // The old buttons are kept until the end of the loop, so that a finger holding one survives
    // the new layout.
    std::vector<Button> old = std::move(buttons_);
    buttons_.clear();
    // The action cluster grows from the bottom-right corner, leftwards and upwards.
    static const Vec2 slots[] = {{0, 0},  {0, -1},  {-1, 0},  {-1, -1}, {0, -2},
                                 {-2, 0}, {-1, -2}, {-2, -1}, {-2, -2}};
    // The action button takes the corner, under the thumb, the second one the slot above it; the others
    // follow them.
    const auto listed = [&](const char* n) {
        return std::find(names.begin(), names.end(), n) != names.end();
    };
    const bool hasAction = listed(TouchControls::kActionControl);
    const bool hasSecond = listed(TouchControls::kSecondActionControl);
    // `action` starts past the slots reserved for the action buttons: with both listed, the first
    // other button gets slot 2. The page row is counted beforehand because centring it needs the
    // total.
    int action = (hasAction ? 1 : 0) + (hasSecond ? 1 : 0), topCount = 0, page = 0;
    const int pageCount = static_cast<int>(std::count_if(names.begin(), names.end(), inPageRow));
    for (const std::string& n : names) {
        if (n == "stick" || n == "touchpad" || n.empty()) continue;
        Button b;
        b.name = n;
        b.label = labelOf(n);
        // The second action button starts hidden; updateLabels() shows it once there is an offer
        // or a binding.
        b.shown = n != TouchControls::kSecondActionControl;
        if (n.rfind("key:", 0) == 0) {
            std::string k = n.substr(4);
            // The key is looked up in lower case, "key:Space" as "space". The unsigned char
            // parameter matters, as tolower is undefined for negative values.
            std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return std::tolower(c); });
            const Key key = keyFromName(k);
            if (key == Key::Unknown) {
                log::warn("Touch controls: unknown key in '" + n + "'");
                continue;
            }
            b.key = key;
        }
        if (inTopRight(n)) {
            b.radius = std::max(r * 0.75f, minR);
            // The first name listed sits at the right edge and each later one further left, at
            // least `gap` apart from its neighbour.
            const float across = std::max(b.radius * 2.6f, 2 * b.radius + gap);
            b.centre =
                Vec2(right - m - b.radius - static_cast<float>(topCount++) * across, top + m + b.radius);
        } else if (inPageRow(n)) {
            b.radius = std::max(r * 0.85f, minR);
            const float across = std::max(b.radius * 2.8f, 2 * b.radius + gap);
            // Centres the row: three buttons 100 apart around x = 500 start at 400 and land on
            // 400, 500 and 600.
            const float x0 = sa.x + sa.w * 0.5f - static_cast<float>(pageCount - 1) * across * 0.5f;
            b.centre = Vec2(x0 + static_cast<float>(page++) * across, top + m + b.radius);
        } else {
            b.radius = r;
            const int s = n == TouchControls::kActionControl         ? 0
                          : n == TouchControls::kSecondActionControl ? (hasAction ? 1 : 0)
                                                                     : action++;
            // Past the nine slots, buttons fill a row three steps up, from right to left: s = 9
            // gives (0, -3), s = 10 gives (-1, -3).
            const Vec2 slot = s < 9 ? slots[s] : Vec2(-static_cast<float>(s - 9), -3.f);
            b.centre = Vec2(right - m - r * 1.2f, bottom - m - r * 1.2f) + slot * step;
        }
        // Buttons are matched by name, so one that moved stays held with the same binding. A held
        // one that left the list is dropped here, and the next apply() lets go of its input.
        for (const Button& o : old)
            if (o.name == b.name) {
                b.finger = o.finger;
                b.bound = o.bound;
                b.label = o.label;
                b.shown = o.shown;
            }
        buttons_.push_back(std::move(b));
    }
    if (mirrored_) {
        // About the safe area's middle, so a cut-out on one side stays clear of the mirrored controls.
        const float axis = 2 * sa.x + sa.w;
        stickCentre_.x = axis - stickCentre_.x;
        // The pad was placed on the full screen, so it is mirrored there: from 35-100 % of the
        // width to 0-65 %.
        pad_.x = fw - pad_.x - pad_.w;
        for (Button& b : buttons_) b.centre.x = axis - b.centre.x;
    }
}

bool TouchControls::pointerDown(int finger, Vec2 p, Under under) {
    // A press counts up to 1.15 times the drawn radius. A button that is already held is passed
    // over, so a second finger on it can still reach the stick or the pad.
    for (Button& b : buttons_)
        if (b.shown && b.finger < 0 && glm::length(p - b.centre) <= b.radius * 1.15f) {
            b.finger = finger;
            return true;
        }
    if (hasStick_ && stickFinger_ < 0 && under != Under::Gui &&
        glm::length(p - stickCentre_) <= stickRadius_ * 1.4f) {
        stickFinger_ = finger;
        // A press off the centre deflects the stick at once. stickFinger_ has to be set before
        // this, since pointerMove() compares against it.
        pointerMove(finger, p);
        return true;
    }
    // The pad follows the finger but still returns false, so the caller does not treat the press
    // as taken. padLast_ starts at the press point, which keeps the first move from jumping.
    if (hasPad_ && padFinger_ < 0 && under == Under::Nothing && pad_.contains(p)) {
        padFinger_ = finger;
        padLast_ = p;
    }
    return false;
}

void TouchControls::pointerMove(int finger, Vec2 p) {
    if (finger == stickFinger_) {
        Vec2 d = p - stickCentre_;
        const float len = glm::length(d);
        // Beyond the rim the knob keeps its direction and stops at the radius: (300, 0) with a
        // radius of 100 becomes (100, 0).
        if (len > stickRadius_) d *= stickRadius_ / len;
        knob_ = d;
    }
    if (finger == padFinger_) {
        // Several moves may arrive between two frames; they add up here until apply() sends the
        // sum and clears it.
        padDrag_ += p - padLast_;
        padLast_ = p;
    }
}

bool TouchControls::pointerUp(int finger) {
    bool taken = false;
    for (Button& b : buttons_)
        if (b.finger == finger) {
            b.finger = -1;
            taken = true;
        }
    if (finger == stickFinger_) {
        stickFinger_ = -1;
        knob_ = Vec2(0);
        taken = true;
    }
    // Lifting the pad finger is not reported as taken, matching pointerDown(). Drag not yet sent
    // stays for the next apply().
    if (finger == padFinger_) padFinger_ = -1;
    return taken;
}

void TouchControls::releaseAll(Input& in) {
    for (Button& b : buttons_) {
        b.finger = -1;
        b.bound.reset();
    }
    stickFinger_ = padFinger_ = -1;
    knob_ = padDrag_ = Vec2(0);
    // Releases go straight to the input layer instead of waiting for apply(). Clearing the lists
    // afterwards makes the next apply() start with nothing held.
    for (auto& [name, held] : sentButtons_)
        if (held) in.setButton(name, false);
    for (auto& [key, held] : sentKeys_)
        if (held) in.setKey(key, false);
    for (auto& [button, held] : sentMouse_)
        if (held) in.setMouseButton(button, false);
    sentButtons_.clear();
    sentKeys_.clear();
    sentMouse_.clear();
}

void TouchControls::updateLabels(const Input& in) {
    for (Button& b : buttons_)
        if (const std::optional<ActionSlot> slot = b.actionSlot()) {
            const ActionBinding* offer = in.actionOffers().current(*slot);
            // A held button keeps showing what it was bound to, even when a newer offer arrives.
            // An empty label falls back to the table's text.
            const ActionBinding* shown = b.bound ? &*b.bound : offer;
            b.label = shown && !shown->label.empty() ? shown->label : labelOf(b.name);
            if (*slot == ActionSlot::Second) b.shown = shown != nullptr;
        }
}

void TouchControls::apply(Input& in, Vec2 keyAxes, int screenHeight) {
    Vec2 stick(0);
    if (hasStick_ && stickRadius_ > 0) {
        // The knob's y runs down the screen and the axis runs up, so it is negated: (30, -40) with
        // a radius of 100 becomes (0.3, 0.4).
        stick = Vec2(knob_.x, -knob_.y) / stickRadius_;
        if (glm::length(stick) < kDeadZone) stick = Vec2(0);
    }
    // Stick and keyboard are added, then limited, so using both never gives more than full
    // deflection.
    in.setAxis("Horizontal", std::clamp(stick.x + keyAxes.x, -1.f, 1.f));
    in.setAxis("Vertical", std::clamp(stick.y + keyAxes.y, -1.f, 1.f));
    if (padDrag_ != Vec2(0)) {
        // Screen y runs down; looking up is a positive vertical value.
        in.addTouchpad("Touchpad", Vec2(padDrag_.x, -padDrag_.y) * lookPerPixel(screenHeight));
        padDrag_ = Vec2(0);
    }
    // What every button holds this frame; an action button holds what it was bound to.
    std::vector<std::pair<std::string, bool>> wantButtons;
    std::vector<std::pair<Key, bool>> wantKeys;
    std::vector<std::pair<int, bool>> wantMouse;
    // Two buttons may name the same input, such as a listed "E" and an action button bound to "E".
    // It counts as held if either one is; otherwise the later one would release the earlier.
    auto want = [](auto& list, const auto& target, bool held) {
        auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.first == target; });
        if (it == list.end())
            list.emplace_back(target, held);
        else
            it->second = it->second || held;
    };
    for (Button& b : buttons_) {
        if (const std::optional<ActionSlot> slot = b.actionSlot()) {
            const ActionBinding* offer = in.actionOffers().current(*slot);
            // The binding is copied on the first frame that sees the finger and kept until it
            // lifts, so a changed offer cannot switch the input midway. Without an offer only the
            // main button has a fallback; the second sends nothing.
            if (b.finger >= 0 && !b.bound) {
                if (offer)
                    b.bound = *offer;
                else if (*slot == ActionSlot::Main)
                    b.bound = ActionBinding{"E", Key::Unknown, false, ""};
            }
            if (b.finger < 0) b.bound.reset();
            // An unbound action button enters nothing in the lists, and sendChanges then releases
            // whatever it held before.
            if (!b.bound) continue;
            // A binding sends one input only: a mouse button goes before a key, and a key before a
            // virtual button.
            if (b.bound->mouseButton >= 0)
                want(wantMouse, b.bound->mouseButton, true);
            else if (b.bound->key != Key::Unknown)
                want(wantKeys, b.bound->key, true);
            else
                want(wantButtons, b.bound->button, true);
        } else if (b.key) {
            want(wantKeys, *b.key, b.finger >= 0);
        } else {
            want(wantButtons, b.name, b.finger >= 0);
        }
    }
    // Has to follow the loop above, which settles the bindings that the labels and the second
    // button's visibility depend on.
    updateLabels(in);
    sendChanges(sentButtons_, wantButtons, [&](const std::string& n, bool held) { in.setButton(n, held); });
    sendChanges(sentKeys_, wantKeys, [&](Key k, bool held) { in.setKey(k, held); });
    sendChanges(sentMouse_, wantMouse, [&](int m, bool held) { in.setMouseButton(m, held); });
}

}  // namespace engine::render::detail
