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
    /// Metres; at least 0.0001 when drawn.
    float nearClip = 0.1f;
    /// Metres; drawn at least just beyond nearClip.
    float farClip = 1000;
    /// Clear colour when the scene has no fog (with fog the view clears to the fog colour).
    Color backgroundColor{0.02f, 0.02f, 0.025f, 1.f};

    /// Projection for a viewport of `aspect` (width / height).
    /// fieldOfView is clamped to 1..179 degrees and `aspect` to at least 0.0001.
    Mat4 projection(float aspect) const;
    /// World to view (looking along the object's forward, +Z; OpenGL's view looks down -Z).
    /// The object's world position and rotation; its scale is ignored.
    Mat4 view() const;
    /// Registers the scene fields and operations.
    static void describe(Describe& d);
};

/// The camera that draws `scene` now (highest depth among active, enabled cameras), or nullptr.
/// Objects being destroyed are skipped.
Camera* activeCamera(const Scene& scene);

enum class LightType : std::uint8_t { Directional, Point, Spot };

/// A light ("lightType" in scene files). Directional lights shine along the object's forward; point lights
/// fade out over `range`; spot lights shine along forward in a cone of `spotAngle` degrees (a flashlight).
class Light : public Component {
public:
    /// Default Point; "lightType" in scene files.
    LightType type = LightType::Point;
    /// Multiplied by intensity; alpha unused.
    Color color{1, 1, 1, 1};
    /// A factor on color; default 1.
    float intensity = 1;
    /// Metres over which point and spot lights fade out (at least 0.001); unused by directional lights.
    float range = 10;
    /// The spot cone's full angle in degrees, clamped to 1..179; spot lights only.
    float spotAngle = 30;

    /// Registers the scene fields and operations.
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
    /// The shape drawn when `mesh` is empty; default Box.
    Primitive primitive = Primitive::Box;
    /// A model path relative to the scenes folder ("models/NAME.glb"); empty: draw `primitive`.
    std::string mesh;
    /// The primitive's lit colour; alpha below 1 blends; unused with a mesh.
    Color color{0.7f, 0.7f, 0.7f, 1.f};
    /// Added unlit (rgb; black = none).
    Color emissive{0, 0, 0, 1};

    /// The model `mesh` names (read when the object wakes, and again after `mesh` changed), or null
    /// for a primitive or a file that could not be used.
    const std::shared_ptr<const mesh::Model>& model();

    /// Reads the model, so a bad file is logged when the object wakes.
    void awake() override;
    /// Registers the scene fields and operations.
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
    /// Calls play() when the object wakes.
    bool playOnAwake = true;
    /// Restart the cycle (with its burst) every `duration` seconds; off: one cycle.
    bool loop = true;
    /// The cycle's length in scaled seconds; default 5.
    float duration = 5;
    /// Particles per scaled second while emitting (below 0 counts as 0).
    float emissionRate = 10;
    /// Particles emitted at once at the start of each cycle.
    int burstCount = 0;
    /// Cap on live particles; emission beyond it is dropped (below 0 counts as 0).
    int maxParticles = 500;
    /// Seconds each particle lives (at least 0.001).
    float startLifetime = 2;
    /// Metres per second at emission, along the cone.
    float startSpeed = 2;
    /// A particle's billboard width and height in metres.
    float startSize = 0.2f;
    /// Every particle's colour.
    Color startColor{1, 1, 1, 1};
    /// Multiplies the scene's gravity (0 = particles fly straight).
    float gravityModifier = 0;
    /// Half angle of the emission cone around up, in degrees, clamped to 0..180.
    float coneAngle = 25;
    /// Blend additively (fire, sparks, muzzle flashes) instead of by alpha (smoke, dust).
    bool additive = true;

