/*
 * Draws a frame with OpenGL in two stages: the 3D view of a scene, then a batch of 2D quads over
 * it. init compiles the shaders and builds the fixed buffers; it has to succeed first, because the
 * drawing code uses them unchecked. drawScene renders straight to the default framebuffer, or
 * through offscreen targets when motion blur or a vignette is on. begin2D then sets the state and
 * screen size the quads rely on, rect, image, disc and text append to one vertex batch, and end2D
 * sends the remainder and applies the gamma. The GL names live in one Impl and are deleted with
 * the renderer, so the context must be current at that point too.
 */
#include "gl_renderer.h"

#include <epoxy/gl.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/mesh/model.h"
#include "meshes.h"

namespace engine::render::detail {
namespace {

// Must equal the size of the uLight arrays in kMeshFs: drawScene uploads this many entries
// whatever the number of lights.
constexpr int kMaxLights = 8;
// Above this the accumulated image would barely follow the view any more.
constexpr float kMaxBlur = 0.92f;

// The shader texts carry no #version line because link puts the header for desktop GL or GLES in
// front. The attribute locations here must match the pointers set in init and gpuModel. vDist is
// the distance from the eye, which the fragment shader turns into fog.
const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uView;
uniform mat4 uProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out float vDist;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    vUv = aUv;
    vec4 v = uView * w;
    vDist = length(v.xyz);
    gl_Position = uProj * v;
}
)";

// Light fades as (1 - dist² / range²)², so it reaches exactly zero at the range: with range 10 and
// distance 5 it is 0.75² = 0.5625. A spot blends in from its cone's edge to a quarter of the way
// towards the axis, in cosines: a half angle of 30 degrees runs from 0.866 to about 0.9. The
// normal is turned for back faces, which depends on the winding drawScene sets. Emissive is added
// after the lighting but before the fog, so fog hides glowing things too.
const char* kMeshFs = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in float vDist;
uniform vec4 uColor;
uniform sampler2D uBaseTex;  // a model's base-colour texture; white for the rest
uniform vec3 uEmissive;
uniform vec3 uAmbient;
uniform int uLightCount;
uniform vec4 uLightPos[8];    // xyz position, w type (0 directional, 1 point, 2 spot)
uniform vec4 uLightDir[8];    // xyz direction, w range
uniform vec4 uLightColor[8];  // rgb colour x intensity, w cosine of the spot's half angle
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 lit = uAmbient;
    for (int i = 0; i < uLightCount; ++i) {
        float type = uLightPos[i].w;
        vec3 l;
        float att = 1.0;
        if (type < 0.5) {
            l = -uLightDir[i].xyz;
        } else {
            vec3 d = uLightPos[i].xyz - vWorld;
            float dist = length(d);
            l = d / max(dist, 1e-4);
            float k = clamp(1.0 - (dist * dist) / (uLightDir[i].w * uLightDir[i].w), 0.0, 1.0);
            att = k * k;
            if (type > 1.5) {
                float c = dot(-l, uLightDir[i].xyz);
                float outer = uLightColor[i].w;
                att *= smoothstep(outer, mix(outer, 1.0, 0.25), c);
            }
        }
        lit += uLightColor[i].rgb * (max(dot(n, l), 0.0) * att);
    }
    vec4 base = uColor * texture(uBaseTex, vUv);
    vec3 c = base.rgb * lit + uEmissive;
    float f = exp(-uFogDensity * vDist);
    fragColor = vec4(mix(uFogColor, c, f), base.a);
}
)";

// Positions arrive in world space, since drawScene builds the quads on the CPU; hence no model
// matrix.
const char* kParticleVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uView;
uniform mat4 uProj;
out vec2 vUv;
out vec4 vColor;
out float vDist;
void main() {
    vec4 v = uView * vec4(aPos, 1.0);
    vDist = length(v.xyz);
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProj * v;
}
)";

// The quad becomes a soft round spot: r is 0 in the middle and 1 where the circle touches the
// sides, and the corners beyond it clamp to alpha 0.
const char* kParticleFs = R"(
in vec2 vUv;
in vec4 vColor;
in float vDist;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform float uAdditive;
out vec4 fragColor;
void main() {
    float r = length(vUv * 2.0 - 1.0);
    float a = vColor.a * clamp(1.0 - r, 0.0, 1.0);
    float f = exp(-uFogDensity * vDist);
    // Additive particles fade out in fog; blended ones take the fog colour.
    vec3 c = mix(mix(uFogColor, vColor.rgb, f), vColor.rgb * f, uAdditive);
    fragColor = vec4(c, a);
}
)";

// One triangle that covers the screen, made from the vertex number alone. Numbers 0, 1 and 2 give
// p = (0,0), (2,0), (0,2), so the corners land at (-1,-1), (3,-1), (-1,3) in clip space, and vUv
// runs from 0 to 1 over the visible part.
const char* kFullscreenVs = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// An amount of 0 gives the current image alone, which is how drawScene starts a fresh history. At
// 0.5 a frame's share halves with each later frame: 0.5, 0.25, 0.125.
const char* kBlurFs = R"(
in vec2 vUv;
uniform sampler2D uCurrent;
uniform sampler2D uPrevious;
uniform float uAmount;
out vec4 fragColor;
void main() {
    fragColor = vec4(mix(texture(uCurrent, vUv).rgb, texture(uPrevious, vUv).rgb, uAmount), 1.0);
}
)";

// With uVignette at 0 the factor is 1 and this is a plain copy. At full strength the middle of a
// side (r2 = 0.5) keeps about 0.58 of its brightness, and the corners compute to -0.2, which the
// clamp turns to black.
const char* kFinalFs = R"(
in vec2 vUv;
uniform sampler2D uSource;
uniform float uVignette;
out vec4 fragColor;
void main() {
    vec3 c = texture(uSource, vUv).rgb;
    vec2 d = (vUv - 0.5) * 2.0;
    float r2 = dot(d, d) * 0.5;  // 0 in the middle, 1 in the corners
    float v = clamp(1.0 - uVignette * 1.2 * pow(r2, 1.5), 0.0, 1.0);
    fragColor = vec4(c * v, 1.0);
}
)";

