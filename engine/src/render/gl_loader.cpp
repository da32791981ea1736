// The desktop's GL loader, libepoxy, opened when the first window's context is current rather than linked,
// so that a run without a window never maps it. The renderer calls GL through epoxy's function pointers
// (epoxy/gl.h turns glClear into a call of the pointer epoxy_glClear): this file defines the pointers the
// engine uses and copies epoxy's into them. A GL function the renderer begins to call goes on this list;
// until it is, the build stops at the undefined epoxy_glName.
#include "gl_loader.h"

#include <epoxy/gl.h>

#include <string>

#include "sdl_api.h"

// clang-format off
#define WF_GL_FUNCTIONS(X)                                                                              \
    X(ActiveTexture) X(AttachShader) X(BeginQuery) X(BindBuffer) X(BindFramebuffer) X(BindRenderbuffer) \
    X(BindTexture) X(BindVertexArray) X(BlendFunc) X(BlendFuncSeparate) X(BufferData)                   \
    X(CheckFramebufferStatus) X(Clear) X(ClearColor) X(CompileShader) X(CopyTexImage2D)                 \
    X(CopyTexSubImage2D) X(CreateProgram) X(CreateShader) X(CullFace) X(DeleteBuffers)                  \
    X(DeleteFramebuffers) X(DeleteProgram) X(DeleteQueries) X(DeleteRenderbuffers) X(DeleteShader)      \
    X(DeleteTextures) X(DeleteVertexArrays) X(DepthFunc) X(DepthMask) X(Disable) X(DrawArrays)          \
    X(DrawElements) X(Enable) X(EnableVertexAttribArray) X(EndQuery) X(Finish)                          \
    X(FramebufferRenderbuffer) X(FramebufferTexture2D) X(FrontFace) X(GenBuffers) X(GenFramebuffers)    \
    X(GenQueries) X(GenRenderbuffers) X(GenTextures) X(GenVertexArrays) X(GenerateMipmap) X(GetError)   \
    X(GetIntegerv) X(GetProgramInfoLog) X(GetProgramiv) X(GetQueryObjectiv) X(GetQueryObjectui64v)      \
    X(GetQueryObjectui64vEXT) X(GetShaderInfoLog) X(GetShaderiv) X(GetString) X(GetUniformLocation)     \
    X(LinkProgram) X(PixelStorei) X(ReadPixels) X(RenderbufferStorage) X(ShaderSource) X(TexImage2D)    \
    X(TexParameteri) X(Uniform1f) X(Uniform1i) X(Uniform2f) X(Uniform3f) X(Uniform4f) X(Uniform4fv)     \
    X(UniformMatrix3fv) X(UniformMatrix4fv) X(UseProgram) X(VertexAttribPointer) X(Viewport)
// clang-format on

#define WF_GL_DEFINE(fn) decltype(epoxy_gl##fn) epoxy_gl##fn = nullptr;
WF_GL_FUNCTIONS(WF_GL_DEFINE)
#undef WF_GL_DEFINE

namespace {
bool (*g_hasExtension)(const char*) = nullptr;
int (*g_version)() = nullptr;
}  // namespace

bool epoxy_has_gl_extension(const char* extension) {
    return g_hasExtension(extension);
}
int epoxy_gl_version() {
    return g_version();
}

namespace engine::render::detail {

bool loadGl(std::string* error) {
    static std::string why;
    static const bool ok = [] {
        void* lib = openLibrary({"libepoxy.so.0", "libepoxy.so"}, &why);
        if (!lib) {
            why = "the GL loader libepoxy cannot be loaded: " + why;
            return false;
        }
        // Each of epoxy's pointers starts at a stub that finds the function of the current context on
        // its first call; the copies reach the same stubs.
#define WF_GL_LOAD(fn)                                                                             \
    if (auto* p = reinterpret_cast<decltype(epoxy_gl##fn)*>(librarySymbol(lib, "epoxy_gl" #fn))) { \
        epoxy_gl##fn = *p;                                                                         \
    } else {                                                                                       \
        why = "libepoxy has no epoxy_gl" #fn;                                                      \
        return false;                                                                              \
    }
        WF_GL_FUNCTIONS(WF_GL_LOAD)
#undef WF_GL_LOAD
        g_hasExtension =
            reinterpret_cast<bool (*)(const char*)>(librarySymbol(lib, "epoxy_has_gl_extension"));
        g_version = reinterpret_cast<int (*)()>(librarySymbol(lib, "epoxy_gl_version"));
        if (!g_hasExtension || !g_version) {
            why = "libepoxy has no epoxy_has_gl_extension or epoxy_gl_version";
            return false;
        }
        return true;
    }();
    if (!ok && error) *error = why;
    return ok;
}

}  // namespace engine::render::detail
