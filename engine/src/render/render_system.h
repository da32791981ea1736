#pragma once
// The render module's system: advances particles in scaled time, traces which camera draws and the
// values of its effects and of the fog, and, when a window is open, has it draw after the GUI passes.

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/components.h"

namespace engine::render::detail {

/// Draws a finished frame (the window's renderer).
class FrameDrawer {
public:
    virtual ~FrameDrawer() = default;
    virtual void drawFrame() = 0;
};

class RenderSystem final : public System {
public:
    RenderSystem(Engine& e, std::string assetDir) : engine_(e), assetDir_(std::move(assetDir)) {}

    void sceneLoaded(Scene&) override;
    void animate(float dt, float unscaledDt) override;
    void render() override;
    void afterGui() override;

    void setDrawer(FrameDrawer* d) { drawer_ = d; }
    /// Particle systems say they exist when they wake, so a frame visits them and not the whole scene.
    void track(ParticleSystem* p) { particles_.emplace_back(p); }
    FrameDrawer* drawer() const { return drawer_; }
    /// The scenes folder the window reads images/ and fonts/ from.
    const std::string& assetDir() const { return assetDir_; }

private:
    Engine& engine_;
    std::string assetDir_;
    FrameDrawer* drawer_ = nullptr;
    std::vector<Ref<ParticleSystem>> particles_;
    bool known_ = false;
    std::string camera_;
    float blur_ = 0, vignette_ = 0;
    bool fog_ = false;
    Color fogColor_;
    float fogDensity_ = 0;
};

}  // namespace engine::render::detail
