/*
 * Builds boxes and cylinders as triangle lists, one list per material, and packs them with their
 * textures into the bytes of one binary glTF file. Prop::material has to come first, because it
 * creates the list that the shapes append to and returns the index they take. Each vertex adds one
 * position, one normal and one uv, and writeGlb relies on that when it uses the position count for
 * all three arrays. It gathers all array and image bytes in one blob, describes the slices in
 * JSON, and joins the two at the end.
 */
#include "glb_writer.h"

#include <stb_image_write.h>

#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

namespace modelgen {

// Pushes a material and an empty primitive as a pair, so one index serves both lists: the third
// call returns 2, and box(2, ...) then draws with that material.
int Prop::material(Material m) {
    materials.push_back(std::move(m));
    Primitive p;
    p.material = static_cast<int>(materials.size() - 1);
    primitives.push_back(std::move(p));
    return static_cast<int>(materials.size() - 1);
}

namespace {
// A quad around `c` spanned by half axes `u` and `v`, wound counter-clockwise seen from u x v.
void quad(Primitive& p, glm::vec3 c, glm::vec3 u, glm::vec3 v, glm::vec2 uvSize) {
    // Indices count from the start of the whole primitive, so the second quad in an empty one uses
    // vertices 4 to 7.
    const auto base = static_cast<std::uint32_t>(p.positions.size());
    // Neither half axis may be zero nor may they be parallel, or there is no normal to normalise.
    const glm::vec3 n = glm::normalize(glm::cross(u, v));
    const glm::vec3 corners[4] = {c - u - v, c + u - v, c + u + v, c - u + v};
    // Texture v runs downwards, so the +v edge of the quad gets 0, the top row of the image.
    const glm::vec2 uv[4] = {{0, uvSize.y}, {uvSize.x, uvSize.y}, {uvSize.x, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        p.positions.push_back(corners[i]);
        p.normals.push_back(n);
        p.uvs.push_back(uv[i]);
    }
    p.indices.insert(p.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}
}  // namespace

// hi must lie above lo on all three axes: the face directions are fixed below, so a swapped pair
// turns faces inside out and an equal pair leaves a zero half axis. The faces share no vertices,
// which keeps the edges sharp: 24 vertices and 12 triangles a box.
void Prop::box(int m, glm::vec3 lo, glm::vec3 hi, float uvPerMetre) {
    Primitive& p = primitives[static_cast<std::size_t>(m)];
    const glm::vec3 c = (lo + hi) * 0.5f, h = (hi - lo) * 0.5f;
    const glm::vec3 x(h.x, 0, 0), y(0, h.y, 0), z(0, 0, h.z);
    // The factor 2 turns half sizes into full ones. A face 2 m wide at 0.5 per metre has h = 1 and
    // s = 1, so the texture spans it once.
    const float s = 2.f * uvPerMetre;
    // The signs are picked so that u x v points out of the box (-z x y = +X here). The four
    // upright faces take +y as v, which keeps their textures upright.
    quad(p, c + x, -z, y, {h.z * s, h.y * s});  // +X
    quad(p, c - x, z, y, {h.z * s, h.y * s});   // -X
    quad(p, c + y, x, -z, {h.x * s, h.z * s});  // +Y
    quad(p, c - y, x, z, {h.x * s, h.z * s});   // -Y
    quad(p, c + z, x, y, {h.x * s, h.y * s});   // +Z
    quad(p, c - z, -x, y, {h.x * s, h.y * s});  // -Z
}

// Each side gets four wall vertices and a separate triangle of three for each cap, so 8 sides make
// 80 vertices and 32 triangles. It takes at least 3 sides to enclose a volume, and y0 must be the
// lower end, as its cap faces down.
void Prop::cylinder(int m, glm::vec2 xz, float r, float y0, float y1, int sides) {
    Primitive& p = primitives[static_cast<std::size_t>(m)];
    const float step = 6.2831853f / static_cast<float>(sides);
    // The remainder maps i == sides back to 0, so the last wall ends exactly where the first one
    // starts.
    auto at = [&](int i) {
        // Exact quarter points, so the bounds are the radius exactly.
        const int q = i % sides;
        const float a = step * static_cast<float>(q);
        float cx = std::cos(a), sz = std::sin(a);
        // True where the point falls on a whole quarter turn k: with 8 sides q = 0, 2, 4, 6 give k
        // = 0 to 3, with 6 sides only q = 0 and 3 do, giving k = 0 and 2.
        if (q * 4 % sides == 0) {
            const int k = q * 4 / sides;
            cx = k == 0 ? 1.f : k == 2 ? -1.f : 0.f;
            sz = k == 1 ? 1.f : k == 3 ? -1.f : 0.f;
        }
        return glm::vec2(cx, sz);
    };
    for (int i = 0; i < sides; ++i) {
        const glm::vec2 a = at(i), b = at(i + 1);
        const auto base = static_cast<std::uint32_t>(p.positions.size());
        const glm::vec3 pts[4] = {{xz.x + a.x * r, y0, xz.y + a.y * r},
                                  {xz.x + b.x * r, y0, xz.y + b.y * r},
                                  {xz.x + b.x * r, y1, xz.y + b.y * r},
                                  {xz.x + a.x * r, y1, xz.y + a.y * r}};
        // Normals point straight out from the axis at each edge, so neighbouring walls agree on
        // them and the shading looks round.
        const glm::vec3 na(a.x, 0, a.y), nb(b.x, 0, b.y);
        const glm::vec3 ns[4] = {na, nb, nb, na};
        for (int k = 0; k < 4; ++k) {
            p.positions.push_back(pts[k]);
            p.normals.push_back(ns[k]);
            p.uvs.push_back({float(i) / float(sides), k < 2 ? 1.f : 0.f});
        }
        // Seen from outside, going round from a to b (angle grows towards +Z) is clockwise about +Y...
        p.indices.insert(p.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
        // ...and the caps fan from the axis.
        for (int cap = 0; cap < 2; ++cap) {
            const float y = cap ? y1 : y0;
            const glm::vec3 n(0, cap ? 1.f : -1.f, 0);
            // The caps can't reuse wall vertices, whose normals are horizontal.
            const auto c0 = static_cast<std::uint32_t>(p.positions.size());
            for (const glm::vec3 q : {glm::vec3(xz.x, y, xz.y), glm::vec3(xz.x + a.x * r, y, xz.y + a.y * r),
                                      glm::vec3(xz.x + b.x * r, y, xz.y + b.y * r)}) {
                p.positions.push_back(q);
                p.normals.push_back(n);
                p.uvs.push_back({0.5f, 0.5f});
            }
            // With a on +X and b on +Z, centre-a-b faces down, which suits the lower cap; the
            // upper one swaps the last two.
            if (cap)
                p.indices.insert(p.indices.end(), {c0, c0 + 2, c0 + 1});
            else
                p.indices.insert(p.indices.end(), {c0, c0 + 1, c0 + 2});
        }
    }
}

std::size_t Prop::triangleCount() const {
    std::size_t n = 0;
    for (const Primitive& p : primitives) n += p.indices.size() / 3;
    return n;
}

namespace {

// Brings the size up to a multiple of 4, for example 13 to 16, and adds nothing if it is one
// already. The filler depends on the content: JSON takes spaces, binary data zeros.
void pad(std::vector<std::uint8_t>& b, std::uint8_t with) {
    while (b.size() % 4) b.push_back(with);
}

// Low byte first, as the GLB container needs on whatever machine this runs: 258 becomes 2, 1, 0,
// 0.
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Callback for stb's PNG writer; ctx is the vector handed to it. It appends, so output arriving in
// pieces would still join up in order.
void appendPng(void* ctx, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(ctx);
    const auto* p = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

}  // namespace

std::vector<std::uint8_t> writeGlb(const Prop& prop) {
    using nlohmann::json;
    std::vector<std::uint8_t> bin;
    json views = json::array(), accessors = json::array(), prims = json::array();
    // One buffer view per array; `target` 34962 vertex data, 34963 indices, 0 none.
    auto view = [&](const void* data, std::size_t bytes, int target) {
        // Padding comes before the offset is taken, since 4-byte components must start on a
        // multiple of 4. After a view ending at byte 70 the next starts at 72, and the filler
        // belongs to neither.
        pad(bin, 0);
        json v = {{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", bytes}};
        if (target) v["target"] = target;
        const auto* p = static_cast<const std::uint8_t*>(data);
        bin.insert(bin.end(), p, p + bytes);
        views.push_back(v);
        return static_cast<int>(views.size() - 1);
    };
    auto accessor = [&](json a) {
        accessors.push_back(std::move(a));
        return static_cast<int>(accessors.size() - 1);
    };
    for (const Primitive& p : prop.primitives) {
        // A material no shape has used leaves an empty primitive; skipping it also keeps front()
        // below off an empty vector.
        if (p.indices.empty()) continue;
        glm::vec3 lo = p.positions.front(), hi = lo;
        // glTF requires these bounds on the position accessor.
        for (const glm::vec3& v : p.positions) lo = glm::min(lo, v), hi = glm::max(hi, v);
        const std::size_t n = p.positions.size();
        // Three packed 4-byte floats (5126) make 12 bytes a vertex, so a single box takes 288
        // bytes here.
        const int pos = accessor({{"bufferView", view(p.positions.data(), n * 12, 34962)},
                                  {"componentType", 5126},
                                  {"count", n},
                                  {"type", "VEC3"},
                                  {"min", {lo.x, lo.y, lo.z}},
                                  {"max", {hi.x, hi.y, hi.z}}});
        const int nrm = accessor({{"bufferView", view(p.normals.data(), n * 12, 34962)},
                                  {"componentType", 5126},
                                  {"count", n},
                                  {"type", "VEC3"}});
        const int uv = accessor({{"bufferView", view(p.uvs.data(), n * 8, 34962)},
                                 {"componentType", 5126},
                                 {"count", n},
                                 {"type", "VEC2"}});
        // 5125 is unsigned 32-bit, the width of the stored indices; a box has 36 of them in 144
        // bytes.
        const int idx = accessor({{"bufferView", view(p.indices.data(), p.indices.size() * 4, 34963)},
                                  {"componentType", 5125},
                                  {"count", p.indices.size()},
                                  {"type", "SCALAR"}});
        // Mode 4 is a plain triangle list. The material index holds even after skipped primitives,
        // because the loop below writes every material in order.
        prims.push_back({{"attributes", {{"POSITION", pos}, {"NORMAL", nrm}, {"TEXCOORD_0", uv}}},
                         {"indices", idx},
                         {"material", p.material},
                         {"mode", 4}});
    }
    json materials = json::array(), textures = json::array(), images = json::array();
    for (const Material& m : prop.materials) {
        json pbr = {{"baseColorFactor", {m.baseColor.r, m.baseColor.g, m.baseColor.b, m.baseColor.a}},
                    {"metallicFactor", 0.0},
                    {"roughnessFactor", 0.9}};
        if (!m.textureRgba.empty()) {
            std::vector<std::uint8_t> png;
            // Rows are packed without gaps at 4 bytes a pixel, so textureRgba must hold width *
            // height * 4 bytes.
            stbi_write_png_to_func(&appendPng, &png, m.textureWidth, m.textureHeight, 4, m.textureRgba.data(),
                                   m.textureWidth * 4);
            // view copies the bytes into bin, so png may go at the end of this block.
            images.push_back({{"bufferView", view(png.data(), png.size(), 0)}, {"mimeType", "image/png"}});
            textures.push_back({{"sampler", 0}, {"source", images.size() - 1}});
            pbr["baseColorTexture"] = {{"index", textures.size() - 1}};
        }
        materials.push_back({{"name", m.name}, {"pbrMetallicRoughness", pbr}});
    }
    // Has to happen before the document records bin.size(), so that the buffer length and the
    // binary chunk length agree.
    pad(bin, 0);
    json doc = {{"asset", {{"version", "2.0"}, {"generator", "Ward Five wf-modelgen"}}},
                {"scene", 0},
                {"scenes", {{{"nodes", {0}}}}},
                {"nodes", {{{"name", prop.name}, {"mesh", 0}}}},
                {"meshes", {{{"name", prop.name}, {"primitives", prims}}}},
                {"materials", materials},
                {"accessors", accessors},
                {"bufferViews", views},
                {"buffers", {{{"byteLength", bin.size()}}}}};
    // glTF does not allow empty top-level arrays, so a prop without textures leaves these three
    // out.
    if (!images.empty()) {
        doc["images"] = images;
        doc["textures"] = textures;
        // Linear filtering with mipmaps, repeating.
        doc["samplers"] = {{{"magFilter", 9729}, {"minFilter", 9987}, {"wrapS", 10497}, {"wrapT", 10497}}};
    }
    const std::string text = doc.dump();
    std::vector<std::uint8_t> js(text.begin(), text.end());
    pad(js, ' ');

    std::vector<std::uint8_t> out;
    out.insert(out.end(), {'g', 'l', 'T', 'F'});
    put32(out, 2);
    // The total counts the 12-byte file header and an 8-byte head, length then type, before each
    // chunk. Both sizes are taken after padding: 600 bytes of JSON and 912 of data give 1540.
    put32(out, static_cast<std::uint32_t>(12 + 8 + js.size() + 8 + bin.size()));
    put32(out, static_cast<std::uint32_t>(js.size()));
    out.insert(out.end(), {'J', 'S', 'O', 'N'});
    out.insert(out.end(), js.begin(), js.end());
    put32(out, static_cast<std::uint32_t>(bin.size()));
    out.insert(out.end(), {'B', 'I', 'N', 0});
    out.insert(out.end(), bin.begin(), bin.end());
    return out;
}

}  // namespace modelgen
