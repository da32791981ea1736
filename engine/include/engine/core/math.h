#pragma once
// Vector, rotation and colour types of the engine. World axes: +X right, +Y up, +Z forward.
// Euler angles are degrees, applied Z, then X, then Y (so yaw is about the world's up axis), and
// reported in 0..360 like the editor shows them.

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// RGBA colour, components 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

/// Rotation from Euler angles in degrees (Z first, then X, then Y).
Quat quatFromEuler(const Vec3& degrees);
/// Euler angles in degrees, each in [0, 360), of a rotation; inverse of quatFromEuler.
Vec3 eulerFromQuat(const Quat& q);
/// Rotation whose forward (+Z) looks along `dir`, keeping `up` as close to up as possible.
Quat quatLookRotation(const Vec3& dir, const Vec3& up = Vec3(0, 1, 0));

}  // namespace engine
