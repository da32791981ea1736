// Draws the generated hospital bed offscreen, lit by the ambient light alone, so each material shows its
// base colour times its texture exactly: the blanket's two check colours, the mattress and the steel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/scene.h"
#include "engine/render/components.h"
#include "engine/render/display.h"
#include "props.h"
#include "support/world.h"

namespace {

using namespace engine;
using render::Image;

// Writes a generated model to a temporary folder as a GLB file, loads it through a scene's
// MeshRenderer, renders a frame and counts the pixels close to the expected colours. Those colours
// come from the same in-memory prop that was written out, so export, loading and drawing are
// checked together. A second object names a file that is never written, to check that a failed
// load is logged while the bed still draws.
constexpr int kW = 320, kH = 180;

// Pixels within `tol` (0..255 per channel) of an RGB colour.
int pixelsNear(const Image& img, int r, int g, int b, int tol) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            // Four bytes a pixel, rows packed without padding: at width 320, pixel (2, 1) starts
            // at byte (320 + 2) * 4 = 1288.
            const std::uint8_t* p = &img.rgba[static_cast<std::size_t>((y * img.width + x) * 4)];
            n += std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
        }
    return n;
}

// Rounds to the nearest step instead of truncating: 0.5 gives 127.5, hence 128.
int to255(float c) {
    return static_cast<int>(std::lround(c * 255.f));
}

TEST(MeshImage, TheBedShowsItsMaterialsAndTheBlanketsCheck) {
    testing_support::TempDir dir;
    const modelgen::Prop bed = modelgen::hospitalBed();
    std::filesystem::create_directories(dir.path() + "/models");
    const std::vector<std::uint8_t> glb = modelgen::writeGlb(bed);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // renderer reads it.
    std::ofstream(dir.path() + "/models/bed.glb", std::ios::binary)
        .write(reinterpret_cast<const char*>(glb.data()), static_cast<std::streamsize>(glb.size()));

    testing_support::World world(testing_support::WorldOptions{.scenesDir = dir.path()});
    std::string err;
    auto display =
        render::Display::open(world.runtime().engine(), {.width = kW, .height = kH, .offscreen = true}, &err);
    ASSERT_TRUE(display) << err;
    Scene& s = world.emptyScene("ward");
    s.settings().ambient = {1, 1, 1, 1};
    GameObject& cam = s.createObject("Camera");
    cam.transform().setPosition({0, 2.2f, -1.9f});
    // The direction is target minus eye, so the second vector must stay equal to the position set
    // above.
    cam.transform().setRotation(quatLookRotation(Vec3(0, 0.6f, -0.2f) - Vec3(0, 2.2f, -1.9f)));
    cam.addComponent<render::Camera>().backgroundColor = {0, 0, 0, 1};
    GameObject& o = s.createObject("Bed");
    auto& r = o.addComponent<render::MeshRenderer>();
    r.mesh = "models/bed.glb";
    GameObject& missing = s.createObject("Missing");
    missing.addComponent<render::MeshRenderer>().mesh = "models/none.glb";

    display->pollEvents();
    world.frames(1);
    const Image img = display->capture();
    // Saved before the expectations, so the picture is there to look at even when they fail.
    if (const char* out = std::getenv("WF_TEST_IMAGES"); out && *out)
        img.savePng(std::string(out) + "/bed.png");

    EXPECT_EQ(display->stats().meshes, 1) << "the bed; the missing model draws nothing";
    EXPECT_GE(display->stats().drawCalls, static_cast<int>(bed.materials.size())) << "a draw per material";
    EXPECT_TRUE(world.logged("MeshRenderer on 'Missing': model 'models/none.glb': cannot read"));

    // The blanket's two squares (texture times a white base colour).
    const auto& tex = bed.materials.back().textureRgba;
    // Relies on the blanket being the last material and its texture being 64 texels wide: these
    // are texels (1, 1) and (9, 1), at bytes 260 and 292.
    const std::uint8_t* dark = &tex[(1 * 64 + 1) * 4];
    const std::uint8_t* light = &tex[(1 * 64 + 9) * 4];
    EXPECT_GT(pixelsNear(img, dark[0], dark[1], dark[2], 6), 200);
    EXPECT_GT(pixelsNear(img, light[0], light[1], light[2], 6), 200);
    // The pillow and the head board keep their flat colours.
    for (const char* name : {"Pillow", "Panel"}) {
        const auto m = std::find_if(bed.materials.begin(), bed.materials.end(),
                                    [&](const modelgen::Material& x) { return x.name == name; });
        ASSERT_NE(m, bed.materials.end());
        EXPECT_GT(pixelsNear(img, to255(m->baseColor.r), to255(m->baseColor.g), to255(m->baseColor.b), 2),
                  100)
            << name;
    }
}

}  // namespace
