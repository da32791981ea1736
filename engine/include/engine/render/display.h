#pragma once
// The window: an SDL window (or an offscreen surface) with a GL ES 3.0 / GL 3.3 context that draws the
// active scene, its retained UI, the immediate-mode GUI and the on-screen touch controls after every
// frame, and feeds keyboard, mouse and touch events into the engine's input layer.
//
//   auto d = render::Display::open(rt.engine(), {.width = 1280, .height = 720}, &err);
//   while (d->pollEvents() && !rt.engine().quitRequested()) { rt.frame(dt); d->present(); }
//
// The play loop around it (the game at its frame rate) is engine/play/play.h, above the runtime.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class Engine;
}

namespace engine::render {

/// An RGBA8 picture read back from the screen, top row first.
struct Image {
    /// Pixels.
    int width = 0, height = 0;
    /// width × height × 4 bytes, rows top first.
    std::vector<std::uint8_t> rgba;
    /// The pixel at (x, y) from the top-left corner, components 0..1.
    Color pixel(int x, int y) const;
    /// Writes a PNG; false (logged) when the file cannot be written.
    bool savePng(const std::string& path) const;
};

/// What the last frame cost the renderer.
struct FrameStats {
    /// GL draw calls.
    int drawCalls = 0;
    /// Mesh renderers drawn.
    int meshes = 0;
    /// Live particles drawn.
    int particles = 0;
    /// Triangles submitted.
    long triangles = 0;
    /// Whether the post effects (motion blur, vignette) were on.
    bool postEffects = false;
    /// GPU milliseconds of the latest frame the driver's timer queries have measured (a frame or two
    /// behind); -1 where the driver has no timer queries.
    double gpuMs = -1;
};

/// The preference (Prefs int) that switches the post effects: 1 (the default) draws the cameras' motion
/// blur and vignette, 0 leaves both out, for a phone too slow for the extra passes.
inline constexpr const char* kPostEffectsPref = "postEffects";

struct DisplayOptions {
    /// Window width in pixels (at least 1); fullscreen uses the desktop's size.
    int width = 1280;
    /// Window height in pixels (at least 1).
    int height = 720;
    /// Desktop fullscreen (ignored offscreen).
    bool fullscreen = false;
    /// Waits for the display's refresh (adaptive where the driver allows; off offscreen).
    bool vsync = true;
    /// No visible window (SDL's offscreen driver over EGL): screenshots, tests, benchmarks.
    bool offscreen = false;
    /// Draw the on-screen touch controls (the stick, the look pad, the buttons of the scene).
    bool touchControls = true;
    /// Draw the retained UI and the immediate-mode GUI over the scene (off: the scene's own picture,
    /// to measure how much light it gives).
    bool ui = true;
    /// The window title.
    std::string title = "Ward Five";
    /// Dots per inch the layout assumes instead of the display's (above 0); a desktop monitor or the
    /// offscreen driver reports none, and then 160 holds.
    float dpi = 0;
    /// The safe area in drawable pixels (x, y, width, height from the top-left) instead of the display's
    /// usable bounds, when its width and height are above 0: a phone's notch or bars, for tests.
    int safeArea[4] = {0, 0, 0, 0};
};

/// True when a window can be shown here (a display server is reachable, or this is a phone).
bool displayAvailable();
/// The font file texts are drawn with when the data brings none ($WF_FONT, else the system's DejaVu
/// Sans or another of the platform's fonts; "" when there is none): `wardfive pack` puts it into the pack.
std::string systemFontFile();

class Display {
public:
    /// Opens the window and its GL context and hooks the renderer into the frame of `e` (which must have
    /// the render module's system; images come from its scenes folder). nullptr (with `error` set) when
    /// no window or context could be made.
    static std::unique_ptr<Display> open(Engine& e, const DisplayOptions& o, std::string* error);
    /// Closes the window and its context.
    ~Display();
    /// Not copyable (one window, one context).
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    /// Handles pending window and input events; false once the window was closed.
    bool pollEvents();
    /// Shows the frame that was drawn.
    void present();
    /// Waits until the GPU has finished every command so far (benchmarks time whole frames with it).
    void finish();
    /// The frame drawn last, read back from the screen.
    Image capture() const;
    /// The figures of the frame drawn last.
    FrameStats stats() const;
    /// Why no font can be used, so no text would be drawn ("" when texts are drawn): the fonts tried and
    /// what was wrong with each. The font is found when the window opens ($WF_FONT, the data's, then the
    /// platform's fonts; a fallback is logged as an error naming the font wanted and the one taken).
    const std::string& textError() const;
    /// A line of text drawn in the top-left corner over everything ("" for none): the frame figures of
    /// `play --stats`.
    void setOverlay(std::string text);
    /// The drawable width in pixels (follows resizes).
    int width() const;
    /// The drawable height in pixels.
    int height() const;
    /// Whether the context is GL ES (a phone, or desktop Mesa's ES) rather than desktop GL 3.3.
    bool isGles() const;

    struct Impl;

private:
    explicit Display(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::render