// The player's brightness: a gamma over the finished frame (1 leaves it unchanged).
const char* kGammaFs = R"(
in vec2 vUv;
uniform sampler2D uSource;
uniform float uGamma;
out vec4 fragColor;
void main() {
    vec3 c = texture(uSource, vUv).rgb;
    fragColor = vec4(pow(c, vec3(1.0 / uGamma)), 1.0);
}
)";

// Maps pixels with the origin at the top left and y downwards to clip space: on an 800 by 600
// screen (0,0) becomes (-1,1) and (800,600) becomes (1,-1).
const char* k2dVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// One shader serves plain rectangles, pictures and discs: with a white texture bound the product
// is just the vertex colour.
const char* k2dFs = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    fragColor = texture(uTex, vUv) * vColor;
}
)";

// A linked shader program; id stays 0 until link creates it.
struct Program {
    GLuint id = 0;
    // Gives -1 for a uniform that the program lacks or the compiler dropped, and GL ignores a set
    // on location -1. The lookup goes by name each time, so code that sets a uniform per object
    // should keep the result.
    GLint loc(const char* name) const { return glGetUniformLocation(id, name); }
};

// Buffers of one indexed mesh. The vertex array remembers the index buffer and the attribute
// layout, so binding vao is enough to draw; count is the number of indices, not of triangles.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
};

// A model's buffers and textures on the GPU, kept while some renderer still holds the model.
struct GpuModel {
    // Weak, so that the cache does not keep the model alive; its expiry is what dropUnusedModels
    // looks for.
    std::weak_ptr<const mesh::Model> source;
    GpuMesh mesh;
    std::vector<GLuint> textures;  // per model texture; 0 for one that could not be used
    // Has to be called by hand, with the context current: the struct has no destructor, so erasing
    // an entry without it would leak the GL objects.
    void release() {
        glDeleteVertexArrays(1, &mesh.vao);
        glDeleteBuffers(1, &mesh.vbo);
        glDeleteBuffers(1, &mesh.ibo);
        for (GLuint t : textures)
            if (t) glDeleteTextures(1, &t);
        mesh = {};
        textures.clear();
    }
};

// A colour texture with an optional depth buffer.
struct Target {
    GLuint fbo = 0, tex = 0, depth = 0;
    // drawScene compares these with the wanted size to decide on a rebuild; they are 0 before the
    // first make, so the first frame with effects builds the targets.
    int w = 0, h = 0;
    void release() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (tex) glDeleteTextures(1, &tex);
        if (depth) glDeleteRenderbuffers(1, &depth);
        fbo = tex = depth = 0;
        w = h = 0;
    }
    // Replaces whatever the target held, and leaves the default framebuffer bound. Returns whether
    // GL accepts the combination of attachments. The new colour texture has undefined contents
    // until something is drawn into it.
    bool make(int width, int height, bool withDepth) {
        release();
        w = width;
        h = height;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // Targets are drawn back at their own size, one texel a pixel, so no smoothing is needed.
        // GL's default minifying filter expects mipmaps, and without this line the texture would
        // be incomplete and could not be sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
        if (withDepth) {
            glGenRenderbuffers(1, &depth);
            glBindRenderbuffer(GL_RENDERBUFFER, depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        }
        const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return ok;
    }
};

// Returns a shader the caller must delete, or 0 with the compiler's log in `error`; a failed
// shader is deleted here.
GLuint compile(GLenum type, const std::string& src, std::string* error) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Longer logs are cut to 2047 characters; the zero fill keeps the text terminated even if
        // GL writes nothing.
        char buf[2048] = {};
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        if (error) *error = std::string("shader compile failed: ") + buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Radius of a sphere around the primitive's local origin that holds all of it.
float boundingRadius(Primitive p) {
    // These are in local units; drawScene multiplies them by the object's scale. Each is rounded
    // up, so that an object at the edge of the view is drawn rather than dropped. Too small a
    // value would make objects vanish while still partly in sight.
    switch (p) {
        case Primitive::Box:
            // Half the diagonal of a cube with side 1: sqrt(3) / 2 = 0.86603.
            return 0.8661f;
        case Primitive::Sphere:
            return 0.5f;
        case Primitive::Capsule:
        case Primitive::Cylinder:
            // sqrt(0.5² + 1²) = 1.11803, the distance to the rim of a cylinder of radius 0.5 and
            // height 2.
            return 1.1181f;
        case Primitive::Plane:
            // Half the diagonal of a 10 by 10 square: 5 * sqrt(2) = 7.07107.
            return 7.0711f;
        case Primitive::Quad:
            return 0.7072f;
    }
    return 1.f;
}

}  // namespace

