#pragma once
// Animation clips: curves on the transform of an object (or of a child found by path) and on the colour of
// its UI element, and events at times that call an operation by name on the object's behaviours. Clips
// live in a shared library (clips.json beside the scene files) and are referred to by name.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/registry.h"

namespace engine {

class GameObject;

/// What a clip does when its time passes its length.
enum class WrapMode : std::uint8_t {
    Default,       ///< use the clip's own mode (a state's override only)
    Once,          ///< stop at the end (the last frame stays applied)
    Loop,          ///< start over
    ClampForever,  ///< keep playing the last frame until stopped
};
/// "once", "loop", "clamp" (also "clampForever"), "default"; nullopt for anything else.
std::optional<WrapMode> wrapModeFromName(std::string_view s);
/// The library name of `m`: "once", "loop", "clamp" or "default".
const char* wrapModeName(WrapMode m);

/// The value a curve drives.
enum class CurveProperty : std::uint8_t {
    PositionX,
    PositionY,
    PositionZ,  ///< local position
    RotationX,
    RotationY,
    RotationZ,  ///< local Euler angles, degrees
    ScaleX,
    ScaleY,
    ScaleZ,  ///< local scale
    ColorR,
    ColorG,
    ColorB,
    ColorA,  ///< colour of the object's ColorTarget (UI image or text)
    Active,  ///< object switched on while the value is >= 0.5
};
/// "position.x" .. "scale.z", "color.r" .. "color.a", "alpha" (= color.a), "active".
std::optional<CurveProperty> curvePropertyFromName(std::string_view s);

enum class Interp : std::uint8_t { Linear, Step, Smooth };

struct Keyframe {
    /// Seconds of clip time.
    float time = 0;
    /// The value at `time` (degrees for rotations, 0..1 for colours).
    float value = 0;
};

/// One animated value; keys sorted by time. Before the first key the first value holds, after the last
/// the last value.
struct Curve {
    std::string path;  ///< child path from the clip's object ("" = the object itself, "a/b" = child b of a)
    /// The value driven; default position.x.
    CurveProperty property = CurveProperty::PositionX;
    /// Between keys: Linear, Step (hold the earlier key) or Smooth (eased Hermite).
    Interp interp = Interp::Linear;
    /// Sorted by time.
    std::vector<Keyframe> keys;

    /// The value at clip time `t` seconds; 0 without keys.
    float evaluate(float t) const;
};

/// An operation called by name on the behaviours of the clip's object when the clip passes `time`.
struct ClipEvent {
    /// Seconds of clip time.
    float time = 0;
    /// The operation's registered name.
    std::string function;
    /// Null, or the string / number argument handed to the operation.
    Value arg;
};

struct AnimClip {
    /// The library name.
    std::string name;
    /// Seconds; at least the last key and the last event.
    float length = 0;
    /// What happens past `length`; default Once.
    WrapMode wrap = WrapMode::Once;
    /// Grouped by path (the library sorts them), so one object is written once per sample.
    std::vector<Curve> curves;
    /// Sorted by time.
    std::vector<ClipEvent> events;

    /// Sorts curves by path and events by time, and extends `length` to cover them.
    void finish();
};

/// Clip time `t` after the wrap mode: looped into [0, length) or clamped to [0, length].
float wrapTime(const AnimClip& clip, WrapMode mode, double t);

/// An object a clip writes to, found by path once, and the Euler angles last written to it (rotation
/// curves on one axis keep the other two as they were, not as a decomposition of the rotation reads back).
struct ClipTarget {
    /// The object at the curve group's path; null when it is gone or was not found.
    Ref<GameObject> object;
    /// Local Euler angles in degrees as last written.
    Vec3 euler{0.f};
};

/// Writes the clip's values at clip time `t` onto `root` and its children. `cache` keeps the targets
/// between calls (one entry per path group; pass the same vector each time for one player).
void sampleClip(const AnimClip& clip, GameObject& root, float t, std::vector<ClipTarget>& cache);

/// Events whose time lies in (from, to], or [from, to] when `includeFrom`; unwrapped times (a looping
/// clip passes its length: call once per lap).
void eventsBetween(const AnimClip& clip, float from, float to, bool includeFrom,
                   std::vector<const ClipEvent*>& out);

/// Every clip by name. Files are read from a scenes folder: clips.json and clips/*.json.
class ClipLibrary {
public:
    /// The clip named `name`; nullptr when unknown.
    std::shared_ptr<const AnimClip> find(std::string_view name) const;
    /// Adds or replaces a clip (tests and tools build clips in code).
    void add(AnimClip clip);
    /// How many clips are loaded.
    std::size_t size() const { return clips_.size(); }

    /// Reads one library file; a broken entry is reported in `errors` (file, JSON path, what is wrong) and
    /// skipped, the rest is kept. A name another file already defined is reported and the first one kept
    /// (an Animation can hold a clip under a name of its own, see `Animation::clips`). Returns false when the
    /// file cannot be read at all.
    bool loadFile(const std::string& path, std::vector<std::string>* errors);
    /// Reads DIR/clips.json (when present) and every DIR/clips/*.json in name order.
    void loadFolder(const std::string& dir, std::vector<std::string>* errors);

private:
    std::unordered_map<std::string, std::shared_ptr<const AnimClip>> clips_;
    std::unordered_map<std::string, std::string> files_;  // the file each loaded clip came from
};

}  // namespace engine
