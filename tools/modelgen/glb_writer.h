#pragma once
// Props built from code as triangle lists with flat-coloured or textured materials, and a writer of
// glTF 2.0 binaries (.glb) for them: the same prop always gives the same bytes.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace modelgen {

/// A material: a base colour and, optionally, a PNG base-colour texture (RGBA8, top row first).
struct Material {
    std::string name;
    glm::vec4 baseColor{1.f};
    int textureWidth = 0, textureHeight = 0;
    std::vector<std::uint8_t> textureRgba;
};

/// The triangles of one material.
struct Primitive {
    int material = 0;
    std::vector<glm::vec3> positions, normals;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;
};

/// A prop: its materials and one primitive each (glTF's axes: +Y up, the front faces +Z).
struct Prop {
    std::string name;
    std::vector<Material> materials;
    std::vector<Primitive> primitives;

    /// Adds a material (and its primitive); returns its index.
    int material(Material m);
    /// An axis-aligned box from `lo` to `hi` in `material`, faces wound outward; texture coordinates
    /// run `uvPerMetre` times a metre along each face.
    void box(int material, glm::vec3 lo, glm::vec3 hi, float uvPerMetre = 1.f);
    /// A cylinder along Y from `y0` to `y1` around (x, z), with `sides` flat sides and caps.
    void cylinder(int material, glm::vec2 xz, float radius, float y0, float y1, int sides = 12);
    std::size_t triangleCount() const;
};

/// The prop as a .glb: one node, one mesh, a primitive per material, textures embedded as PNG.
std::vector<std::uint8_t> writeGlb(const Prop& prop);

}  // namespace modelgen
