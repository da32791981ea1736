#pragma once
// The GL renderer: greybox meshes lit by a few lights with exponential fog, particle billboards, the
// camera's post passes (motion blur by accumulation with the previous frame, vignette), and a 2D pass
// for the retained UI, the GUI's draw list and the touch controls. GL ES 3.0 shaders; on desktop GL 3.3
// the same bodies run under a `#version 330 core` line. Needs a current context (epoxy loads GL).

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/components.h"
#include "engine/render/display.h"
#include "engine/ui/draw_list.h"
#include "text.h"

namespace engine::render::detail {

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    /// Compiles the shaders and builds the meshes; false with `error` on failure.
    bool init(bool gles, std::string* error);
    /// The folder of the shipped files (read through the asset layer): UI images are DIR/images/NAME.png
    /// for a sprite NAME, and the font DIR/fonts/DejaVuSans.ttf when the data has one.
    void setAssetDir(const std::string& dir);
    /// Memory runs low: drops the text textures and fonts, made again when next drawn.
    void dropCaches();

    /// Draws the scene as its active camera sees it, with its post passes, into the default framebuffer
    /// of `width` × `height` pixels.
    void drawScene(const Scene* scene, int width, int height);

    // --- 2D, in screen pixels from the top-left corner (call between begin2D and end2D) ---
    void begin2D(int width, int height);
    void rect(const ui::Rect& r, Color c);
    /// A rectangle filled with the picture `sprite` tinted by `c` (flat `c` when there is no such picture).
    void image(const ui::Rect& r, const std::string& sprite, Color c);
    /// A filled circle (soft edge) inside `r`.
    void disc(const ui::Rect& r, Color c);
    void text(const ui::Rect& r, const std::vector<ui::TextRun>& runs, ui::TextAlign align, Color c);
    void drawList(const ui::DrawList& list);
    void end2D();

    /// Reads the default framebuffer (top row first).
    Image readPixels(int width, int height) const;

    const FrameStats& stats() const { return stats_; }
    FrameStats& stats() { return stats_; }
    /// Whether the cameras' post passes (motion blur, vignette) are drawn at all.
    void setPostEffects(bool on) { postEffects_ = on; }
    /// The gamma end2D applies to the finished frame (the player's brightness): 1 (the default) leaves it
    /// unchanged, above 1 brightens; values not above 0 count as 1.
    void setGamma(float g) { gamma_ = g > 0.f ? g : 1.f; }
    /// Call at the start of every frame: counters reset, old text textures go.
    void beginFrame();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    FrameStats stats_;
    bool postEffects_ = true;
    float gamma_ = 1.f;
};

}  // namespace engine::render::detail
