/*
 * Records what animation does to an object so that tests can read it back: Probe appends a line
 * with the frame number for each operation that is called on it, and Tint holds the colour that a
 * clip writes. Both become usable in scene files through registerProbes, which a test world is
 * given as its type hook.
 */
#pragma once
// Components the animation tests place in scenes: a receiver of clip events and a colour target.
#include <string>
#include <vector>

#include "engine/core/color_target.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"

namespace anim_probes {

class Probe : public engine::Behaviour {
public:
    std::string label = "probe";
    std::vector<std::string> got;  // "Ping@frame", "SetLabel:half@frame", ...
    float speed = 0;
    static void describe(engine::Describe& d) {
        d.field("label", &Probe::label)
            .op("Ping", &Probe::Ping)
            .op("SetLabel", &Probe::SetLabel)
            .op("SetSpeed", &Probe::SetSpeed)
            .op("SetCount", &Probe::SetCount);
    }
    void Ping() { got.push_back("Ping@" + frame()); }
    void SetLabel(std::string s) { got.push_back("SetLabel:" + s + "@" + frame()); }
    void SetSpeed(float f) { speed = f, got.push_back("SetSpeed@" + frame()); }
    void SetCount(int n) { got.push_back("SetCount:" + std::to_string(n) + "@" + frame()); }

private:
    // The engine's frame count at the moment of the call, so a test can check in which frame an
    // event fired.
    std::string frame() const { return std::to_string(time().frameCount); }
};

class Tint : public engine::Component, public engine::ColorTarget {
public:
    engine::Color c{0, 0, 0, 0.25f};
    engine::Color color() const override { return c; }
    void setColor(engine::Color x) override { c = x; }
};

inline void registerProbes(engine::Registry& r) {
    r.add<Probe>("Probe");
    r.add<Tint>("Tint");
}

}  // namespace anim_probes