// The renderer's GL names and working buffers. Names start at 0, which GL's delete calls ignore,
// so the destructor also copes with an init that stopped halfway.
struct GlRenderer::Impl {
    std::string header;
    Program mesh, particle, blur, final_, flat, gamma;
    // Indexed by the numeric value of Primitive; init fills it in that order.
    std::array<GpuMesh, 6> meshes;
    // Has no attributes. The core profile refuses to draw without a vertex array bound, even when
    // the shader makes its vertices from gl_VertexID.
    GLuint emptyVao = 0;
    GLuint partVao = 0, partVbo = 0;
    GLuint vao2d = 0, vbo2d = 0;
    GLuint white = 0, discTex = 0;
    // The accumulated images take turns, because a texture must not be read while it is being
    // drawn into.
    Target scene, accum[2];
    // Which of the two accum targets holds the latest accumulated image.
    int accumIndex = 0;
    // False when that image must not be mixed in: just made, from another camera, or left over
    // from before the effects were off.
    bool historyValid = false;
    // Only compared as an address, never followed, so it may outlive the camera.
    const Camera* lastCamera = nullptr;
    TextRenderer text;
    // Set at the first attempt, so a failing text setup is tried and logged once rather than every
    // frame.
    bool textTried = false;
    // 2D batch
    std::vector<float> verts2d;
    // The texture that all vertices waiting in verts2d belong to.
    GLuint batchTex = 0;
    int screenW = 0, screenH = 0;
    GLuint frameCopy = 0;  // the finished frame, copied for the gamma pass
    // Size of frameCopy's storage; 0 until the gamma pass first runs.
    int copyW = 0, copyH = 0;
    // Kept between frames so that its memory is reused.
    std::vector<float> partVerts;
    std::string imageDir;
    std::map<std::string, GLuint> sprites;  // 0: the picture could not be read
    // Keyed by address, which a new model could get after an old one is freed; drawScene therefore
    // calls dropUnusedModels before it looks anything up.
    std::map<const mesh::Model*, GpuModel> models;

    // The model's GPU copy, made on first use: position, normal and texture coordinates interleaved.
    const GpuModel& gpuModel(const std::shared_ptr<const mesh::Model>& src) {
        auto it = models.find(src.get());
        if (it != models.end()) return it->second;
        const mesh::Model& md = *src;
        GpuModel g;
        g.source = src;
        std::vector<float> v;
        // Eight floats a vertex: three for position, three for normal, two for texture
        // coordinates.
        v.reserve(md.positions.size() * 8);
        for (std::size_t i = 0; i < md.positions.size(); ++i) {
            // Normals and texture coordinates are indexed by the position's number, so both lists
            // must be at least as long as the positions.
            const Vec3 &p = md.positions[i], &n = md.normals[i];
            const Vec2 uv = md.uvs[i];
            v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
        }
        glGenVertexArrays(1, &g.mesh.vao);
        glBindVertexArray(g.mesh.vao);
        glGenBuffers(1, &g.mesh.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.mesh.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &g.mesh.ibo);
        // The index buffer binding is stored in the bound vertex array, so this has to come after
        // glBindVertexArray, and the vertex array must be unbound before another index buffer is
        // bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.mesh.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(md.indices.size() * sizeof(std::uint32_t)), md.indices.data(),
                     GL_STATIC_DRAW);
        const GLsizei stride = 8 * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(6 * sizeof(float)));
        glBindVertexArray(0);
        g.mesh.count = static_cast<GLsizei>(md.indices.size());
        // Unusable textures still get an entry (0), so that a material's texture number stays a
        // valid index into this list.
        for (const mesh::Texture& t : md.textures) {
            GLuint tex = 0;
            if (!t.rgba.empty()) {
                // texture leaves its result bound, so the calls below change this one and replace
                // the clamping and plain filter it set.
                tex = texture(t.width, t.height, t.rgba);
                // glTF's default sampler: repeat, mipmapped.
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
                glGenerateMipmap(GL_TEXTURE_2D);
            }
            g.textures.push_back(tex);
        }
        // std::map does not move its nodes, so the reference returned, and the pointers drawScene
        // keeps in its items, stay valid while further models are added.
        return models.emplace(src.get(), std::move(g)).first->second;
    }
    // Drops the GPU copies of models no renderer holds any more.
    void dropUnusedModels() {
        // erase returns the next entry, so the iterator is advanced by hand only when nothing was
        // erased.
        for (auto it = models.begin(); it != models.end();)
            if (it->second.source.expired()) {
                it->second.release();
                it = models.erase(it);
            } else {
                ++it;
            }
    }

    // Looks the picture up by name and reads it from disk on the first request. A failure is
    // cached as 0 as well, so a missing file is read and logged once, not in every frame.
    GLuint sprite(const std::string& name) {
        auto it = sprites.find(name);
        if (it != sprites.end()) return it->second;
        const std::string path = imageDir + "/" + name + ".png";
        int w = 0, h = 0, n = 0;
        GLuint tex = 0;
        const auto file = assets::read(path);
        // The final 4 asks for RGBA whatever the file holds, so the size below is w * h * 4 even
        // when n reports fewer channels.
        stbi_uc* px = file ? stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file->data()),
                                                   static_cast<int>(file->size()), &w, &h, &n, 4)
                           : nullptr;
        if (px) {
            tex = texture(w, h, std::vector<std::uint8_t>(px, px + static_cast<std::size_t>(w) * h * 4));
            stbi_image_free(px);
        } else {
            log::error("UI image '" + name + "': cannot read '" + path + "'; drawing its colour only");
        }
        return sprites[name] = tex;
    }

    // Builds a program from two shader texts. On failure `error` holds the message; if only the
    // link step failed, p.id stays set and the destructor deletes the program.
    bool link(Program& p, const char* vs, const char* fs, std::string* error) {
        GLuint v = compile(GL_VERTEX_SHADER, header + vs, error);
        if (!v) return false;
        GLuint f = compile(GL_FRAGMENT_SHADER, header + fs, error);
        if (!f) {
            glDeleteShader(v);
            return false;
        }
        p.id = glCreateProgram();
        glAttachShader(p.id, v);
        glAttachShader(p.id, f);
        glLinkProgram(p.id);
        // An attached shader is only marked for deletion and lives on until its program is
        // deleted.
        glDeleteShader(v);
        glDeleteShader(f);
        GLint ok = 0;
        glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
        if (!ok) {
            char buf[2048] = {};
            glGetProgramInfoLog(p.id, sizeof buf, nullptr, buf);
            if (error) *error = std::string("shader link failed: ") + buf;
            return false;
        }
        return true;
    }

    // Makes a smoothed, clamped RGBA texture from w * h * 4 bytes. It stays bound on the active
    // unit, which gpuModel relies on; the caller owns it.
    static GLuint texture(int w, int h, const std::vector<std::uint8_t>& rgba) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return t;
    }

    // Sends the waiting quads as one draw call. It expects the program, blending and vertex array
    // that begin2D set.
    void flush2d(FrameStats& st) {
        if (verts2d.empty()) return;
        // Bound here rather than when the texture is chosen, because loading a picture in between
        // binds a different one.
        glBindTexture(GL_TEXTURE_2D, batchTex);
        glBindBuffer(GL_ARRAY_BUFFER, vbo2d);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts2d.size() * sizeof(float)), verts2d.data(),
                     GL_STREAM_DRAW);
        // Eight floats a vertex and 24 a triangle: one quad is 48 floats, so 6 vertices and 2
        // triangles.
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts2d.size() / 8));
        ++st.drawCalls;
        st.triangles += static_cast<long>(verts2d.size() / 24);
        verts2d.clear();
    }

    // Appends a quad as two triangles. A change of texture sends the batch first, which keeps the
    // painting order: quads with textures A, A, B, A cost three draw calls.
    void quad2d(FrameStats& st, GLuint tex, float x, float y, float w, float h, Color c) {
        if (tex != batchTex) {
            flush2d(st);
            batchTex = tex;
        }
        // v is 0 at the top of the rectangle, and the first row uploaded lies at v = 0, so
        // pictures stored top row first stand upright.
        const float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
        const float q[6][4] = {{x, y, u0, v0}, {x + w, y, u1, v0},     {x + w, y + h, u1, v1},
                               {x, y, u0, v0}, {x + w, y + h, u1, v1}, {x, y + h, u0, v1}};
        for (auto& p : q) verts2d.insert(verts2d.end(), {p[0], p[1], p[2], p[3], c.r, c.g, c.b, c.a});
    }
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}

