/*
 * Ties the retained Ui and the Gui into the engine's frame as one System, and registers the UI
 * component types. The system owns both objects, and makeSystem publishes them as services, which
 * is how a Canvas finds the Ui. Clicks flow from one to the other: what the Ui leaves unclaimed
 * goes to the Gui at render, and ids the Gui hands back at the end are logged. Loading a scene
 * checks its bindings, and unloading one drops the state kept for it.
 */
#include "engine/ui/module.h"

#include <unordered_map>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/ui/components.h"
#include "engine/ui/gui.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui.h"

namespace engine::ui {
namespace {

// Pointers and script clicks reach the retained UI after the routines (so a click's bound calls see
// this frame's input, and a scene switch they ask for happens at the end of this frame); the GUI
// latches its pointer just before the GUI passes and hands the renderer its list after them.
class UiSystem final : public System {
public:
    explicit UiSystem(Engine& e) : ui(e), gui(e), engine_(e) {}

    void animate(float, float) override { ui.processInput(); }
    void render() override { gui.beginFrame(ui.unclaimedClicks()); }
    void beforeGuiCall() override { gui.beginCall(); }
    void afterGui() override {
        for (const std::string& id : gui.endFrame())
            log::warn("click '" + id + "': no active button or GUI control has that id or label");
    }
    void sceneLoaded(Scene& s) override { checkBindings(s); }
    void sceneUnloading(Scene&) override {
        ui.reset();
        gui.reset();
        texts_.clear();
    }
    // The opt-in "ui.text" events: every text that differs from what it read at the last frame's end.
    void endFrame() override {
        // While this detail is off texts_ is not updated, so once it is on again texts are
        // compared with what was last recorded.
        if (!engine_.trace().detail(kTraceUi)) return;
        Scene* s = engine_.activeScene();
        if (!s) return;
        for (const Text* t : s->findComponents<Text>()) {
            // Slot index in the high half, generation in the low: slot 3, generation 2 gives
            // 0x300000002. A new generation in the same slot therefore counts as a new text.
            const std::uint64_t key = (std::uint64_t(t->slotIndex()) << 32) | t->slotGen();
            auto [it, fresh] = texts_.try_emplace(key, t->text);
            // A fresh entry already equals the text, so without the fresh test a text's first
            // appearance would emit nothing.
            if (!fresh && it->second == t->text) continue;
            it->second = t->text;
            const GameObject& o = t->gameObject();
            engine_.trace().emit("ui.text",
                                 {{"id", o.fileId().empty() ? o.name() : o.fileId()}, {"text", t->text}});
        }
    }

    Ui ui;
    Gui gui;

private:
    Engine& engine_;
    std::unordered_map<std::uint64_t, std::string> texts_;
};

}  // namespace

// Only logs what it finds; the scene is left as it is, and without a registry nothing is checked.
void checkBindings(Scene& s) {
    Registry* reg = s.engine().registry();
    if (!reg) return;
    auto check = [&](GameObject& self, const char* what, const std::vector<UiCall>& calls) {
        for (const UiCall& c : calls) {
            GameObject* target = &self;
            // A file id wins over the direct reference, and with neither the call goes to the
            // object holding the binding. hasTarget keeps a reference that resolves to null from
            // being taken for that last case, so it is reported below.
            if (!c.targetId.empty())
                target = s.findByFileId(c.targetId);
            else if (c.hasTarget)
                target = c.target.get();
            const std::string where = "scene '" + s.name() + "': " + what + " of '" +
                                      (self.fileId().empty() ? self.name() : self.fileId()) + "' calls '" +
                                      c.op + "'";
            if (!target) {
                log::error(where + " on a missing object");
                continue;
            }
            bool found = false;
            for (auto& comp : target->components()) {
                const TypeInfo* t = comp->typeInfo() ? comp->typeInfo() : reg->typeOf(*comp);
                // An empty component name accepts the operation on whichever component has it;
                // otherwise the type name must match as well.
                if (t && t->op(c.op) && (c.component.empty() || t->name == c.component)) found = true;
            }
            if (!found) log::error(where + ", which no component of '" + target->name() + "' has");
        }
    };
    for (auto& o : s.objects()) {
        for (Button* b : o->getComponents<Button>()) check(*o, "the button", b->onClick);
        for (Slider* sl : o->getComponents<Slider>()) check(*o, "the slider", sl->onValueChanged);
    }
}

void registerTypes(Registry& reg) {
    reg.add<Canvas>("Canvas");
    reg.add<RectTransform>("RectTransform");
    reg.add<Image>("Image");
    reg.add<Text>("Text");
    reg.add<Button>("Button");
    reg.add<Slider>("Slider");
    reg.add<VirtualButton>("VirtualButton");
}

std::unique_ptr<System> makeSystem(Engine& e, const ModuleSettings&) {
    auto sys = std::make_unique<UiSystem>(e);
    // The services point into the system itself, so it must outlive their users. Handing on the
    // unique_ptr does not move these members.
    e.setService<Ui>(&sys->ui);
    e.setService<Gui>(&sys->gui);
    return sys;
}

}  // namespace engine::ui
