/*
 * Builds the greybox primitives as interleaved position and normal floats plus a triangle index
 * list. buildPrimitive() picks a generator, and each generator fills a local Builder whose
 * vertex() returns the index that triangles then refer to, so vertices must be added before the
 * triangles that use them. Callers need not care about winding, because tri() corrects it from the
 * stored normals. Sphere and capsule share lathe(), which turns a profile function into rings.
 */
#include "meshes.h"

#include <cmath>

namespace engine::render::detail {
namespace {

constexpr float kPi = 3.14159265358979f;

struct Builder {
    MeshData m;
    std::uint32_t vertex(Vec3 p, Vec3 n) {
        // Read before the insert, so it is the index of the vertex about to be added.
        const std::uint32_t i = static_cast<std::uint32_t>(m.vertexCount());
        m.vertices.insert(m.vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        return i;
    }
    Vec3 pos(std::uint32_t i) const {
        return {m.vertices[i * 6], m.vertices[i * 6 + 1], m.vertices[i * 6 + 2]};
    }
    Vec3 nrm(std::uint32_t i) const {
        return {m.vertices[i * 6 + 3], m.vertices[i * 6 + 4], m.vertices[i * 6 + 5]};
    }
    // Adds a triangle, flipping it if needed so it winds counter-clockwise around its normals.
    void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        // Only the direction of this sum matters, so it is not normalised. A negative dot product
        // means a, b, c run clockwise seen from that side, and swapping two corners reverses them.
        const Vec3 n = nrm(a) + nrm(b) + nrm(c);
        if (glm::dot(glm::cross(pos(b) - pos(a), pos(c) - pos(a)), n) < 0) std::swap(b, c);
        m.indices.insert(m.indices.end(), {a, b, c});
    }
    void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        // The corners must go round the outline, since both triangles share the diagonal a-c.
        // Either direction round will do.
        tri(a, b, c);
        tri(a, c, d);
    }
    // A flat rectangle centred at `c` spanning ±u and ±v, facing n.
    void face(Vec3 c, Vec3 u, Vec3 v, Vec3 n) {
        const std::uint32_t a = vertex(c - u - v, n), b = vertex(c + u - v, n), d = vertex(c + u + v, n),
                            e = vertex(c - u + v, n);
        quad(a, b, d, e);
    }
};

MeshData box() {
    Builder b;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i)
        for (float s : {-1.f, 1.f}) {
            // For i = 0 and s = -1 the face is centred at (-0.5, 0, 0) and spans Y and Z. Faces
            // share no vertices, so the cube has 24 of them and its edges stay sharp.
            const Vec3 n = axes[i] * s;
            b.face(n * 0.5f, axes[(i + 1) % 3] * 0.5f, axes[(i + 2) % 3] * 0.5f, n);
        }
    return b.m;
}

// A sphere-like surface of revolution about Y: `ring(t)` gives (radius, y, normal) for t in 0..1 from
// the bottom pole to the top pole.
template <class F>
MeshData lathe(int segments, int rings, F ring) {
    Builder b;
    for (int r = 0; r <= rings; ++r) {
        const float t = float(r) / float(rings);
        auto [radius, y, ny] = ring(t);
        // The ring's last vertex repeats the position of its first, hence segments + 1 vertices
        // per ring; `row` below relies on it.
        for (int s = 0; s <= segments; ++s) {
            const float a = 2 * kPi * float(s) / float(segments);
            const Vec3 dir(std::cos(a), 0, std::sin(a));
            // The horizontal part of a unit normal whose vertical part is ny. max() keeps rounding
            // just past 1 from giving the root of a negative number.
            const float nr = std::sqrt(std::max(0.f, 1 - ny * ny));
            b.vertex(dir * radius + Vec3(0, y, 0), glm::normalize(dir * nr + Vec3(0, ny, 0)));
        }
    }
    const std::uint32_t row = static_cast<std::uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const std::uint32_t i = static_cast<std::uint32_t>(r) * row + static_cast<std::uint32_t>(s);
            // Degenerate triangles at the poles are skipped.
            if (r > 0) b.tri(i, i + 1, i + row + 1);
            // At the bottom pole i and i + 1 coincide, at the top pole i + row and i + row + 1 do,
            // so the end bands get one triangle per segment and the others two. The sphere has 24
            // * (16 * 2 - 2) = 720.
            if (r < rings - 1) b.tri(i, i + row + 1, i + row);
        }
    return b.m;
}