GlRenderer::~GlRenderer() {
    Impl& m = *impl_;
    for (Program* p : {&m.mesh, &m.particle, &m.blur, &m.final_, &m.flat, &m.gamma})
        if (p->id) glDeleteProgram(p->id);
    for (GpuMesh& g : m.meshes) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
    }
    GLuint vaos[] = {m.emptyVao, m.partVao, m.vao2d};
    glDeleteVertexArrays(3, vaos);
    GLuint bufs[] = {m.partVbo, m.vbo2d};
    glDeleteBuffers(2, bufs);
    GLuint texs[] = {m.white, m.discTex, m.frameCopy};
    glDeleteTextures(3, texs);
    for (auto& [name, tex] : m.sprites)
        if (tex) glDeleteTextures(1, &tex);
    for (auto& [key, g] : m.models) g.release();
    m.scene.release();
    m.accum[0].release();
    m.accum[1].release();
}

// Needs a current context with GL already loaded. `gles` picks the shader header; the rest of the
// setup is the same for both.
bool GlRenderer::init(bool gles, std::string* error) {
    Impl& m = *impl_;
    m.header =
        gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
    // The chain stops at the first failure, so `error` keeps that program's message.
    if (!m.link(m.mesh, kMeshVs, kMeshFs, error) || !m.link(m.particle, kParticleVs, kParticleFs, error) ||
        !m.link(m.blur, kFullscreenVs, kBlurFs, error) || !m.link(m.final_, kFullscreenVs, kFinalFs, error) ||
        !m.link(m.flat, k2dVs, k2dFs, error) || !m.link(m.gamma, kFullscreenVs, kGammaFs, error))
        return false;
    for (int i = 0; i < 6; ++i) {
        const MeshData d = buildPrimitive(static_cast<Primitive>(i));
        GpuMesh& g = m.meshes[static_cast<std::size_t>(i)];
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertices.size() * sizeof(float)),
                     d.vertices.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &g.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(d.indices.size() * sizeof(std::uint32_t)), d.indices.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        // Primitives have only position and normal, six floats a vertex. Attribute 2 stays off, so
        // the shader reads one constant texture coordinate, which does no harm as they draw with
        // the white texture.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                              reinterpret_cast<const void*>(3 * sizeof(float)));
        g.count = static_cast<GLsizei>(d.indices.size());
    }
    glGenVertexArrays(1, &m.emptyVao);
    // Sets up a vertex array for data rewritten every frame: position, then texture coordinates,
    // then colour. That is posComponents + 6 floats a vertex, 9 for particles and 8 for 2D, and
    // the vertex code in drawScene and quad2d must write the same order. The attributes remember
    // the buffer, so later uploads to it need no new setup.
    auto dynamicVao = [](GLuint& vao, GLuint& vbo, int posComponents) {
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        const GLsizei stride = static_cast<GLsizei>((posComponents + 6) * sizeof(float));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, posComponents, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(posComponents * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>((posComponents + 2) * sizeof(float)));
    };
    dynamicVao(m.partVao, m.partVbo, 3);
    dynamicVao(m.vao2d, m.vbo2d, 2);
    glBindVertexArray(0);
    // A single white texel, the neutral factor for shaders that multiply by a texture.
    m.white = Impl::texture(1, 1, {255, 255, 255, 255});
    // A soft-edged disc for the touch controls.
    constexpr int n = 64;
    std::vector<std::uint8_t> disc(n * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Centre of the texel on a scale from -1 to 1: x = 0 gives 0.5 / 64 * 2 - 1 = -0.984.
            const float dx = (float(x) + 0.5f) / n * 2 - 1, dy = (float(y) + 0.5f) / n * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            // The radius spans 32 texels, so (1 - r) * 32 is the distance to the rim in texels.
            // Alpha climbs from 0 to 1 over the outermost one: a texel centre half a texel inside
            // gets about 0.5.
            const float a = std::clamp((1.f - r) * n * 0.5f, 0.f, 1.f);
            std::uint8_t* p = &disc[static_cast<std::size_t>((y * n + x) * 4)];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>(a * 255.f);
        }
    m.discTex = Impl::texture(n, n, disc);
    // A sampler's unit is stored in its program, so setting it once here is enough. Only the blur
    // reads a second unit, for the previous image.
    glUseProgram(m.blur.id);
    glUniform1i(m.blur.loc("uCurrent"), 0);
    glUniform1i(m.blur.loc("uPrevious"), 1);
    glUseProgram(m.final_.id);
    glUniform1i(m.final_.loc("uSource"), 0);
    glUseProgram(m.flat.id);
    glUniform1i(m.flat.loc("uTex"), 0);
    glUseProgram(m.mesh.id);
    glUniform1i(m.mesh.loc("uBaseTex"), 0);
    glUseProgram(0);
    // GL keeps an error until it is asked for, so this covers all calls above, and also one left
    // behind by earlier code in the same context.
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        if (error) *error = "GL error " + std::to_string(e) + " while setting up the renderer";
        return false;
    }
    return true;
}

