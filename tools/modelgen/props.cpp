#include "props.h"

namespace modelgen {
namespace {

// A pale green and cream check, 8 pixels a square, with a darker thread between squares.
Material blanket() {
    Material m;
    m.name = "Blanket";
    m.baseColor = {1, 1, 1, 1};
    m.textureWidth = m.textureHeight = 64;
    m.textureRgba.resize(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* p = &m.textureRgba[static_cast<std::size_t>((y * 64 + x) * 4)];
            const bool dark = ((x / 8) + (y / 8)) % 2 == 0;
            const bool thread = x % 8 == 0 || y % 8 == 0;
            const std::uint8_t c[3] = {static_cast<std::uint8_t>(dark ? 118 : 214),
                                       static_cast<std::uint8_t>(dark ? 168 : 226),
                                       static_cast<std::uint8_t>(dark ? 140 : 200)};
            for (int k = 0; k < 3; ++k) p[k] = thread ? static_cast<std::uint8_t>(c[k] * 3 / 4) : c[k];
            p[3] = 255;
        }
    return m;
}

}  // namespace

Prop hospitalBed() {
    Prop b;
    b.name = "HospitalBed";
    const int steel = b.material({"Steel", {0.56f, 0.60f, 0.62f, 1}});
    const int panel = b.material({"Panel", {0.36f, 0.52f, 0.50f, 1}});
    const int mattress = b.material({"Mattress", {0.74f, 0.78f, 0.80f, 1}});
    const int pillow = b.material({"Pillow", {0.93f, 0.93f, 0.90f, 1}});
    const int cloth = b.material(blanket());

    // Four posts: the head ones (+Z) rise to 1 m, the foot ones to 0.8 m.
    for (float x : {-0.45f, 0.45f}) {
        b.cylinder(steel, {x, 1.0f}, 0.025f, 0.f, 1.0f);
        b.cylinder(steel, {x, -1.0f}, 0.025f, 0.f, 0.8f);
    }
    // The frame: side rails, end rails and the spring plate.
    for (float x : {-0.45f, 0.45f}) b.box(steel, {x - 0.02f, 0.38f, -0.975f}, {x + 0.02f, 0.45f, 0.975f});
    for (float z : {-1.0f, 1.0f}) b.box(steel, {-0.45f, 0.38f, z - 0.02f}, {0.45f, 0.45f, z + 0.02f});
    b.box(steel, {-0.43f, 0.43f, -0.975f}, {0.43f, 0.46f, 0.975f});
    // Head and foot boards between the posts.
    b.box(panel, {-0.43f, 0.50f, 0.985f}, {0.43f, 0.95f, 1.015f});
    b.box(panel, {-0.43f, 0.50f, -1.015f}, {0.43f, 0.75f, -0.985f});
    // The mattress, the blanket over its foot end and the pillow at its head.
    b.box(mattress, {-0.42f, 0.46f, -0.95f}, {0.42f, 0.62f, 0.95f});
    b.box(cloth, {-0.44f, 0.60f, -0.97f}, {0.44f, 0.65f, 0.30f}, 2.f);
    b.box(pillow, {-0.30f, 0.62f, 0.55f}, {0.30f, 0.72f, 0.90f});
    // A side rail each side: a bar on two uprights.
    for (float x : {-0.47f, 0.47f}) {
        b.box(steel, {x - 0.01f, 0.74f, -0.20f}, {x + 0.01f, 0.77f, 0.70f});
        for (float z : {0.0f, 0.5f})
            b.box(steel, {x - 0.01f, 0.45f, z - 0.01f}, {x + 0.01f, 0.74f, z + 0.01f});
    }
    return b;
}

std::vector<Prop> allProps() {
    return {hospitalBed()};
}

}  // namespace modelgen
