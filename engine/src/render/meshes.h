#pragma once
// Vertex data of the greybox primitives, built on the CPU (no GL), so their shape can be tested.

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/components.h"

namespace engine::render::detail {

struct MeshData {
    /// Interleaved position (3) and normal (3).
    std::vector<float> vertices;
    std::vector<std::uint32_t> indices;
    std::size_t vertexCount() const { return vertices.size() / 6; }
};

/// The primitive in its local space. Every triangle winds counter-clockwise seen from the side its
/// normals face (a right-handed cross product of its edges points along the normal).
MeshData buildPrimitive(Primitive p);

}  // namespace engine::render::detail
