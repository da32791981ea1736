#pragma once
// Retained UI components: images and panels, texts, buttons, sliders and on-screen virtual buttons, the
// bound calls that buttons and sliders make, and the pointer-handler interface through which any
// component (a game behaviour too) receives pointer down, up, click and drag.

#include <string>
#include <vector>

#include "engine/core/color_target.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/ui/draw_list.h"

namespace engine::ui {

/// One bound call: operation `op` on the components of `target` (all that have it, or only those of
/// the registered type `component`), with `arg` when `hasArg`. In a scene file:
///   {"target": "@menu", "op": "LoadLevel", "arg": 3}     (no "target": the binding's own object)
struct UiCall {
    Ref<GameObject> target;
    /// Whether a target was given (without one the call goes to the binding's own object).
    bool hasTarget = false;
    /// The "@id" of the target when it was not resolved at load; looked up when the call is made.
    std::string targetId;
    std::string component;
    std::string op;
    Value arg;
    bool hasArg = false;
};

/// Makes `call` from `self` (the object holding the binding); `valueArg` (a slider's value) is passed
/// when the call has no argument of its own. Returns how many components were called; a missing
/// target or an operation nobody has is logged.
int invokeCall(GameObject& self, const UiCall& call, const Value* valueArg = nullptr);

/// A pointer event: pointer 0 is the mouse, touches keep their ids. Positions are screen pixels from
/// the top-left corner, as Input reports them.
struct PointerEvent {
    int pointerId = 0;
    Vec2 position{0};
    /// Movement since this pointer's previous event.
    Vec2 delta{0};
    /// The screen rectangle of the object that receives the event.
    Rect rect;
};

/// Implemented by components that take pointer events. A press goes to the topmost hit object under
/// the pointer, or the nearest parent with a handler; drag and up go to the object that took the press;
/// click follows up when the pointer is released over that same object.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
    virtual void onPointerClick(const PointerEvent&) {}
    virtual void onDrag(const PointerEvent&) {}
};

/// An object draws at most one Image, one Slider and one Text (in that order), under its children.

/// A flat or image-filled rectangle (panels, fade overlays). A raycast target unless raycastTarget is
/// off or it is fully transparent, so an invisible fade panel does not swallow touches.
class Image final : public Component, public ColorTarget {
public:
    std::string sprite;
    bool raycastTarget = true;

    Color color() const override { return color_; }
    void setColor(Color c) override { color_ = c; }
    static void describe(Describe& d);

private:
    Color color_;
};

/// A text: `fontSize` in canvas units; with richText the <size=N> tag sets the size of a part.
class Text final : public Component, public ColorTarget {
public:
    std::string text;
    int fontSize = 14;
    TextAlign alignment = TextAlign::UpperLeft;
    bool richText = true;
    bool raycastTarget = false;

    Color color() const override { return color_; }
    void setColor(Color c) override { color_ = c; }
    static void describe(Describe& d);

private:
    Color color_;
};

/// A button whose click (pointer released over it, or `click ID` from an input script) makes its
/// bound calls in order.
class Button final : public Component, public PointerHandler {
public:
    bool interactable = true;
    std::vector<UiCall> onClick;

    /// Clicks as the user would: nothing when not interactable or not active; traces "ui.click".
    void click();
    void onPointerClick(const PointerEvent&) override { click(); }
    static void describe(Describe& d);
};

/// A horizontal slider (left = minValue). A press or drag sets the value from the pointer's position;
/// every change of the value calls onValueChanged with the new value (as a float) and traces "ui.slider".
class Slider final : public Component, public PointerHandler {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    std::vector<UiCall> onValueChanged;
    Color backgroundColor{0.2f, 0.2f, 0.2f, 1.f};
    Color fillColor{0.8f, 0.8f, 0.8f, 1.f};
    /// The handle: a square at the value's position; give it alpha 0 for a plain progress bar.
    Color handleColor{1.f, 1.f, 1.f, 1.f};

    float value() const { return value_; }
    /// Clamps to the range (and rounds with wholeNumbers); a change calls onValueChanged.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    /// The value as 0..1 of the range (0 when the range is empty).
    float normalizedValue() const;
    void setNormalizedValue(float t);

    void awake() override;
    void onPointerDown(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    static void describe(Describe& d);

private:
    bool apply(float v, bool notify);
    float clampValue(float v) const;
    float value_ = 0;
};

/// An on-screen control that holds the named virtual button of the input layer while pressed ("watch",
/// "exit", "E", "Jump"...). A script click taps it. Switching it off releases a held button.
class VirtualButton final : public Component, public PointerHandler {
public:
    std::string button;

    bool held() const { return held_; }
    void tap();
    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;
    void onDisable() override;
    static void describe(Describe& d);

private:
    bool held_ = false;
};

}  // namespace engine::ui

namespace engine {
/// Bound calls in scene files: {"target": "@id", "component": "Type", "op": "Name", "arg": value}.
template <>
struct FieldTraits<ui::UiCall> {
    static constexpr const char* kind = "call";
    static bool set(ui::UiCall& dst, const Value& v, std::string* err);
    static Value get(const ui::UiCall& src);
};
/// Text alignment by name ("UpperLeft", "MiddleCenter"...).
template <>
struct FieldTraits<ui::TextAlign> {
    static constexpr const char* kind = "string";
    static bool set(ui::TextAlign& dst, const Value& v, std::string* err);
    static Value get(const ui::TextAlign& src);
};
}  // namespace engine
