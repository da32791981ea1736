/*
 * Fills the table of SDL functions once per process, either from linked symbols or by opening the
 * library at run time. loadSdl and sdl both go through load, which keeps the table, the outcome
 * and the reason of a failure in one static object; the first returns null on failure, the second
 * aborts.
 */
#include "sdl_api.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <dlfcn.h>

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
    // Runs once even when several threads ask first, and a failure is kept as well: later calls do
    // not try again.
    std::call_once(once, [] {
#if WF_SDL_LINKED
#define WF_SDL_LINK(fn) l.api.fn = &::SDL_##fn;
        WF_SDL_FUNCTIONS(WF_SDL_LINK)
#undef WF_SDL_LINK
        l.ok = true;
#else
        void* lib = openLibrary({"libSDL2-2.0.so.0", "libSDL2.so"}, &l.why);
        if (!lib) {
            l.why = "SDL2 cannot be loaded: " + l.why;
            return;
        }
// The return leaves the lambda at the first missing function with ok still false, so a partly
// filled table is never handed out.
#define WF_SDL_LOAD(fn)                                                              \
    l.api.fn = reinterpret_cast<decltype(l.api.fn)>(librarySymbol(lib, "SDL_" #fn)); \
    if (!l.api.fn) {                                                                 \
        l.why = "SDL2 has no SDL_" #fn;                                              \
        return;                                                                      \
    }
        WF_SDL_FUNCTIONS(WF_SDL_LOAD)
#undef WF_SDL_LOAD
        l.ok = true;
#endif
    });
    return l;
}

}  // namespace

void* openLibrary(std::initializer_list<const char*> names, std::string* error) {
    std::string tried;
    for (const char* name : names) {
        if (void* lib = dlopen(name, RTLD_NOW | RTLD_LOCAL)) return lib;
        const char* e = dlerror();
        tried += (tried.empty() ? "" : "; ") + std::string(e ? e : name);
    }
    if (error) *error = tried;
    return nullptr;
}

void* librarySymbol(void* library, const char* symbol) {
    return dlsym(library, symbol);
}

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
