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
    /// The resolved target object; null when the call goes to the binding's own object or by id.
    Ref<GameObject> target;
    /// Whether a target was given (without one the call goes to the binding's own object).
    bool hasTarget = false;
    /// The "@id" of the target when it was not resolved at load; looked up when the call is made.
    std::string targetId;
    /// A registered type name: only its components are called; empty: every component with `op`.
    std::string component;
    /// The operation's registered name; never empty for a call read from a scene file.
    std::string op;
    /// The argument; used only when `hasArg`.
    Value arg;
    /// Whether `arg` was given; without it a slider's value (or nothing) is passed.
    bool hasArg = false;
};

/// Makes `call` from `self` (the object holding the binding); `valueArg` (a slider's value) is passed
/// when the call has no argument of its own. Returns how many components were called; a missing
/// target or an operation nobody has is logged.
int invokeCall(GameObject& self, const UiCall& call, const Value* valueArg = nullptr);

/// A pointer event: pointer 0 is the mouse, touches keep their ids. Positions are screen pixels from
/// the top-left corner, as Input reports them.
struct PointerEvent {
    /// 0 for the mouse, else the touch's id.
    int pointerId = 0;
    /// The pointer's position in screen pixels from the top-left corner.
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
    /// Handlers are components, destroyed through their owner.
    virtual ~PointerHandler() = default;
    /// A press on the topmost hit object (or its nearest parent with a handler); default: nothing.
    virtual void onPointerDown(const PointerEvent&) {}
    /// The release of a pointer this handler took the press of, wherever it is; default: nothing.
    virtual void onPointerUp(const PointerEvent&) {}
    /// After onPointerUp when the pointer is still over the pressed object; default: nothing.
    virtual void onPointerClick(const PointerEvent&) {}
    /// Each move of a pointer this handler took the press of; default: nothing.
    virtual void onDrag(const PointerEvent&) {}
};

/// An object draws at most one Image, one Slider and one Text (in that order), under its children.

/// A flat or image-filled rectangle (panels, fade overlays). A raycast target unless raycastTarget is
/// off or it is fully transparent, so an invisible fade panel does not swallow touches.
class Image final : public Component, public ColorTarget {
public:
    /// The image name: "<images>/<sprite>.png" read through the asset layer; empty: a flat colour.
    std::string sprite;
    /// Takes pointer presses while its colour's alpha is above 0; default on.
    bool raycastTarget = true;

    /// The fill colour (Text: the text colour); the scene field "color".
    Color color() const override { return color_; }
    /// Sets the colour from now on (fades use it).
    void setColor(Color c) override { color_ = c; }
    /// Registers the scene fields and operations.
    static void describe(Describe& d);

private:
    Color color_;
};

/// A text: `fontSize` in canvas units; with richText the <size=N> tag sets the size of a part. The UI
/// wraps it, keeps it readable, on screen and clear of controls and other texts (text_layout.h).
class Text final : public Component, public ColorTarget {
public:
    /// The shown text; empty draws nothing.
    std::string text;
    /// Canvas units (scaled by the canvas and the object's y scale to pixels); default 14.
    int fontSize = 14;
    /// Placement of the text in the object's rectangle; default UpperLeft.
    TextAlign alignment = TextAlign::UpperLeft;
    /// Whether <size=N> and the other rich-text tags are parsed; off: drawn as written.
    bool richText = true;
    /// Takes pointer presses while its colour's alpha is above 0; default off.
    bool raycastTarget = false;
    /// A backing plate drawn behind the laid-out lines (its alpha times the text's); alpha 0: none.
    Color plateColor{0.f, 0.f, 0.f, 0.f};

    /// The fill colour (Text: the text colour); the scene field "color".
    Color color() const override { return color_; }
    /// Sets the colour from now on (fades use it).
    void setColor(Color c) override { color_ = c; }
    /// Registers the scene fields and operations.
    static void describe(Describe& d);

private:
    Color color_;
};

