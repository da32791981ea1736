#pragma once
// Camera helpers of the first-person controllers: the walking head bob, the landing dip and the
// field-of-view kick. Plain values held by the controller; their parameters come from the scene file as
// objects, e.g. "m_HeadBob": {"horizontalAmount": 0.1, "verticalAmount": 0.1, "verticalRate": 2,
// "curve": [[0, 0], [0.5, 1], [1, 0], [1.5, -1], [2, 0]]}.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"

namespace engine {
class Transform;
struct Time;
}  // namespace engine

namespace game {

/// A piecewise-linear curve through (time, value) keys sorted by time; clamped outside its keys.
struct BobCurve {
    std::vector<engine::Vec2> keys;
    float evaluate(float t) const;
    /// Time of the last key (0 when empty).
    float length() const { return keys.empty() ? 0.f : keys.back().x; }
};

/// Walking bob: the camera follows a curve sideways and up/down, one curve cycle per step interval of
/// distance travelled.
struct HeadBob {
    float horizontalAmount = 0.1f;
    float verticalAmount = 0.1f;
    /// How many vertical cycles per horizontal one.
    float verticalRate = 2.f;
    BobCurve curve{{{0.f, 0.f}, {0.5f, 1.f}, {1.f, 0.f}, {1.5f, -1.f}, {2.f, 0.f}}};

    /// Takes the camera's current local position as the rest position and the step interval as the
    /// distance of one cycle.
    void setUp(const engine::Transform& camera, float stepInterval);
    /// Advances the cycle by `speed` × `dt` and returns the camera local position for it.
    engine::Vec3 positionFor(float speed, float dt);

    engine::Vec3 restPosition() const { return rest_; }

private:
    engine::Vec3 rest_{0.f};
    float interval_ = 1.f;
    float cycleX_ = 0, cycleY_ = 0;
};

/// Landing dip: bobCycle() moves offset() from 0 down to `amount` over `duration` seconds and back.
struct JumpBob {
    float duration = 0.2f;
    float amount = 0.1f;

    float offset() const { return offset_; }
    /// The dip as a routine for the controller to own; advances by the scaled frame time.
    engine::Routine bobCycle(const engine::Time& time);

private:
    float offset_ = 0;
};

/// Field-of-view kick: widens the camera's view by `increase` degrees and narrows it back. The
/// controllers set it up with the camera; nothing in the game starts a kick.
struct FovKick {
    float increase = 3.f;
    float timeToIncrease = 1.f;
    float timeToDecrease = 1.f;

    /// Remembers the camera's field of view as the rest value.
    void setUp(float cameraFieldOfView);
    float restFieldOfView() const { return rest_; }
    bool isSetUp() const { return setUp_; }
    /// Routines that move the view from its current value to rest + increase (up) or back to rest
    /// (down), handing every frame's value to `apply`.
    engine::Routine kickUp(const engine::Time& time, std::function<void(float)> apply);
    engine::Routine kickDown(const engine::Time& time, std::function<void(float)> apply);

private:
    float rest_ = 60.f;
    float current_ = 60.f;
    bool setUp_ = false;
};

}  // namespace game

namespace engine {
// Scene files give the helpers as objects of their parameters.
template <>
struct FieldTraits<game::HeadBob> {
    static constexpr const char* kind = "head bob";
    static bool set(game::HeadBob& dst, const Value& v, std::string* err);
    static Value get(const game::HeadBob& src);
};
template <>
struct FieldTraits<game::JumpBob> {
    static constexpr const char* kind = "jump bob";
    static bool set(game::JumpBob& dst, const Value& v, std::string* err);
    static Value get(const game::JumpBob& src);
};
template <>
struct FieldTraits<game::FovKick> {
    static constexpr const char* kind = "fov kick";
    static bool set(game::FovKick& dst, const Value& v, std::string* err);
    static Value get(const game::FovKick& src);
};
}  // namespace engine
