// The SDL2 functions the engine calls, through one table: `sdl().CreateWindow(...)` for SDL_CreateWindow.
// On the desktop libSDL2 is opened by the first `loadSdl`, so a run that wants no window, sound device or
// pack never loads it; where the platform loads SDL before the game (Android) the table holds the linked
// functions.
#pragma once

#include <SDL.h>

#include <initializer_list>
#include <string>

namespace engine {

// clang-format off
#define WF_SDL_FUNCTIONS(X)                                                                           \
    X(GetError) X(free) X(GetHint) X(SetHint) X(InitSubSystem) X(QuitSubSystem) X(GetPrefPath)        \
    X(RWFromFile) X(RWFromConstMem) X(RWclose) X(RWread) X(RWseek)                                    \
    X(RWsize) X(RWtell) X(AudioInit) X(AudioQuit) X(BuildAudioCVT) X(ConvertAudio) X(Delay)           \
    X(GetPerformanceCounter) X(GetPerformanceFrequency) X(ShowSimpleMessageBox) X(CreateWindow)       \
    X(DestroyWindow) X(GetWindowFlags) X(GetWindowPosition) X(GetWindowSize) X(GetWindowDisplayIndex) \
    X(SetWindowFullscreen) X(GetCurrentVideoDriver) X(GetDisplayDPI) X(GetDisplayUsableBounds)        \
    X(IntersectRect) X(PollEvent) X(AddEventWatch) X(DelEventWatch) X(SetRelativeMouseMode)           \
    X(ShowCursor) X(GL_CreateContext) X(GL_DeleteContext) X(GL_GetDrawableSize) X(GL_MakeCurrent)     \
    X(GL_ResetAttributes) X(GL_SetAttribute) X(GL_SetSwapInterval) X(GL_SwapWindow)                   \
    X(ConvertSurfaceFormat) X(FreeSurface)
// clang-format on

/// One pointer per SDL function the engine calls, named without the `SDL_` prefix.
struct SdlApi {
#define WF_SDL_MEMBER(fn) decltype(&::SDL_##fn) fn = nullptr;
    WF_SDL_FUNCTIONS(WF_SDL_MEMBER)
#undef WF_SDL_MEMBER
};

/// Opens the first of `names` the dynamic loader finds, for a library the desktop opens on first use
/// (SDL2 and its mixer and text libraries, the GL loader): nullptr, with `error` set to what the loader
/// said of each, when there is none.
void* openLibrary(std::initializer_list<const char*> names, std::string* error);
/// The address of `symbol` in a library openLibrary opened, or nullptr.
void* librarySymbol(void* library, const char* symbol);

/// Opens SDL2 once (later calls only return the result): the table, or nullptr with `error` set to why
/// the library or one of its functions cannot be had.
const SdlApi* loadSdl(std::string* error = nullptr);

/// The table, opening SDL2 if no call has yet. For code that runs once a `loadSdl` succeeded (the window,
/// an SDL sound device, a mounted pack): where SDL2 cannot be had, this ends the process with a message.
const SdlApi& sdl();

}  // namespace engine