/// A button whose click (pointer released over it, or `click ID` from an input script) makes its
/// bound calls in order.
class Button final : public Component, public PointerHandler {
public:
    /// Off: clicks do nothing.
    bool interactable = true;
    /// Made in order on each click; stops early when a call destroys the button.
    std::vector<UiCall> onClick;

    /// Clicks as the user would: nothing when not interactable or not active; traces "ui.click".
    void click();
    /// A pointer click calls click().
    void onPointerClick(const PointerEvent&) override { click(); }
    /// Registers the scene fields and operations.
    static void describe(Describe& d);
};

/// A horizontal slider (left = minValue). A press or drag sets the value from the pointer's position;
/// every change of the value calls onValueChanged with the new value (as a float) and traces "ui.slider".
class Slider final : public Component, public PointerHandler {
public:
    /// The value at the left end; default 0 (min may exceed max: the range is then reversed).
    float minValue = 0;
    /// The value at the right end; default 1.
    float maxValue = 1;
    /// Rounds every value to the nearest integer.
    bool wholeNumbers = false;
    /// Off: presses and drags leave the value alone (setValue still works).
    bool interactable = true;
    /// Made in order on each change of the value, with the new value when a call has no arg.
    std::vector<UiCall> onValueChanged;
    /// The track, over the whole rectangle.
    Color backgroundColor{0.2f, 0.2f, 0.2f, 1.f};
    /// The filled part, from the left edge to the value.
    Color fillColor{0.8f, 0.8f, 0.8f, 1.f};
    /// The handle: a square at the value's position; give it alpha 0 for a plain progress bar.
    Color handleColor{1.f, 1.f, 1.f, 1.f};

    /// Within [min(minValue, maxValue), max(...)]; default 0 clamped on awake.
    float value() const { return value_; }
    /// Clamps to the range (and rounds with wholeNumbers); a change calls onValueChanged.
    void setValue(float v);
    /// As setValue without the calls (the change is still traced); NaN and infinities become minValue.
    void setValueWithoutNotify(float v);
    /// The value as 0..1 of the range (0 when the range is empty).
    float normalizedValue() const;
    /// Sets minValue + t * (maxValue - minValue), t clamped to 0..1; a change calls onValueChanged.
    void setNormalizedValue(float t);

    /// Clamps the value loaded from the scene file into the range.
    void awake() override;
    /// A press sets the value as a drag does.
    void onPointerDown(const PointerEvent& e) override;
    /// Sets the value from the pointer's x across the rectangle; nothing when not interactable.
    void onDrag(const PointerEvent& e) override;
    /// Registers the scene fields and operations.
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
    /// The input layer's button name; empty: the control does nothing.
    std::string button;

    /// Whether this control holds its button now.
    bool held() const { return held_; }
    /// Presses and releases the button for one frame (Input::tapButton); nothing when inactive or unnamed.
    void tap();
    /// Holds the button until the press ends.
    void onPointerDown(const PointerEvent&) override;
    /// Releases the button when this control holds it.
    void onPointerUp(const PointerEvent&) override;
    /// Releases a held button.
    void onDisable() override;
    /// Registers the scene fields and operations.
    static void describe(Describe& d);

private:
    bool held_ = false;
};

}  // namespace engine::ui

namespace engine {
/// Bound calls in scene files: {"target": "@id", "component": "Type", "op": "Name", "arg": value}.
template <>
struct FieldTraits<ui::UiCall> {
    /// The field kind shown in the registry.
    static constexpr const char* kind = "call";
    /// Reads a call; false with `err` set on a missing "op", a bad "target" or an unknown key.
    static bool set(ui::UiCall& dst, const Value& v, std::string* err);
    /// Writes a call back in the scene-file form.
    static Value get(const ui::UiCall& src);
};
/// Text alignment by name ("UpperLeft", "MiddleCenter"...).
template <>
struct FieldTraits<ui::TextAlign> {
    /// Stored as its name.
    static constexpr const char* kind = "string";
    /// False with `err` listing the nine names on anything else.
    static bool set(ui::TextAlign& dst, const Value& v, std::string* err);
    /// The alignment's name.
    static Value get(const ui::TextAlign& src);
};
}  // namespace engine
