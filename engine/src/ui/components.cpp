/*
 * Turns calls described in data into operations on components, and implements the widgets that
 * make them. The FieldTraits convert a UiCall or an alignment from and to a Value. A clicked
 * Button or a changed Slider copies its list of calls and passes them one by one to invokeCall,
 * which finds the target object and runs the named operation through the type registry. A
 * VirtualButton makes no such calls and feeds the engine's input instead.
 */
#include "engine/ui/components.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"

namespace engine {

// Parses into a local call and assigns dst at the end, so a rejected value leaves dst as it was.
bool FieldTraits<ui::UiCall>::set(ui::UiCall& dst, const Value& v, std::string* err) {
    auto fail = [&](const char* what) {
        if (err) *err = what;
        return false;
    };
    if (v.kind != Value::Kind::Object)
        return fail("expected {\"target\": \"@id\", \"op\": \"Name\", \"arg\": ...}");
    ui::UiCall c;
    const Value* op = v.member("op");
    if (!op || op->kind != Value::Kind::String || op->s.empty()) return fail("a call needs an \"op\" name");
    c.op = op->s;
    if (const Value* t = v.member("target")) {
        // A live reference is kept as a Ref, while "@id" stays an id that invokeCall looks up at
        // each call. A lone "@" is refused, and null counts as no target, which means the object
        // that makes the call.
        if (t->kind == Value::Kind::Ref) {
            c.target = Ref<GameObject>(t->ref);
            c.hasTarget = true;
        } else if (t->kind == Value::Kind::String && t->s.size() > 1 && t->s[0] == '@')
            c.targetId = t->s.substr(1);
        else if (!t->isNull())
            return fail("\"target\" must be \"@id\" of an object");
    }
    if (const Value* comp = v.member("component")) {
        if (comp->kind != Value::Kind::String) return fail("\"component\" must be a type name");
        c.component = comp->s;
    }
    if (const Value* a = v.member("arg")) {
        c.arg = *a;
        c.hasArg = true;
    }
    for (const auto& [k, x] : v.members)
        if (k != "op" && k != "target" && k != "component" && k != "arg") {
            if (err) *err = "unknown key '" + k + "' in a call (op, target, component, arg)";
            return false;
        }
    dst = std::move(c);
    return true;
}

Value FieldTraits<ui::UiCall>::get(const ui::UiCall& src) {
    Value v;
    v.kind = Value::Kind::Object;
    if (GameObject* t = src.target.get())
        v.members.emplace_back("target", Value::object(t));
    else if (!src.targetId.empty())
        v.members.emplace_back("target", Value::string("@" + src.targetId));
    if (!src.component.empty()) v.members.emplace_back("component", Value::string(src.component));
    v.members.emplace_back("op", Value::string(src.op));
    if (src.hasArg) v.members.emplace_back("arg", src.arg);
    return v;
}

bool FieldTraits<ui::TextAlign>::set(ui::TextAlign& dst, const Value& v, std::string* err) {
    if (v.kind == Value::Kind::String)
        if (auto a = ui::alignFromName(v.s)) {
            dst = *a;
            return true;
        }
    if (err)
        *err =
            "expected an alignment: UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, "
            "MiddleRight, LowerLeft, LowerCenter or LowerRight";
    return false;
}

Value FieldTraits<ui::TextAlign>::get(const ui::TextAlign& src) {
    return Value::string(std::string(ui::alignName(src)));
}

}  // namespace engine

