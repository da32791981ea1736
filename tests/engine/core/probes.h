#pragma once
// Small behaviours the core tests place in scenes: they record what the engine called, in order.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace probes {

/// Every hook call, as "name.hook", in the order the engine made them.
inline std::vector<std::string>& calls() {
    static std::vector<std::string> c;
    return c;
}

class Probe : public engine::Behaviour {
public:
    std::string label = "probe";
    int updates = 0, fixedUpdates = 0, guiCalls = 0;
    engine::Ref<engine::GameObject> other;
    float speed = 0;

    static void describe(engine::Describe& d) {
        d.field("label", &Probe::label)
            .field("other", &Probe::other)
            .field("speed", &Probe::speed)
            .op("Ping", &Probe::Ping)
            .op("SetLabel", &Probe::SetLabel);
    }
    void Ping() { calls().push_back(label + ".Ping"); }
    void SetLabel(std::string s) { label = std::move(s); }

    void awake() override { calls().push_back(label + ".awake"); }
    void onEnable() override { calls().push_back(label + ".onEnable"); }
    void start() override { calls().push_back(label + ".start"); }
    void update() override { ++updates; }
    void fixedUpdate() override { ++fixedUpdates; }
    void onGUI() override { ++guiCalls; }
    void onDisable() override { calls().push_back(label + ".onDisable"); }
    void onDestroy() override { calls().push_back(label + ".onDestroy"); }
};

/// A behaviour with no per-frame hooks at all.
class Quiet : public engine::Behaviour {
public:
    int value = 0;
    static void describe(engine::Describe& d) { d.field("value", &Quiet::value); }
};

/// A shared static for `probe static`.
inline int lampsLit = 3;

inline void registerProbes(engine::Registry& reg) {
    reg.add<Probe>("Probe");
    reg.add<Quiet>("Quiet");
    reg.addStatic("lamps.lit", [] { return engine::Value::number(lampsLit); });
    reg.addStatic("lamps.name", [] { return engine::Value::string("hall"); });
}

}  // namespace probes
