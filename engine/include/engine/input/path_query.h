#pragma once
// The path query input scripts walk by (engine.service<PathQuery>(), set by the navigation module), so
// the input layer steers along the nav mesh without depending on it.

#include <vector>

#include "engine/core/math.h"

namespace engine {

class PathQuery {
public:
    /// Implemented by the navigation module; owned by it.
    virtual ~PathQuery() = default;
    /// Corner points of the straight path from `from` to `to` (ends included; to the nearest reachable
    /// point when `to` cannot be reached); empty when either end is off the mesh.
    virtual std::vector<Vec3> findPath(const Vec3& from, const Vec3& to) const = 0;
};

}  // namespace engine