// Call it before drawScene and the 2D calls: both add to the counters that are zeroed here.
void GlRenderer::beginFrame() {
    stats_ = FrameStats{};
    impl_->text.endFrame();
}

// Without a scene or a camera it only clears the screen. It leaves depth test, culling and
// blending off and no vertex array bound.
void GlRenderer::drawScene(const Scene* scene, int width, int height) {
    Impl& m = *impl_;
    const ViewState v = scene ? viewState(*scene) : ViewState{};
    const float blur = std::clamp(v.blur, 0.f, kMaxBlur);
    const float vignette = std::clamp(v.vignette, 0.f, 1.f);
    // The detour through offscreen targets is taken only when an effect would be visible;
    // otherwise the scene goes straight to the default framebuffer.
    const bool post = postEffects_ && v.camera && (blur > 1e-3f || vignette > 1e-3f);
    stats_.postEffects = post;

    const SceneSettings defaults;
    const SceneSettings& st = scene ? scene->settings() : defaults;
    // With fog on, the background takes the fog's colour, so that far objects fade into it instead
    // of standing out as silhouettes.
    const Color clear = st.fog ? st.fogColor : (v.camera ? v.camera->backgroundColor : Color{0, 0, 0, 1});

    // The targets are built on first use and again when the size changes. Their new contents are
    // undefined, so the history has to be dropped with them.
    if (post && (m.scene.w != width || m.scene.h != height)) {
        m.scene.make(width, height, true);
        m.accum[0].make(width, height, false);
        m.accum[1].make(width, height, false);
        m.historyValid = false;
    }
    // A cut to another camera starts the blur afresh, so the old view does not ghost into the new one.
    if (v.camera != m.lastCamera || blur <= 1e-3f || !post) m.historyValid = false;
    m.lastCamera = v.camera;

    glBindFramebuffer(GL_FRAMEBUFFER, post ? m.scene.fbo : 0);
    glViewport(0, 0, width, height);
    // glClear obeys the depth mask: were it still off, the old depths would survive the clear.
    glDepthMask(GL_TRUE);
    glClearColor(clear.r, clear.g, clear.b, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // With no camera `post` is false, so the clear above went to the default framebuffer and
    // nothing needs copying.
    if (!v.camera || !scene) return;

    const Mat4 view = v.camera->view();
    // A height of 0 would divide by zero.
    const Mat4 proj = v.camera->projection(float(width) / float(std::max(height, 1)));
    const Vec3 camPos = v.camera->transform().position();

    // Lights of the scene (the nearest first when there are more than the shader takes).
    struct L {
        const Light* l;
        float d;
    };
    std::vector<L> lights;
    // Directional lights have no meaningful distance; -1 sorts them ahead of the others, so they
    // are the last to be dropped when there are more than eight.
    for (Light* l : scene->findComponents<Light>())
        if (l->enabled())
            lights.push_back({l, l->type == LightType::Directional
                                     ? -1.f
                                     : glm::length(l->transform().position() - camPos)});
    // Stable, so that lights at equal distance keep the scene's order and the choice does not
    // change from frame to frame.
    std::stable_sort(lights.begin(), lights.end(), [](const L& a, const L& b) { return a.d < b.d; });
    if (lights.size() > kMaxLights) lights.resize(kMaxLights);
    // Filled with zeros because the whole arrays are uploaded, not just the entries in use.
    float pos[kMaxLights * 4] = {}, dir[kMaxLights * 4] = {}, col[kMaxLights * 4] = {};
    for (std::size_t i = 0; i < lights.size(); ++i) {
        const Light& l = *lights[i].l;
        const Vec3 p = l.transform().position(), f = glm::normalize(l.transform().forward());
        pos[i * 4] = p.x, pos[i * 4 + 1] = p.y, pos[i * 4 + 2] = p.z;
        // The shader compares this number, so the values of LightType must stay 0 directional, 1
        // point, 2 spot.
        pos[i * 4 + 3] = static_cast<float>(l.type);
        // The shader divides by the square of the range, so it is kept above zero.
        dir[i * 4] = f.x, dir[i * 4 + 1] = f.y, dir[i * 4 + 2] = f.z,
                dir[i * 4 + 3] = std::max(l.range, 1e-3f);
        col[i * 4] = l.color.r * l.intensity, col[i * 4 + 1] = l.color.g * l.intensity;
        col[i * 4 + 2] = l.color.b * l.intensity;
        // spotAngle is the full cone: 60 degrees gives cos(30°) = 0.866. The clamp keeps the half
        // angle below 90 degrees.
        col[i * 4 + 3] = std::cos(glm::radians(std::clamp(l.spotAngle, 1.f, 179.f) * 0.5f));
    }
    // A density of 0 makes the shader's exp(0) = 1, which is no fog, so no separate program is
    // needed.
    const float fogDensity = st.fog ? std::max(st.fogDensity, 0.f) : 0.f;

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Meshes wind counter-clockwise in world space; the view's Z flip mirrors them on screen.
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glUseProgram(m.mesh.id);
    glUniformMatrix4fv(m.mesh.loc("uView"), 1, GL_FALSE, &view[0][0]);
    glUniformMatrix4fv(m.mesh.loc("uProj"), 1, GL_FALSE, &proj[0][0]);
    glUniform3f(m.mesh.loc("uAmbient"), st.ambient.r, st.ambient.g, st.ambient.b);
    glUniform1i(m.mesh.loc("uLightCount"), static_cast<GLint>(lights.size()));
    glUniform4fv(m.mesh.loc("uLightPos"), kMaxLights, pos);
    glUniform4fv(m.mesh.loc("uLightDir"), kMaxLights, dir);
    glUniform4fv(m.mesh.loc("uLightColor"), kMaxLights, col);
    glUniform3f(m.mesh.loc("uFogColor"), st.fogColor.r, st.fogColor.g, st.fogColor.b);
    glUniform1f(m.mesh.loc("uFogDensity"), fogDensity);
    glActiveTexture(GL_TEXTURE0);
    // Looked up once, since drawMesh sets these for each item.
    const GLint locModel = m.mesh.loc("uModel"), locNormal = m.mesh.loc("uNormalMat"),
                locColor = m.mesh.loc("uColor"), locEmissive = m.mesh.loc("uEmissive");

    // Meshes outside the view are skipped (bounding spheres against the frustum's planes); opaque ones
    // draw nearest first so the depth test spares the shading of what they hide.
    const Mat4 viewProj = proj * view;
    // A point is in view when -w <= x <= w in clip space, and likewise for y and z. So the
    // matrix's last row plus or minus row x, y or z gives a plane that is positive inside. glm
    // indexes by column first, hence viewProj[column][3] for the last row. The planes are not
    // scaled to unit normals.
    Vec4 planes[6];
    for (int i = 0; i < 3; ++i) {
        const Vec4 row(viewProj[0][3], viewProj[1][3], viewProj[2][3], viewProj[3][3]);
        const Vec4 axis(viewProj[0][i], viewProj[1][i], viewProj[2][i], viewProj[3][i]);
        planes[i * 2] = row + axis;
        planes[i * 2 + 1] = row - axis;
    }
    // One item a primitive, one a part of a model (each part draws with its own material).
    struct Item {
        const MeshRenderer* r;
        Mat4 model;
        // Distance from the camera: to the near side of the bounding sphere for opaque items, so
        // it can be negative, and to its centre for blended ones.
        float dist;
        const mesh::Model* md = nullptr;
        const GpuModel* gpu = nullptr;
        int part = 0;
    };
    std::vector<Item> opaque, blended;
    m.dropUnusedModels();
    for (MeshRenderer* r : scene->findComponents<MeshRenderer>()) {
        if (!r->enabled()) continue;
        if (!r->transform().isFinite()) {  // would break the depth sort and draw nothing sane
            r->transform().reportNotFinite("Render");
            continue;
        }
        const std::shared_ptr<const mesh::Model>& md = r->model();
        if (!r->mesh.empty() && !md) continue;  // its file could not be used (logged when it was read)
        const Mat4 model = r->transform().localToWorld();
        // The last column is the object's origin in world space, the point the bounding radius is
        // measured from.
        const Vec3 centre(model[3]);
        // The longest axis decides, so the sphere still fits when the scale is uneven: a box
        // scaled (1, 2, 1) gets 0.8661 * 2 = 1.7322.
        const float scale =
            std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
        const float radius = (md ? md->radius : boundingRadius(r->primitive)) * scale;
        bool visible = true;
        // Outside if the sphere lies wholly behind one plane. The plane's normal is not unit
        // length, so the radius is multiplied by that length instead.
        for (const Vec4& p : planes)
            if (glm::dot(Vec3(p), centre) + p.w < -radius * glm::length(Vec3(p))) visible = false;
        if (!visible) continue;
        const float d = glm::length(centre - camPos);
        if (!md) {
            // Even slight transparency sends an object to the blended list, where it must be drawn
            // after everything opaque.
            if (r->color.a < 0.999f)
                blended.push_back({r, model, d});
            else
                opaque.push_back({r, model, d - radius});
            continue;
        }
        const GpuModel& gpu = m.gpuModel(md);
        // Parts of one model may land in different lists. Within a list they share a distance, and
        // the stable sorts keep them in the model's order.
        for (std::size_t i = 0; i < md->parts.size(); ++i) {
            const mesh::Material& mat = md->materials[static_cast<std::size_t>(md->parts[i].material)];
            if (mat.blend || mat.baseColor.a < 0.999f)
                blended.push_back({r, model, d, md.get(), &gpu, static_cast<int>(i)});
            else
                opaque.push_back({r, model, d - radius, md.get(), &gpu, static_cast<int>(i)});
        }
    }
    auto drawMesh = [&](const Item& it) {
        const MeshRenderer& r = *it.r;
        // The inverse transpose keeps normals at right angles to the surface under uneven scale:
        // with scale (2, 1, 1) the normal (1, 1, 0) becomes (0.5, 1, 0). The fragment shader
        // restores its length.
        const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(it.model)));
        glUniformMatrix4fv(locModel, 1, GL_FALSE, &it.model[0][0]);
        glUniformMatrix3fv(locNormal, 1, GL_FALSE, &normal[0][0]);
        if (!it.md) {
            glUniform4f(locColor, r.color.r, r.color.g, r.color.b, r.color.a);
            glUniform3f(locEmissive, r.emissive.r, r.emissive.g, r.emissive.b);
            glBindTexture(GL_TEXTURE_2D, m.white);
            const GpuMesh& g = m.meshes[static_cast<std::size_t>(r.primitive)];
            glBindVertexArray(g.vao);
            glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
            ++stats_.drawCalls;
            ++stats_.meshes;
            stats_.triangles += g.count / 3;
            return;
        }
        // A model's part: its material's colours (the renderer's emissive adds to the material's).
        const mesh::Part& part = it.md->parts[static_cast<std::size_t>(it.part)];
        const mesh::Material& mat = it.md->materials[static_cast<std::size_t>(part.material)];
        glUniform4f(locColor, mat.baseColor.r, mat.baseColor.g, mat.baseColor.b, mat.baseColor.a);
        glUniform3f(locEmissive, mat.emissive.x + r.emissive.r, mat.emissive.y + r.emissive.g,
                    mat.emissive.z + r.emissive.b);
        // A negative number means the material has no texture. That case and a texture that could
        // not be used both end up as 0 and draw with white.
        const GLuint tex = mat.texture >= 0 ? it.gpu->textures[static_cast<std::size_t>(mat.texture)] : 0;
        glBindTexture(GL_TEXTURE_2D, tex ? tex : m.white);
        glBindVertexArray(it.gpu->mesh.vao);
        // The last argument is an offset in bytes into the index buffer: a part that starts at
        // index 300 starts at byte 1200.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(part.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(std::size_t(part.firstIndex) * sizeof(std::uint32_t)));
        ++stats_.drawCalls;
        // The model is counted with its first part only, though each part is a draw call.
        if (it.part == 0) ++stats_.meshes;
        stats_.triangles += static_cast<long>(part.indexCount / 3);
    };
    std::stable_sort(opaque.begin(), opaque.end(),
                     [](const Item& a, const Item& b) { return a.dist < b.dist; });
    for (const Item& it : opaque) drawMesh(it);
    if (!blended.empty()) {
        // Farthest first, because blending mixes each surface with what is already on the screen.
        std::stable_sort(blended.begin(), blended.end(),
                         [](const Item& a, const Item& b) { return a.dist > b.dist; });
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Blended surfaces are still tested against the opaque depths but do not write their own,
        // so one cannot cut out another that is drawn later.
        glDepthMask(GL_FALSE);
        for (const Item& it : blended) drawMesh(it);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    // Particles: camera-facing quads, one draw per system.
    const auto systems = scene->findComponents<ParticleSystem>();
    if (!systems.empty()) {
        // The first two rows of the view's rotation are the camera's right and up directions in
        // world space; quads spanned by them face the screen.
        const Vec3 right(view[0][0], view[1][0], view[2][0]), up(view[0][1], view[1][1], view[2][1]);
        // The quads wind counter-clockwise on screen, which the clockwise setting above takes for
        // back faces, so culling would remove them.
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glUseProgram(m.particle.id);
        glUniformMatrix4fv(m.particle.loc("uView"), 1, GL_FALSE, &view[0][0]);
        glUniformMatrix4fv(m.particle.loc("uProj"), 1, GL_FALSE, &proj[0][0]);
        glUniform3f(m.particle.loc("uFogColor"), st.fogColor.r, st.fogColor.g, st.fogColor.b);
        glUniform1f(m.particle.loc("uFogDensity"), fogDensity);
        glBindVertexArray(m.partVao);
        glBindBuffer(GL_ARRAY_BUFFER, m.partVbo);
        for (const ParticleSystem* ps : systems) {
            if (!ps->enabled() || ps->particles().empty()) continue;
            m.partVerts.clear();
            for (const ParticleSystem::Particle& p : ps->particles()) {
                // Fades alpha over the particle's life: at age 1.5 of 2 it keeps 0.25 of its
                // colour's alpha.
                const float life = 1.f - p.age / p.lifetime;
                const Vec3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
                const Vec3 c[4] = {p.position - r - u, p.position + r - u, p.position + r + u,
                                   p.position - r + u};
                const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                // Corners 0 and 2 are the diagonal shared by the two triangles.
                for (int k : {0, 1, 2, 0, 2, 3})
                    m.partVerts.insert(m.partVerts.end(),
                                       {c[k].x, c[k].y, c[k].z, uv[k][0], uv[k][1], p.color.r, p.color.g,
                                        p.color.b, p.color.a * life});
            }
            // The shader's flag and the blend function below must agree: additive light fades to
            // black in fog, which adds nothing, while blended particles turn to the fog's colour.
            glUniform1f(m.particle.loc("uAdditive"), ps->additive ? 1.f : 0.f);
            if (ps->additive)
                glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            else
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.partVerts.size() * sizeof(float)),
                         m.partVerts.data(), GL_STREAM_DRAW);
            // Nine floats a vertex and 27 a triangle, so one particle is 54 floats, 6 vertices and
            // 2 triangles.
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m.partVerts.size() / 9));
            ++stats_.drawCalls;
            stats_.triangles += static_cast<long>(m.partVerts.size() / 27);
            stats_.particles += ps->particleCount();
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
    if (!post) return;

    // Motion blur: keep `blur` of the previous accumulated image.
    glBindVertexArray(m.emptyVao);
    // What the last pass reads: the plain scene, or the accumulated image if the blur runs.
    GLuint source = m.scene.tex;
    if (blur > 1e-3f) {
        Target& next = m.accum[m.accumIndex ^ 1];
        const Target& prev = m.accum[m.accumIndex];
        glBindFramebuffer(GL_FRAMEBUFFER, next.fbo);
        glUseProgram(m.blur.id);
        // Without a valid history the amount is 0, so the new target receives the scene alone and
        // becomes a clean start for the next frame.
        glUniform1f(m.blur.loc("uAmount"), m.historyValid ? blur : 0.f);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, prev.tex);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m.scene.tex);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats_.drawCalls;
        ++stats_.triangles;
        // The target just drawn is now the latest; the next frame reads it and overwrites the
        // other.
        m.accumIndex ^= 1;
        m.historyValid = true;
        source = next.tex;
    }
    // This pass runs even without a vignette, since it is what brings the offscreen image to the
    // default framebuffer.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glUseProgram(m.final_.id);
    glUniform1f(m.final_.loc("uVignette"), vignette);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    ++stats_.triangles;
    glBindVertexArray(0);
}

