#pragma once
// The render module's system: advances particles in scaled time, traces which camera draws and the
// values of its effects and of the fog, and, when a window is open, has it draw after the GUI passes.

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/input/touch_screen.h"
#include "engine/render/components.h"
#include "touch_controls.h"

namespace engine::render::detail {

/// Draws a finished frame (the window's renderer).
class FrameDrawer {
public:
    virtual ~FrameDrawer() = default;
    virtual void drawFrame() = 0;
};

/// Also the touch screen input scripts touch: the window's touch controls while a window is open, else
/// its own (laid out for the engine's screen size).
class RenderSystem final : public System, public TouchScreen {
public:
    RenderSystem(Engine& e, std::string assetDir) : engine_(e), assetDir_(std::move(assetDir)) {}

    void sceneLoaded(Scene&) override;
    /// The zones of the old scene offer nothing any more.
    void sceneUnloading(Scene&) override;
    void animate(float dt, float unscaledDt) override;
    void render() override;
    void afterGui() override;

    void setDrawer(FrameDrawer* d) { drawer_ = d; }
    /// Particle systems say they exist when they wake, so a frame visits them and not the whole scene.
    void track(ParticleSystem* p) { particles_.emplace_back(p); }
    FrameDrawer* drawer() const { return drawer_; }
    /// The scenes folder the window reads images/ and fonts/ from.
    const std::string& assetDir() const { return assetDir_; }
    /// The window's touch controls (nullptr: back to the system's own).
    void useControls(TouchControls* c) { controls_ = c ? c : &own_; }
    TouchControls& controls() { return *controls_; }

    std::optional<Vec2> controlCentre(std::string_view name) override;
    std::string controlLabel(std::string_view name) override;
    float stickRadius() override;
    std::optional<Vec2> padPoint() override;
    float lookPerPixel() override;
    void fingerDown(int finger, Vec2 p) override;
    void fingerMove(int finger, Vec2 p) override;
    void fingerUp(int finger) override;
    void refresh() override;

private:
    void relayout();
    void write();
    bool stickHeldLast_ = false;
    TouchControls own_;
    TouchControls* controls_ = &own_;
    /// The scripted fingers that are down (a second down of one is a move).
    std::vector<int> fingers_;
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