namespace engine::ui {
namespace {

std::string objectLabel(const GameObject& o) {
    return o.fileId().empty() ? o.name() : o.fileId();
}

}  // namespace

int invokeCall(GameObject& self, const UiCall& call, const Value* valueArg) {
    Engine& e = self.scene().engine();
    Registry* reg = e.registry();
    // Also the key for errorOnce, so a failing call is logged once per operation and calling
    // object, not at each click.
    const std::string site = "ui call '" + call.op + "' from '" + objectLabel(self) + "'";
    if (!reg) {
        log::errorOnce(site, site + ": no type registry");
        return 0;
    }
    GameObject* target = &self;
    if (!call.targetId.empty()) {
        target = self.scene().findByFileId(call.targetId);
        if (!target) {
            log::errorOnce(site, site + ": no object with id '@" + call.targetId + "'");
            return 0;
        }
    } else if (call.hasTarget) {
        target = call.target.get();
        if (!target) {
            log::errorOnce(site, site + ": its target object was destroyed");
            return 0;
        }
    }
    Value none;
    // The call's own arg comes first, then the widget's value, then null. A slider at 0.5 gives
    // 0.5 to a call without an arg, while a call with "arg": 1 gets 1.
    const Value& arg = call.hasArg ? call.arg : (valueArg ? *valueArg : none);
    int called = 0;
    if (call.component.empty()) {
        called = reg->sendMessage(*target, call.op, arg);
    } else {
        // Each component of the named type that has the operation gets the call, so called can
        // exceed one.
        for (auto& c : target->components()) {
            const TypeInfo* t = c->typeInfo() ? c->typeInfo() : reg->typeOf(*c);
            if (!t || t->name != call.component || !t->op(call.op)) continue;
            e.guarded("ui call", c.get(), [&] { reg->invoke(*c, call.op, arg); });
            ++called;
        }
    }
    if (called == 0)
        log::errorOnce(site, site + ": no component on '" + target->name() + "' has the operation '" +
                                 call.op + "'" +
                                 (call.component.empty() ? "" : " (type " + call.component + ")"));
    return called;
}

void Image::describe(Describe& d) {
    d.field("color", &Image::color_)
        .field("sprite", &Image::sprite)
        .field("raycastTarget", &Image::raycastTarget);
}

void Text::describe(Describe& d) {
    d.field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("color", &Text::color_)
        .field("alignment", &Text::alignment)
        .field("richText", &Text::richText)
        .field("raycastTarget", &Text::raycastTarget)
        .field("plateColor", &Text::plateColor);
}

void Button::click() {
    if (!interactable || !isActiveAndEnabled()) return;
    Engine& e = engine();
    if (e.trace().enabled()) e.trace().emit("ui.click", {{"id", objectLabel(gameObject())}});
    // Copy: a bound call may change or destroy this button.
    const std::vector<UiCall> calls = onClick;
    // The Ref turns false once a call destroys the object, and the remaining calls are then
    // dropped.
    Ref<GameObject> self(&gameObject());
    for (const UiCall& c : calls) {
        if (!self) break;
        invokeCall(*self, c);
    }
}

void Button::describe(Describe& d) {
    d.field("interactable", &Button::interactable)
        .field("onClick", &Button::onClick)
        .op("click", &Button::click);
}

// Takes the range in either order: with minValue 10 and maxValue 0, a value of 12 becomes 10. NaN
// and infinities become minValue, since std::clamp cannot bring NaN into a range.
float Slider::clampValue(float v) const {
    if (!std::isfinite(v)) v = minValue;
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

bool Slider::apply(float v, bool notify) {
    const float nv = clampValue(v);
    // An unchanged value ends here without calls, which also stops a bound call that sets the same
    // value again from recursing.
    if (nv == value_) return false;
    value_ = nv;
    Engine& e = engine();
    if (e.trace().enabled())
        e.trace().emit("ui.slider", {{"id", objectLabel(gameObject())}, {"value", double(value_)}});
    if (notify) {
        // value_ is already new when the calls run. They may destroy this slider, so the loop uses
        // local copies; arg also keeps the same number for later calls if one of them moves the
        // slider.
        const std::vector<UiCall> calls = onValueChanged;
        const Value arg = Value::number(value_);
        Ref<GameObject> self(&gameObject());
        for (const UiCall& c : calls) {
            if (!self) break;
            invokeCall(*self, c, &arg);
        }
    }
    return true;
}

void Slider::setValue(float v) {
    apply(v, true);
}
void Slider::setValueWithoutNotify(float v) {
    apply(v, false);
}

// Equal ends would divide by zero and give 0 instead. A reversed range works too: from 10 to 0,
// the value 2.5 gives -7.5 / -10 = 0.75.
float Slider::normalizedValue() const {
    if (minValue == maxValue) return 0;
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.f, 1.f);
}

void Slider::setNormalizedValue(float t) {
    setValue(minValue + (maxValue - minValue) * std::clamp(t, 0.f, 1.f));
}

// describe exposes value_ itself, so a value set through the field has not passed clampValue; this
// brings it into the range without notifying.
void Slider::awake() {
    value_ = clampValue(value_);
}

void Slider::onPointerDown(const PointerEvent& e) {
    onDrag(e);
}

// Maps the pointer's place across the rectangle to the range: x 150 in a rectangle that starts at
// 100 and is 200 wide gives 0.25.
void Slider::onDrag(const PointerEvent& e) {
    if (!interactable || e.rect.w <= 0) return;
    setNormalizedValue((e.position.x - e.rect.x) / e.rect.w);
}

void Slider::describe(Describe& d) {
    d.field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("value", &Slider::value_)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("interactable", &Slider::interactable)
        .field("onValueChanged", &Slider::onValueChanged)
        .field("backgroundColor", &Slider::backgroundColor)
        .field("fillColor", &Slider::fillColor)
        .field("handleColor", &Slider::handleColor)
        .op("setValue", &Slider::setValue);
}

void VirtualButton::tap() {
    if (button.empty() || !isActiveAndEnabled()) return;
    engine().input().tapButton(button);
}

void VirtualButton::onPointerDown(const PointerEvent&) {
    if (button.empty()) return;
    held_ = true;
    engine().input().setButton(button, true);
}

// held_ makes sure that only a press made by this control is released, and only once.
void VirtualButton::onPointerUp(const PointerEvent&) {
    if (!held_) return;
    held_ = false;
    engine().input().setButton(button, false);
}

// Without this a button disabled under the finger would stay pressed in the input.
void VirtualButton::onDisable() {
    if (held_) onPointerUp(PointerEvent{});
}

void VirtualButton::describe(Describe& d) {
    d.field("button", &VirtualButton::button).op("tap", &VirtualButton::tap);
}

}  // namespace engine::ui