    struct Particle {
        /// World position, metres.
        Vec3 position{0};
        /// Metres per second.
        Vec3 velocity{0};
        /// Scaled seconds since emission; the particle dies at `lifetime`.
        float age = 0;
        /// Scaled seconds.
        float lifetime = 1;
        /// Billboard size, metres.
        float size = 0.2f;
        /// The billboard's colour.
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
    /// Live particles; 0 <= n <= max(maxParticles, 0).
    int particleCount() const { return static_cast<int>(particles_.size()); }
    /// The live particles in emission order.
    const std::vector<Particle>& particles() const { return particles_; }

    /// Advances the simulation by `dt` scaled seconds (the render system calls it every frame).
    void simulate(float dt, const Vec3& gravity);

    /// Registers with the render system and plays when playOnAwake.
    void awake() override;
    /// Registers the scene fields and operations.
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
    /// 0..1 of the old image kept; clamped to 0..0.92 when drawn; 0 = off.
    float blurAmount = 0;
    /// Registers the scene fields and operations.
    static void describe(Describe& d);
};

/// Darkens the corners of the view of the camera on the same object by `intensity` (0 = off, about
/// 0.8 leaves only the middle bright).
class Vignette : public Component {
public:
    /// 0 = off; about 0.8 leaves only the middle bright.
    float intensity = 0;
    /// Registers the scene fields and operations.
    static void describe(Describe& d);
};

/// A group of on-screen touch controls that shows while its object is active, so a script can switch a
/// group off and on (during a sequence, say). Names as in the scene settings' "controls" list: "stick",
/// "touchpad", virtual buttons ("E", "Jump"...), and "key:E", "key:Space", "key:F".
class OnScreenControls : public Component {
public:
    /// The control names shown while this object is active and this component is enabled.
    std::vector<std::string> controls;
    /// Registers the scene fields and operations.
    static void describe(Describe& d);
};

/// What the on-screen action button shows while the zone on this object offers its action ("Go down"
/// at a stairwell), instead of the zone's own word for it ("Go").
class ActionLabel : public Component {
public:
    /// The label; "@text:KEY" in scene files.
    std::string label;
    /// Registers the scene fields and operations.
    static void describe(Describe& d);
};

/// The touch controls `scene` shows now: its settings' list while an object tagged "Player" is active
/// (a cutscene that switches the player off hides them), then those of every active OnScreenControls.
std::vector<std::string> shownControls(const Scene& scene);

/// Which camera draws and with what effects: the state a frame of the renderer is made of.
struct ViewState {
    /// nullptr when no camera is active.
    Camera* camera = nullptr;
    /// The camera object's MotionBlur::blurAmount, unclamped; 0 without one.
    float blur = 0;
    /// The camera object's Vignette::intensity; 0 without one.
    float vignette = 0;
};
/// The active camera and the effect values of its object (disabled effects count as 0).
ViewState viewState(const Scene& scene);

/// "Directional", "Point", "Spot"; nullopt for any other name (case-sensitive).
std::optional<LightType> lightTypeFromName(std::string_view name);
/// The scene-file name of `t`.
std::string_view lightTypeName(LightType t);
/// The names of Primitive, and "Cube" for Box; nullopt for any other name.
std::optional<Primitive> primitiveFromName(std::string_view name);
/// The scene-file name of `p` ("Box", never "Cube").
std::string_view primitiveName(Primitive p);

}  // namespace engine::render

namespace engine {
/// Light types by name in scene files: "Directional", "Point", "Spot".
template <>
struct FieldTraits<render::LightType> {
    /// Stored as its name.
    static constexpr const char* kind = "string";
    /// False with `err` listing the names on anything else.
    static bool set(render::LightType& dst, const Value& v, std::string* err);
    /// The light type's name.
    static Value get(const render::LightType& src);
};
/// Primitives by name in scene files: "Box" (or "Cube"), "Sphere", "Capsule", "Cylinder", "Plane", "Quad".
template <>
struct FieldTraits<render::Primitive> {
    /// Stored as its name.
    static constexpr const char* kind = "string";
    /// False with `err` listing the names on anything else.
    static bool set(render::Primitive& dst, const Value& v, std::string* err);
    /// The primitive's name.
    static Value get(const render::Primitive& src);
};
}  // namespace engine
