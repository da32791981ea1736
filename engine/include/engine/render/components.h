#pragma once
// What the renderer draws, as plain component state: cameras, lights, greybox mesh renderers, particle
// systems and the two camera effects. None of it needs a GL context, so headless runs and tests use the
// same components the window draws.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace engine::mesh {
struct Model;
}

namespace engine::render {

/// A view into the scene. Of all active, enabled cameras the one with the highest depth draws the
/// screen (the first in scene order on a tie), so switching one camera off and another on cuts the view.
class Camera : public Component {
public:
    /// Higher depth wins.
    float depth = 0;
    /// Vertical field of view in degrees.
    float fieldOfView = 60;
    float nearClip = 0.1f;
    float farClip = 1000;
    /// Clear colour when the scene has no fog (with fog the view clears to the fog colour).
    Color backgroundColor{0.02f, 0.02f, 0.025f, 1.f};

    /// Projection for a viewport of `aspect` (width / height).
    Mat4 projection(float aspect) const;
    /// World to view (looking along the object's forward, +Z; OpenGL's view looks down -Z).
    Mat4 view() const;
    static void describe(Describe& d);
};

/// The camera that draws `scene` now (highest depth among active, enabled cameras), or nullptr.
Camera* activeCamera(const Scene& scene);

enum class LightType : std::uint8_t { Directional, Point, Spot };

/// A light ("lightType" in scene files). Directional lights shine along the object's forward; point lights
/// fade out over `range`; spot lights shine along forward in a cone of `spotAngle` degrees (a flashlight).
class Light : public Component {
public:
    LightType type = LightType::Point;
    Color color{1, 1, 1, 1};
    float intensity = 1;
    float range = 10;
    float spotAngle = 30;

    static void describe(Describe& d);
};

enum class Primitive : std::uint8_t { Box, Sphere, Capsule, Cylinder, Plane, Quad };

/// A greybox shape at its object's transform: a unit box, a sphere of diameter 1, a capsule and a
/// cylinder 2 high and 1 wide (along Y), a 10 × 10 plane on XZ facing up, a 1 × 1 quad on XY facing -Z.
/// Lit with `color`; `emissive` adds light of its own (lamps, glowing signs). Alpha below 1 blends.
/// With `mesh` ("models/NAME.glb" in the scenes folder) it draws that glTF model's triangles instead,
/// each with its material's base colour (and base-colour texture); `color` is then unused and
/// `emissive` adds to the materials'. A file that cannot be used is logged and draws nothing.
class MeshRenderer : public Component {
public:
    Primitive primitive = Primitive::Box;
    std::string mesh;
    Color color{0.7f, 0.7f, 0.7f, 1.f};
    Color emissive{0, 0, 0, 1};

    /// The model `mesh` names (read when the object wakes, and again after `mesh` changed), or null
    /// for a primitive or a file that could not be used.
    const std::shared_ptr<const mesh::Model>& model();

    void awake() override;
    static void describe(Describe& d);

private:
    std::shared_ptr<const mesh::Model> model_;
    std::string loaded_;
};

/// A particle emitter drawn as camera-facing billboards. It emits along its object's up axis in a cone
/// of `coneAngle` degrees, `emissionRate` particles per second and `burstCount` at the start of each
/// cycle, in scaled time (frozen while the game is paused). A looping system plays until stopped; one
/// that does not loop plays `duration` seconds and is playing until its last particle has died.
class ParticleSystem : public Component {
public:
    bool playOnAwake = true;
    bool loop = true;
    float duration = 5;
    float emissionRate = 10;
    int burstCount = 0;
    int maxParticles = 500;
    float startLifetime = 2;
    float startSpeed = 2;
    float startSize = 0.2f;
    Color startColor{1, 1, 1, 1};
    /// Multiplies the scene's gravity (0 = particles fly straight).
    float gravityModifier = 0;
    float coneAngle = 25;
    /// Blend additively (fire, sparks, muzzle flashes) instead of by alpha (smoke, dust).
    bool additive = true;

    struct Particle {
        Vec3 position{0};
        Vec3 velocity{0};
        float age = 0;
        float lifetime = 1;
        float size = 0.2f;
        Color color;
    };

    /// Starts (or keeps) playing; a stopped system starts a new cycle with its burst.
    void play();
    /// Stops emitting; particles alive fly on until they die.
    void stop() { stop(false); }
    /// Stops; with `clear` the particles alive are removed at once.
    void stop(bool clear);
    /// Emits `count` particles at once (a burst), playing or not.
    void emit(int count);
    /// Removes every particle.
    void clear() { particles_.clear(); }
    /// True from play until stop (or, without loop, until the cycle is over and every particle died).
    bool isPlaying() const { return playing_; }
    /// True while it emits (playing and inside its cycle).
    bool isEmitting() const { return playing_ && (loop || cycleTime_ < duration); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }

    /// Advances the simulation by `dt` scaled seconds (the render system calls it every frame).
    void simulate(float dt, const Vec3& gravity);

    void awake() override;
    static void describe(Describe& d);

private:
    void spawn();
    void trace(const char* ev);
    std::vector<Particle> particles_;
    bool playing_ = false;
    float cycleTime_ = 0;
    float emitDebt_ = 0;
    std::uint32_t rng_ = 0x9e3779b9u;
};

/// Motion blur of the camera on the same object: each frame is blended with the previous result,
/// keeping `blurAmount` of the old image (0 = off). Values are clamped to 0..0.92 when drawn, so even the
/// largest amounts the game writes leave the view moving.
class MotionBlur : public Component {
public:
    float blurAmount = 0;
    static void describe(Describe& d);
};

/// Darkens the corners of the view of the camera on the same object by `intensity` (0 = off, about
/// 0.8 leaves only the middle bright).
class Vignette : public Component {
public:
    float intensity = 0;
    static void describe(Describe& d);
};

/// A group of on-screen touch controls that shows while its object is active, so a script can switch a
/// group off and on (during a sequence, say). Names as in the scene settings' "controls" list: "stick",
/// "touchpad", virtual buttons ("E", "Jump"...), and "key:E", "key:Space", "key:F".
class OnScreenControls : public Component {
public:
    std::vector<std::string> controls;
    static void describe(Describe& d);
};

/// The touch controls `scene` shows now: its settings' list while an object tagged "Player" is active
/// (a cutscene that switches the player off hides them), then those of every active OnScreenControls.
std::vector<std::string> shownControls(const Scene& scene);

/// Which camera draws and with what effects: the state a frame of the renderer is made of.
struct ViewState {
    Camera* camera = nullptr;
    float blur = 0;
    float vignette = 0;
};
/// The active camera and the effect values of its object (disabled effects count as 0).
ViewState viewState(const Scene& scene);

std::optional<LightType> lightTypeFromName(std::string_view name);
std::string_view lightTypeName(LightType t);
std::optional<Primitive> primitiveFromName(std::string_view name);
std::string_view primitiveName(Primitive p);

}  // namespace engine::render

namespace engine {
/// Light types by name in scene files: "Directional", "Point", "Spot".
template <>
struct FieldTraits<render::LightType> {
    static constexpr const char* kind = "string";
    static bool set(render::LightType& dst, const Value& v, std::string* err);
    static Value get(const render::LightType& src);
};
/// Primitives by name in scene files: "Box" (or "Cube"), "Sphere", "Capsule", "Cylinder", "Plane", "Quad".
template <>
struct FieldTraits<render::Primitive> {
    static constexpr const char* kind = "string";
    static bool set(render::Primitive& dst, const Value& v, std::string* err);
    static Value get(const render::Primitive& src);
};
}  // namespace engine