// Call it after drawScene and before any 2D drawing: it sets the program, vertex array, blending
// and screen size that flush2d and end2D count on. Texts are set up on the first call, and if that
// fails the rest of the 2D drawing still goes on.
void GlRenderer::begin2D(int width, int height) {
    Impl& m = *impl_;
    if (!m.textTried) {
        m.textTried = true;
        std::string err;
        if (!m.text.init(&err)) log::error("Texts will not be drawn: " + err);
    }
    m.screenW = width;
    m.screenH = height;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha gets its own factors so that an opaque frame stays opaque: drawing alpha 0.5 over 1
    // gives 0.5 + 0.5 = 1, where the colour's factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(m.flat.id);
    glUniform2f(m.flat.loc("uScreen"), float(width), float(height));
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(m.vao2d);
    m.batchTex = m.white;
}

void GlRenderer::rect(const ui::Rect& r, Color c) {
    if (c.a <= 0.f) return;
    impl_->quad2d(stats_, impl_->white, r.x, r.y, r.w, r.h, c);
}

// Drops the text cache only; pictures and models stay on the GPU.
void GlRenderer::dropCaches() {
    impl_->text.dropCache();
}

// Set it before the first image is drawn: a name already in the sprite cache is not read again
// from the new directory.
void GlRenderer::setAssetDir(const std::string& dir) {
    impl_->imageDir = dir + "/images";
    impl_->text.setFontDir(dir + "/fonts");
}

