// glTF 2.0 through tinygltf: parse, then bake the scene's nodes into one vertex list. tinygltf checks the
// JSON; every index and byte range it hands over is checked here before it is read.

#include <stb_image.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include "engine/mesh/model.h"

namespace engine::mesh {
namespace {

// Deeper node trees than this are taken for a broken file.
constexpr int kMaxNodeDepth = 64;

// A shipped model carries everything itself: no other file is opened on its behalf. (Every file "exists"
// so that tinygltf asks to read it, and the read says why it is refused.)
bool anyFileExists(const std::string&, void*) {
    return true;
}
std::string samePath(const std::string& p, void*) {
    return p;
}
// Returning false marks the read as failed. The text is appended to err because the loader gathers
// its messages in that one string.
bool noFileRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
    if (err) *err += "refers to the file '" + path + "'; only embedded data is read (pack it into the .glb)";
    return false;
}
bool noFileWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "writing is not supported";
    return false;
}

// Pictures always decode to RGBA8, whatever the file holds.
bool decodeImage(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
                 const unsigned char* bytes, int size, void*) {
    int w = 0, h = 0, n = 0;
    // Only the header is read here, so a picture whose claimed size is over the limit is refused
    // before a full decode allocates four bytes for each of its pixels.
    if (!stbi_info_from_memory(bytes, size, &w, &h, &n)) {
        if (err) *err += "image " + std::to_string(index) + " is not a PNG or JPEG picture";
        return false;
    }
    if (w <= 0 || h <= 0 || w > kMaxTextureSide || h > kMaxTextureSide) {
        if (err)
            *err += "image " + std::to_string(index) + " is " + std::to_string(w) + " x " +
                    std::to_string(h) + " (at most " + std::to_string(kMaxTextureSide) + " a side)";
        return false;
    }
    // The last argument asks for four channels whatever the file has; n still receives the file's
    // own channel count and is not used. A picture without alpha comes out opaque.
    stbi_uc* px = stbi_load_from_memory(bytes, size, &w, &h, &n, 4);
    if (!px) {
        if (err) *err += "image " + std::to_string(index) + " cannot be decoded: " + stbi_failure_reason();
        return false;
    }
    // These fields must describe the converted pixels, not the file: materials() accepts a picture
    // only with 4 components, 8 bits and a byte count that matches its size.
    image->width = w;
    image->height = h;
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    // Widening before multiplying keeps the product out of int range trouble. A 2 x 3 picture
    // copies 24 bytes, after which stb's own buffer can be freed.
    image->image.assign(px, px + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(px);
    return true;
}

// Carries one conversion from the parsed document g into out. The methods return false once fail()
// has set the message, and out may then be half filled, so the caller must drop it. Both
// references must outlive the Baker.
struct Baker {
    const tinygltf::Model& g;
    Model& out;
    std::string* error;
    // Counts primitives passed over because they are not plain triangle lists; parseModel() uses
    // it to word the error when nothing was baked.
    int skipped = 0;

    // Returns false so that a check can report and leave in one statement. A later message
    // replaces an earlier one.
    bool fail(const std::string& msg) {
        if (error) *error = msg;
        return false;
    }

    // The bytes of `count` elements of an accessor, checked against its buffer view and buffer.
    struct View {
        // Points into the buffer owned by g and copies nothing. Element i starts at base + i *
        // stride, with the stride in bytes.
        const std::uint8_t* base = nullptr;
        std::size_t stride = 0;
        std::size_t count = 0;
    };
    // Follows the chain from accessor to buffer view to buffer, checking each index before using
    // it, and fills v only when every check has passed. The caller names the element type and the
    // component types it can decode.
    bool view(int accessor, int type, std::initializer_list<int> componentTypes, View& v, const char* what) {
        const std::string name = std::string(what) + " (accessor " + std::to_string(accessor) + ")";
        if (accessor < 0 || accessor >= static_cast<int>(g.accessors.size()))
            return fail(name + ": no such accessor");
        const tinygltf::Accessor& a = g.accessors[static_cast<std::size_t>(accessor)];
        // A sparse accessor keeps replacement values elsewhere, so reading its base array alone
        // would give wrong data without notice.
        if (a.sparse.isSparse) return fail(name + ": sparse accessors are not supported");
        if (a.type != type) return fail(name + ": wrong element type");
        if (std::find(componentTypes.begin(), componentTypes.end(), a.componentType) == componentTypes.end())
            return fail(name + ": unsupported component type " + std::to_string(a.componentType));
        // glTF allows an accessor without a buffer view, meaning all zeros; here it is refused,
        // because there are no bytes to point at.
        if (a.bufferView < 0 || a.bufferView >= static_cast<int>(g.bufferViews.size()))
            return fail(name + ": no buffer view");
        const tinygltf::BufferView& bv = g.bufferViews[static_cast<std::size_t>(a.bufferView)];
        if (bv.buffer < 0 || bv.buffer >= static_cast<int>(g.buffers.size()))
            return fail(name + ": no buffer");
        const std::vector<unsigned char>& data = g.buffers[static_cast<std::size_t>(bv.buffer)].data;
        const int csize = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
        const int ncomp = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
        if (csize <= 0 || ncomp <= 0) return fail(name + ": unknown element size");
        const std::size_t elem = static_cast<std::size_t>(csize) * static_cast<std::size_t>(ncomp);
        // A stride of 0 means tightly packed: three floats then follow each other every 12 bytes.
        // A larger stride comes from interleaved attributes.
        const std::size_t stride = bv.byteStride ? bv.byteStride : elem;
        if (stride < elem) return fail(name + ": stride shorter than an element");
        // Subtracting instead of adding offset and length avoids a wrapped sum, and the first test
        // keeps the subtraction from going below zero.
        if (bv.byteOffset > data.size() || bv.byteLength > data.size() - bv.byteOffset)
            return fail(name + ": buffer view runs past its buffer");
        // The last element needs only its own size, not a full stride: 3 elements of 12 bytes with
        // stride 16 need 16 * 2 + 12 = 44 bytes, not 48. A count of 0 is let through here, since
        // count - 1 would wrap.
        if (a.count > 0) {
            const std::size_t max = std::numeric_limits<std::size_t>::max();
            if (a.count - 1 > (max - elem - a.byteOffset) / stride ||
                a.byteOffset + stride * (a.count - 1) + elem > bv.byteLength)
                return fail(name + ": " + std::to_string(a.count) + " elements run past its buffer view");
        }
        // The accessor's offset counts from the start of its buffer view, and the view's offset
        // from the start of the buffer, so both are added.
        v.base = data.data() + bv.byteOffset + a.byteOffset;
        v.stride = stride;
        v.count = a.count;
        return true;
    }

    // Decodes one number as float. Wider types go through memcpy because p need not be aligned for
    // them. Normalized integers map their full range onto 0 to 1, so byte 51 gives 0.2; without
    // the flag it stays 51.
    static float component(const std::uint8_t* p, int type, bool normalized) {
        switch (type) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float f;
                std::memcpy(&f, p, 4);
                return f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return normalized ? float(*p) / 255.f : float(*p);
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t u;
                std::memcpy(&u, p, 2);
                return normalized ? float(u) / 65535.f : float(u);
            }
        }
        return 0;
    }

    // Reads a whole accessor into dst, one vector per element. N has to agree with type, as view()
    // compares the accessor only with type. Despite its name, allowNormalized also admits integers
    // whose normalized flag is off; component() then converts them unscaled.
    template <int N>
    bool floats(int accessor, int type, std::vector<glm::vec<N, float>>& dst, bool allowNormalized,
                const char* what) {
        View v;
        if (!view(accessor, type,
                  allowNormalized ? std::initializer_list<int>{TINYGLTF_COMPONENT_TYPE_FLOAT,
                                                               TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                                                               TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT}
                                  : std::initializer_list<int>{TINYGLTF_COMPONENT_TYPE_FLOAT},
                  v, what))
            return false;
        const tinygltf::Accessor& a = g.accessors[static_cast<std::size_t>(accessor)];
        const int csize = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
        dst.resize(v.count);
        for (std::size_t i = 0; i < v.count; ++i)
            for (int k = 0; k < N; ++k) {
                // Components lie side by side within an element while elements are a stride apart:
                // with floats and stride 16, the third component of element 2 is at 2 * 16 + 2 * 4
                // = 40 bytes.
                const float f = component(v.base + i * v.stride + static_cast<std::size_t>(k * csize),
                                          a.componentType, a.normalized);
                // A single NaN or infinity would spread into the baked positions, the normals and
                // the model's bounds.
                if (!std::isfinite(f)) return fail(std::string(what) + ": a value is not a finite number");
                dst[i][k] = f;
            }
        return true;
    }

    // Widens indices of one, two or four bytes to 32 bits and holds each below vertexCount, which
    // lets primitive() use them on its arrays without further tests. With 4 vertices, 3 passes and
    // 4 fails the model.
    bool indices(int accessor, std::size_t vertexCount, std::vector<std::uint32_t>& dst) {
        View v;
        if (!view(accessor, TINYGLTF_TYPE_SCALAR,
                  {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                   TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT},
                  v, "indices"))
            return false;
        const int type = g.accessors[static_cast<std::size_t>(accessor)].componentType;
        dst.resize(v.count);
        for (std::size_t i = 0; i < v.count; ++i) {
            const std::uint8_t* p = v.base + i * v.stride;
            std::uint32_t idx = 0;
            if (type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) {
                idx = *p;
            } else if (type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
                std::uint16_t u;
                std::memcpy(&u, p, 2);
                idx = u;
            } else {
                std::memcpy(&idx, p, 4);
            }
            if (idx >= vertexCount)
                return fail("index " + std::to_string(idx) + " of a primitive with " +
                            std::to_string(vertexCount) + " vertices");
            dst[i] = idx;
        }
        return true;
    }

    // Bakes one primitive into out under transform m, as one Part. Everything that can fail is
    // checked before the first push into out, so a refused primitive adds nothing. A mesh used by
    // two nodes is baked twice, once per transform.
    bool primitive(const tinygltf::Primitive& p, const Mat4& m) {
        // A mode of -1 means unset and counts as triangles. Other modes, strips and fans included,
        // are counted and passed over without failing the model.
        if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) {
            ++skipped;
            return true;
        }
        auto pos = p.attributes.find("POSITION");
        if (pos == p.attributes.end()) return fail("a primitive has no POSITION");
        std::vector<Vec3> positions, normals;
        std::vector<Vec2> uvs;
        if (!floats<3>(pos->second, TINYGLTF_TYPE_VEC3, positions, false, "POSITION")) return false;
        if (auto n = p.attributes.find("NORMAL"); n != p.attributes.end()) {
            if (!floats<3>(n->second, TINYGLTF_TYPE_VEC3, normals, false, "NORMAL")) return false;
            // The bake loop runs over positions and reads normals and uvs with the same index, so
            // a shorter list would be read past its end.
            if (normals.size() != positions.size()) return fail("NORMAL and POSITION counts differ");
        }
        if (auto t = p.attributes.find("TEXCOORD_0"); t != p.attributes.end()) {
            if (!floats<2>(t->second, TINYGLTF_TYPE_VEC2, uvs, true, "TEXCOORD_0")) return false;
            if (uvs.size() != positions.size()) return fail("TEXCOORD_0 and POSITION counts differ");
        }
        std::vector<std::uint32_t> idx;
        if (p.indices >= 0) {
            if (!indices(p.indices, positions.size(), idx)) return false;
        } else {
            // Without indices, each three vertices in a row form a triangle; numbering them lets
            // the rest of the method treat both cases alike.
            idx.resize(positions.size());
            for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<std::uint32_t>(i);
        }
        // Drops a last incomplete triangle, as the loops below read three indices at a time: 8
        // indices become 6.
        idx.resize(idx.size() / 3 * 3);
        if (idx.empty()) return true;
        // Baked indices are 32-bit and count from the start of the whole model, so the limit
        // applies to the sum over all primitives so far.
        if (out.positions.size() + positions.size() > std::numeric_limits<std::uint32_t>::max())
            return fail("too many vertices");

        // A mirroring node transform turns the winding inside out; swapping two corners turns it back.
        const bool mirrored = glm::determinant(glm::mat3(m)) < 0;
        // Normals need the inverse transpose to stay perpendicular under uneven scaling: a scale
        // of (2, 1, 1) halves a normal's x where it doubles a position's.
        const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
        if (normals.empty()) {
            // Smooth normals from the faces around each vertex (area-weighted).
            normals.assign(positions.size(), Vec3(0.f));
            for (std::size_t i = 0; i < idx.size(); i += 3) {
                // The cross product is twice as long as the triangle's area, so leaving it
                // unnormalized gives the weighting. It uses the file's own corner order and space;
                // nm then carries the result over like a stored normal.
                const Vec3 n = glm::cross(positions[idx[i + 1]] - positions[idx[i]],
                                          positions[idx[i + 2]] - positions[idx[i]]);
                for (int k = 0; k < 3; ++k) normals[idx[i + static_cast<std::size_t>(k)]] += n;
            }
        }
        // Taken before this primitive's vertices are pushed, to shift its indices: with 100
        // vertices already baked, local index 2 becomes 102.
        const auto base = static_cast<std::uint32_t>(out.positions.size());
        for (std::size_t i = 0; i < positions.size(); ++i) {
            out.positions.push_back(Vec3(m * Vec4(positions[i], 1.f)));
            const Vec3 n = nm * normals[i];
            const float len = glm::length(n);
            // A vertex that no triangle uses, or whose faces cancel out, has a zero normal.
            // Dividing by that length would give NaN, so it points up instead.
            out.normals.push_back(len > 1e-12f ? n / len : Vec3(0, 1, 0));
            // Missing coordinates are filled with zeros to keep positions, normals and uvs at
            // equal length.
            out.uvs.push_back(uvs.empty() ? Vec2(0.f) : uvs[i]);
        }
        Part part;
        // Must be read before the indices are appended; the part then covers indexCount entries
        // from here on.
        part.firstIndex = static_cast<std::uint32_t>(out.indices.size());
        part.indexCount = static_cast<std::uint32_t>(idx.size());
        // Slot 0 is the default that materials() puts first, so file material 0 becomes 1 and 3
        // becomes 4. A missing or out-of-range number gets the default.
        part.material =
            p.material >= 0 && p.material < static_cast<int>(g.materials.size()) ? p.material + 1 : 0;
        for (std::size_t i = 0; i < idx.size(); i += 3) {
            out.indices.push_back(base + idx[i]);
            // Corners 0, 1, 2 become 0, 2, 1 when mirrored. The root passed in by parseModel()
            // already mirrors X, so an ordinary node is swapped and a node that mirrors once more
            // is not.
            out.indices.push_back(base + idx[i + (mirrored ? 2 : 1)]);
            out.indices.push_back(base + idx[i + (mirrored ? 1 : 2)]);
        }
        out.parts.push_back(part);
        return true;
    }

    // A full matrix wins over separate translation, rotation and scale. Otherwise the three are
    // multiplied in that order, so a point is scaled first and moved last; one that is absent
    // leaves its step out.
    static Mat4 local(const tinygltf::Node& n) {
        if (n.matrix.size() == 16) {
            Mat4 m;
            // Both glTF and glm store columns first, so elements 12 to 14 land in m[3], the
            // translation.
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r)
                    m[c][r] = static_cast<float>(n.matrix[static_cast<std::size_t>(c * 4 + r)]);
            return m;
        }
        Mat4 m(1.f);
        if (n.translation.size() == 3)
            m = glm::translate(
                m, Vec3(float(n.translation[0]), float(n.translation[1]), float(n.translation[2])));
        // glTF writes a quaternion as x, y, z, w, while the constructor takes w first.
        if (n.rotation.size() == 4)
            m *= glm::mat4_cast(
                Quat(float(n.rotation[3]), float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2])));
        if (n.scale.size() == 3)
            m = glm::scale(m, Vec3(float(n.scale[0]), float(n.scale[1]), float(n.scale[2])));
        return m;
    }

    // Bakes a node's mesh and then its children, depth first, handing down the combined transform.
    // path holds just the nodes between the root and this one, so it detects loops and not mere
    // reuse.
    bool node(int index, const Mat4& parent, int depth, std::set<int>& path) {
        if (index < 0 || index >= static_cast<int>(g.nodes.size()))
            return fail("no node " + std::to_string(index));
        // The insert reports false when the node is already its own ancestor. The root has depth
        // 0, so depth 64 is still accepted and 65 is not.
        if (depth > kMaxNodeDepth || !path.insert(index).second)
            return fail("the node tree loops or is too deep");
        const tinygltf::Node& n = g.nodes[static_cast<std::size_t>(index)];
        const Mat4 m = parent * local(n);
        // A node without a mesh has -1 here; it still passes its transform on to its children.
        if (n.mesh >= 0) {
            if (n.mesh >= static_cast<int>(g.meshes.size())) return fail("no mesh " + std::to_string(n.mesh));
            for (const tinygltf::Primitive& p : g.meshes[static_cast<std::size_t>(n.mesh)].primitives)
                if (!primitive(p, m)) return false;
        }
        for (int c : n.children)
            if (!node(c, m, depth + 1, path)) return false;
        // Without this, a node reached again through another branch, or from a later root, would
        // be taken for a loop.
        path.erase(index);
        return true;
    }

    // Fills the material list with the default in front, and one texture per picture in file
    // order, so that a picture's index is also its texture's index.
    bool materials() {
        out.materials.push_back(Material{});  // for primitives without a material
        for (const tinygltf::Material& gm : g.materials) {
            Material m;
            const auto& f = gm.pbrMetallicRoughness.baseColorFactor;
            if (f.size() == 4) m.baseColor = {float(f[0]), float(f[1]), float(f[2]), float(f[3])};
            if (gm.emissiveFactor.size() == 3)
                m.emissive = Vec3(float(gm.emissiveFactor[0]), float(gm.emissiveFactor[1]),
                                  float(gm.emissiveFactor[2]));
            // Other alpha modes, a cut-out MASK among them, leave blend off.
            m.blend = gm.alphaMode == "BLEND";
            const int t = gm.pbrMetallicRoughness.baseColorTexture.index;
            if (t >= 0) {
                if (t >= static_cast<int>(g.textures.size())) return fail("no texture " + std::to_string(t));
                // A glTF texture is only a link to a picture. The material stores the picture's
                // index, so two textures with the same source share one entry.
                const int src = g.textures[static_cast<std::size_t>(t)].source;
                if (src < 0 || src >= static_cast<int>(g.images.size()))
                    return fail("texture " + std::to_string(t) + " has no picture");
                m.texture = src;
            }
            out.materials.push_back(m);
        }
        for (const tinygltf::Image& im : g.images) {
            Texture t;
            if (im.component == 4 && im.bits == 8 && im.width > 0 && im.height > 0 &&
                im.image.size() ==
                    static_cast<std::size_t>(im.width) * static_cast<std::size_t>(im.height) * 4) {
                t.width = im.width;
                t.height = im.height;
                t.rgba = im.image;
            }
            // A picture in an unexpected layout still gets an empty entry; leaving it out would
            // shift the index of each later one.
            out.textures.push_back(std::move(t));
        }
        return true;
    }
};

}  // namespace