struct RingPoint {
    float radius, y, ny;
};

MeshData sphere() {
    return lathe(24, 16, [](float t) {
        const float phi = kPi * (t - 0.5f);  // -pi/2 .. pi/2
        return RingPoint{0.5f * std::cos(phi), 0.5f * std::sin(phi), std::sin(phi)};
    });
}

MeshData capsule() {
    // Two hemispheres of radius 0.5 joined by a cylinder: 2 units tall in all.
    constexpr int half = 8;
    // Each hemisphere has 9 rings of vertices, 18 in all, which makes 17 bands. Rings 8 and 9 both
    // have phi = 0, at y = -0.5 and y = 0.5, and the band between them is the straight wall.
    return lathe(24, 2 * half + 1, [](float t) {
        const int rings = 2 * half + 1;
        // t arrives as r / 17, so rounding recovers the exact ring number despite float error.
        const int r = static_cast<int>(std::lround(t * rings));
        if (r <= half) {
            const float phi = kPi * 0.5f * (float(r) / half - 1.f);  // -pi/2 .. 0
            return RingPoint{0.5f * std::cos(phi), -0.5f + 0.5f * std::sin(phi), std::sin(phi)};
        }
        const float phi = kPi * 0.5f * (float(r - half - 1) / half);  // 0 .. pi/2
        return RingPoint{0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi), std::sin(phi)};
    });
}

MeshData cylinder() {
    Builder b;
    constexpr int seg = 24;
    for (int s = 0; s <= seg; ++s) {
        const float a = 2 * kPi * float(s) / seg;
        const Vec3 dir(std::cos(a), 0, std::sin(a));
        b.vertex(dir * 0.5f + Vec3(0, -1, 0), dir);
        b.vertex(dir * 0.5f + Vec3(0, 1, 0), dir);
    }
    // Side vertices come in bottom and top pairs: 2s and 2s + 1 are one column, 2s + 2 and 2s + 3
    // the next.
    for (std::uint32_t s = 0; s < seg; ++s) b.quad(2 * s, 2 * s + 2, 2 * s + 3, 2 * s + 1);
    for (float y : {-1.f, 1.f}) {
        const Vec3 n(0, y, 0);
        // The caps need vertices of their own, because their normals point along Y while those of
        // the side point outwards.
        const std::uint32_t c = b.vertex(Vec3(0, y, 0), n);
        for (int s = 0; s <= seg; ++s) {
            const float a = 2 * kPi * float(s) / seg;
            b.vertex(Vec3(std::cos(a) * 0.5f, y, std::sin(a) * 0.5f), n);
        }
        // The rim follows its centre, from c + 1 to c + 25, so the last triangle ends on the
        // repeated rim vertex.
        for (std::uint32_t s = 0; s < seg; ++s) b.tri(c, c + 1 + s, c + 2 + s);
    }
    return b.m;
}

MeshData plane() {
    Builder b;
    // Subdivided so point and spot lights, lit per pixel, and fog look the same; 10 × 10 units.
    constexpr int n = 10;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) b.vertex(Vec3(float(x) - 5.f, 0, float(z) - 5.f), Vec3(0, 1, 0));
    for (std::uint32_t z = 0; z < n; ++z)
        for (std::uint32_t x = 0; x < n; ++x) {
            // Rows hold 11 vertices: x = 3, z = 2 gives 25, and the other corners are 26, 37 and
            // 36.
            const std::uint32_t i = z * (n + 1) + x;
            b.quad(i, i + 1, i + n + 2, i + n + 1);
        }
    return b.m;
}

MeshData quadMesh() {
    Builder b;
    // The cross product of u and v points to +Z, against the normal, so tri() flips both
    // triangles.
    b.face(Vec3(0), Vec3(0.5f, 0, 0), Vec3(0, 0.5f, 0), Vec3(0, 0, -1));
    return b.m;
}

}  // namespace

MeshData buildPrimitive(Primitive p) {
    switch (p) {
        case Primitive::Box:
            return box();
        case Primitive::Sphere:
            return sphere();
        case Primitive::Capsule:
            return capsule();
        case Primitive::Cylinder:
            return cylinder();
        case Primitive::Plane:
            return plane();
        case Primitive::Quad:
            return quadMesh();
    }
    // Reached when p matches none of the cases.
    return box();
}

}  // namespace engine::render::detail
