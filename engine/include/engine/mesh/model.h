#pragma once
// Triangle models read from glTF 2.0 files (a binary .glb, or a .gltf with its buffers and images
// embedded): what a MeshRenderer draws and a MeshCollider collides with. Every node of the file's scene
// is baked into one list of vertices in the model's own space, split into parts by material.
//
//   auto* store = engine.service<mesh::ModelStore>();
//   std::string err;
//   if (auto model = store->get("models/hospital_bed.glb", &err)) draw(*model); else log(err);

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace engine::mesh {

/// A material's colours: base colour (times its texture, when it has one) and emitted light.
struct Material {
    /// glTF baseColorFactor, rgba 0..1; default white.
    Color baseColor{1, 1, 1, 1};
    /// glTF emissiveFactor, rgb added unlit; default none.
    Vec3 emissive{0.f};
    /// Index into Model::textures, or -1.
    int texture = -1;
    /// Drawn blended by its alpha (glTF alphaMode "BLEND"); otherwise opaque.
    bool blend = false;
};

/// An RGBA8 picture, top row first (glTF's texture coordinates start at the top-left corner).
struct Texture {
    /// Pixels, each at most kMaxTextureSide.
    int width = 0, height = 0;
    /// width × height × 4 bytes, rows top first.
    std::vector<std::uint8_t> rgba;
};

/// A run of triangles sharing a material: indices [firstIndex, firstIndex + indexCount).
struct Part {
    /// The part's first entry in Model::indices.
    std::uint32_t firstIndex = 0;
    /// Entries in Model::indices; a multiple of 3.
    std::uint32_t indexCount = 0;
    /// Index into Model::materials (0: the default material for primitives without one).
    int material = 0;
};

/// A model in its own space, in the engine's axes: +Y up, the asset's front towards +Z and its right
/// towards +X (glTF's right is -X, so X is mirrored on reading and the winding turned back with it).
struct Model {
    /// Vertex positions in the model's space, in the file's units (metres).
    std::vector<Vec3> positions;
    /// Unit normals, one per position (made smooth from the faces when the file has none).
    std::vector<Vec3> normals;
    /// Texture coordinates, one per position ((0, 0) when the file has none).
    std::vector<Vec2> uvs;
    /// Three a triangle, wound counter-clockwise seen from the side its normal faces.
    std::vector<std::uint32_t> indices;
    /// The triangle runs, one per glTF primitive.
    std::vector<Part> parts;
    /// Materials; [0] is the default one.
    std::vector<Material> materials;
    /// Base-colour pictures, indexed by Material::texture.
    std::vector<Texture> textures;
    /// The axis-aligned box around every vertex, model space.
    Vec3 boundsMin{0.f}, boundsMax{0.f};
    /// Radius of a sphere around the model's origin that holds every vertex.
    float radius = 0;

    /// indices.size() / 3.
    std::size_t triangleCount() const { return indices.size() / 3; }
};

/// Largest texture side a model may carry (larger pictures are refused, not scaled).
inline constexpr int kMaxTextureSide = 4096;

/// Reads a glTF 2.0 file from memory: binary when it starts with the "glTF" magic, JSON otherwise.
/// Only embedded data is read (the GLB's binary chunk, data: URIs); a reference to another file is an
/// error. Triangle primitives are kept (points and lines are skipped). nullptr with `error` set when the
/// file is broken or holds no triangles.
std::shared_ptr<const Model> parseModel(const std::uint8_t* data, std::size_t size, std::string* error);

/// Reads a shipped file (a model) through the asset layer, from a folder or a mounted pack. False with
/// `error` set when it cannot be read.
bool readShippedFile(const std::string& path, std::vector<std::uint8_t>& out, std::string* error);

/// Models by path relative to the scenes folder ("models/NAME.glb"), each file read once while scenes
/// use it. A module's service: set up by `makeSystem`.
class ModelStore final : public System {
public:
    /// Models are read from `root`, the scenes folder.
    explicit ModelStore(std::string root) : root_(std::move(root)) {}

    /// The model at `path`, or nullptr with `error` saying which file and what is wrong (a path that is
    /// absolute or climbs out of the scenes folder with ".." is refused).
    std::shared_ptr<const Model> get(const std::string& path, std::string* error);
    /// The scenes folder paths are relative to.
    const std::string& root() const { return root_; }

    /// Forgets models the new scene does not use, and failed reads (a fixed file is read again).
    void sceneLoaded(Scene&) override;

private:
    struct Entry {
        std::shared_ptr<const Model> model;
        std::string error;
    };
    std::string root_;
    std::map<std::string, Entry> entries_;
};

/// Makes the ModelStore over `s.scenesDir` and sets it as the engine's service.
std::unique_ptr<System> makeSystem(Engine& e, const ModuleSettings& s);
/// Every model file under SCENES/models that cannot be used, one line each ("file: what is wrong"), for
/// the validator.
std::vector<std::string> checkModels(const std::string& scenesDir);

}  // namespace engine::mesh