// Returns a finished model, or null with the reason in error. The materials go in first, then the
// nodes' triangles, and the bounds come last because they need the baked positions.
std::shared_ptr<const Model> parseModel(const std::uint8_t* data, std::size_t size, std::string* error) {
    // The loader takes its length as unsigned int, so a bigger size would be cut short by the
    // cast.
    if (size > std::numeric_limits<unsigned int>::max()) {
        if (error) *error = "the file is too large";
        return nullptr;
    }
    tinygltf::TinyGLTF loader;
    loader.SetFsCallbacks({&anyFileExists, &samePath, &noFileRead, &noFileWrite, nullptr});
    loader.SetImageLoader(&decodeImage, nullptr);
    tinygltf::Model g;
    std::string err, warn;
    // The first four bytes decide between binary and JSON, not a file name. The size test keeps
    // memcmp inside short input.
    const bool binary = size >= 4 && std::memcmp(data, "glTF", 4) == 0;
    const bool ok = binary
                        ? loader.LoadBinaryFromMemory(&g, &err, &warn, data, static_cast<unsigned>(size), "")
                        : loader.LoadASCIIFromString(&g, &err, &warn, reinterpret_cast<const char*>(data),
                                                     static_cast<unsigned>(size), "");
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        // Folds the loader's multi-line text into one line.
        for (char& c : err)
            if (c == '\n') c = ';';
        if (error) *error = err.empty() ? "not a glTF 2.0 file" : err;
        return nullptr;
    }
    auto model = std::make_shared<Model>();
    Baker b{g, *model, error};
    if (!b.materials()) return nullptr;
    // glTF's frame is right-handed, the asset's front facing +Z with its right on -X; the engine's +X is
    // right when looking along +Z. Mirroring X keeps the front at +Z and right on the right (the
    // mirror also turns every triangle's winding back, as for any mirroring node).
    const Mat4 root = glm::scale(Mat4(1.f), Vec3(-1, 1, 1));
    std::set<int> path;
    if (!g.scenes.empty()) {
        // An unset or out-of-range default scene falls back to the first.
        const int s =
            g.defaultScene >= 0 && g.defaultScene < static_cast<int>(g.scenes.size()) ? g.defaultScene : 0;
        for (int n : g.scenes[static_cast<std::size_t>(s)].nodes)
            if (!b.node(n, root, 0, path)) return nullptr;
    } else {
        // No scene: every mesh as it stands.
        for (const tinygltf::Mesh& m : g.meshes)
            for (const tinygltf::Primitive& p : m.primitives)
                if (!b.primitive(p, root)) return nullptr;
    }
    // Has to come before the bounds, since front() needs at least one vertex. Having indices
    // implies having positions.
    if (model->indices.empty()) {
        if (error)
            *error = b.skipped ? "it holds no triangles (only points or lines)" : "it holds no triangles";
        return nullptr;
    }
    // Starting from a real vertex instead of zero keeps the origin out of the box of a model that
    // lies away from it.
    model->boundsMin = model->boundsMax = model->positions.front();
    for (const Vec3& p : model->positions) {
        model->boundsMin = glm::min(model->boundsMin, p);
        model->boundsMax = glm::max(model->boundsMax, p);
        // Measured from the model's origin, not the box's centre, so it holds under any rotation
        // about the origin: a vertex at (3, 0, 4) needs 5.
        model->radius = std::max(model->radius, glm::length(p));
    }
    return model;
}

}  // namespace engine::mesh
