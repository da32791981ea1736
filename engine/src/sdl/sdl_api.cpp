#include "sdl_api.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#if !WF_SDL_LINKED
#include <dlfcn.h>
#endif

namespace engine {
namespace {

struct Loaded {
    SdlApi api;
    bool ok = false;
    std::string why;
};

Loaded& load() {
    static Loaded l;
    static std::once_flag once;
    std::call_once(once, [] {
#if WF_SDL_LINKED
#define WF_SDL_LINK(fn) l.api.fn = &::SDL_##fn;
        WF_SDL_FUNCTIONS(WF_SDL_LINK)
#undef WF_SDL_LINK
        l.ok = true;
#else
        void* lib = nullptr;
        std::string tried;
        for (const char* name : {"libSDL2-2.0.so.0", "libSDL2.so"}) {
            if ((lib = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
            if (const char* e = dlerror()) tried += std::string(tried.empty() ? "" : "; ") + e;
        }
        if (!lib) {
            l.why = "SDL2 cannot be loaded: " + tried;
            return;
        }
#define WF_SDL_LOAD(fn)                                                      \
    l.api.fn = reinterpret_cast<decltype(l.api.fn)>(dlsym(lib, "SDL_" #fn)); \
    if (!l.api.fn) {                                                         \
        l.why = "SDL2 has no SDL_" #fn;                                      \
        return;                                                              \
    }
        WF_SDL_FUNCTIONS(WF_SDL_LOAD)
#undef WF_SDL_LOAD
        l.ok = true;
#endif
    });
    return l;
}

}  // namespace

const SdlApi* loadSdl(std::string* error) {
    Loaded& l = load();
    if (!l.ok && error) *error = l.why;
    return l.ok ? &l.api : nullptr;
}

const SdlApi& sdl() {
    Loaded& l = load();
    if (!l.ok) {
        std::fprintf(stderr, "SDL2 was used without being loaded: %s\n", l.why.c_str());
        std::abort();
    }
    return l.api;
}

}  // namespace engine