// An empty name, or a picture that could not be read, draws a plain rectangle in the colour;
// otherwise the colour tints the picture.
void GlRenderer::image(const ui::Rect& r, const std::string& sprite, Color c) {
    if (c.a <= 0.f) return;
    const GLuint tex = sprite.empty() ? 0 : impl_->sprite(sprite);
    impl_->quad2d(stats_, tex ? tex : impl_->white, r.x, r.y, r.w, r.h, c);
}

void GlRenderer::disc(const ui::Rect& r, Color c) {
    if (c.a <= 0.f) return;
    impl_->quad2d(stats_, impl_->discTex, r.x, r.y, r.w, r.h, c);
}

// The text renderer turns the runs into textured quads, which join the same batch as the
// rectangles, so texts and shapes keep their order.
void GlRenderer::text(const ui::Rect& r, const std::vector<ui::TextRun>& runs, ui::TextAlign align, Color c) {
    if (c.a <= 0.f || runs.empty()) return;
    for (const TextQuad& q : impl_->text.layout(r, runs, align))
        impl_->quad2d(stats_, q.texture, q.x, q.y, q.w, q.h, c);
}

// Commands paint in list order, later ones on top. A plain rectangle goes through image too, with
// an empty sprite name.
void GlRenderer::drawList(const ui::DrawList& list) {
    for (const ui::DrawCommand& d : list) {
        if (d.kind == ui::DrawCommand::Kind::Rect)
            image(d.rect, d.sprite, d.color);
        else
            text(d.rect, d.runs, d.align, d.color);
    }
}

