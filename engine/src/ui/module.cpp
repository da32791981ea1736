#include "engine/ui/module.h"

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
    explicit UiSystem(Engine& e) : ui(e), gui(e) {}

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
    }

    Ui ui;
    Gui gui;
};

}  // namespace

void checkBindings(Scene& s) {
    Registry* reg = s.engine().registry();
    if (!reg) return;
    auto check = [&](GameObject& self, const char* what, const std::vector<UiCall>& calls) {
        for (const UiCall& c : calls) {
            GameObject* target = &self;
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
    e.setService<Ui>(&sys->ui);
    e.setService<Gui>(&sys->gui);
    return sys;
}

}  // namespace engine::ui