// Must close every begin2D, or the quads still waiting would not appear in this frame.
void GlRenderer::end2D() {
    Impl& m = *impl_;
    // Comes before the gamma pass, which copies the framebuffer and would miss quads sent later.
    m.flush2d(stats_);
    glDisable(GL_BLEND);
    // A gamma of 1 would change nothing, so the copy and the extra pass are saved.
    if (std::abs(gamma_ - 1.f) > 1e-3f && m.screenW > 0 && m.screenH > 0) {
        // The frame is finished in the default framebuffer: copy it and draw it back through the gamma.
        glActiveTexture(GL_TEXTURE0);
        if (!m.frameCopy) glGenTextures(1, &m.frameCopy);
        glBindTexture(GL_TEXTURE_2D, m.frameCopy);
        // The storage is allocated anew only when the size changes. The first run always comes
        // this way, because the stored size starts at 0, and so sets the filters too.
        if (m.copyW != m.screenW || m.copyH != m.screenH) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, m.screenW, m.screenH, 0);
            m.copyW = m.screenW;
            m.copyH = m.screenH;
        } else {
            glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, m.screenW, m.screenH);
        }
        glBindVertexArray(m.emptyVao);
        glUseProgram(m.gamma.id);
        glUniform1i(m.gamma.loc("uSource"), 0);
        glUniform1f(m.gamma.loc("uGamma"), gamma_);
        // Blending was switched off above, so the corrected picture replaces the frame. The copy
        // is still bound on unit 0. A gamma of 2 lifts a value of 0.25 to 0.5.
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats_.drawCalls;
        ++stats_.triangles;
    }
    glBindVertexArray(0);
    glUseProgram(0);
}

// Returns the default framebuffer as RGBA with the top row first. Call it before the window's
// buffers are swapped, since the back buffer's contents are undefined afterwards.
Image GlRenderer::readPixels(int width, int height) const {
    Image img;
    img.width = width;
    img.height = height;
    img.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    // GL's rows run bottom-up.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> tmp(row);
    // Swaps rows from the outside in. With an odd height the middle row stays: for 5 rows it swaps
    // 0 with 4 and 1 with 3.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = img.rgba.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* b = img.rgba.data() + static_cast<std::size_t>(height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    return img;
}

}  // namespace engine::render::detail
