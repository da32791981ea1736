// glTF models: the generated hospital bed read back (bounds, parts, texture), the committed file equal to
// what the generator writes, broken files refused with a clear reason, and the bed in a scene file as a
// MeshCollider that rays hit, the character capsule stands on and the nav mesh goes around.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/scene.h"
#include "engine/mesh/model.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_world.h"
#include "engine/render/components.h"
#include "props.h"
#include "support/world.h"

namespace {

using namespace engine;

std::vector<std::uint8_t> bedGlb() {
    return modelgen::writeGlb(modelgen::hospitalBed());
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // Creates the folders above the file first, because an output stream does not make them. The
    // unnamed stream closes the file at the end of its statement, so it can be read at once.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

void expectVecNear(Vec3 got, Vec3 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

TEST(GeneratedModel, BedReadsBackWithItsBoundsMaterialsAndTexture) {
    // Kept beside the written bytes, so that the parsed model can be compared with the data it was
    // made from.
    const modelgen::Prop bed = modelgen::hospitalBed();
    const std::vector<std::uint8_t> glb = modelgen::writeGlb(bed);
    std::string err;
    auto m = mesh::parseModel(glb.data(), glb.size(), &err);
    ASSERT_TRUE(m) << err;
    // 0.96 wide (side rails), 1 m high (head posts), 2.05 long (post to post).
    expectVecNear(m->boundsMin, {-0.48f, 0.f, -1.025f}, "lower corner");
    expectVecNear(m->boundsMax, {0.48f, 1.f, 1.025f}, "upper corner");
    EXPECT_EQ(m->triangleCount(), bed.triangleCount());
    EXPECT_EQ(m->positions.size(), m->normals.size());
    EXPECT_EQ(m->positions.size(), m->uvs.size());
    // The expected value is about 1.49, a distance measured from the model's origin. Half the
    // diagonal of the bounds would be only about 1.24.
    EXPECT_NEAR(m->radius, glm::length(Vec3(0.475f, 1.f, 1.f)), 0.03f);

    // A part per material, each with the generator's colour; slot 0 is the default material.
    ASSERT_EQ(m->parts.size(), bed.materials.size());
    ASSERT_EQ(m->materials.size(), bed.materials.size() + 1);
    for (std::size_t i = 0; i < bed.materials.size(); ++i) {
        // Goes through the part's own material number instead of i, since the default material in
        // slot 0 shifts the others.
        const mesh::Material& got = m->materials[static_cast<std::size_t>(m->parts[i].material)];
        const glm::vec4 want = bed.materials[i].baseColor;
        EXPECT_NEAR(got.baseColor.r, want.r, 1e-6f) << bed.materials[i].name;
        EXPECT_NEAR(got.baseColor.b, want.b, 1e-6f) << bed.materials[i].name;
        // A texture number below 0 means that the material has none, which must be so exactly when
        // the generator gave it no pixels.
        EXPECT_EQ(got.texture >= 0, !bed.materials[i].textureRgba.empty()) << bed.materials[i].name;
        EXPECT_EQ(m->parts[i].indexCount, bed.primitives[i].indices.size()) << bed.materials[i].name;
    }
    // The blanket's check came through the PNG pixel for pixel, top row first.
    ASSERT_EQ(m->textures.size(), 1u);
    const mesh::Texture& t = m->textures[0];
    ASSERT_EQ(t.width, 64);
    ASSERT_EQ(t.height, 64);
    // The textured material is the last one the generator adds; a new material placed after the
    // blanket would break this line.
    const auto& src = bed.materials.back().textureRgba;
    EXPECT_EQ(t.rgba, src);
    // Compares the green bytes of pixels (1, 1) and (9, 1), at offsets 261 and 293, so that a
    // texture of a single colour cannot pass.
    EXPECT_NE(t.rgba[(1 * 64 + 1) * 4 + 1], t.rgba[(1 * 64 + 9) * 4 + 1]) << "neighbouring squares differ";

    // Every triangle faces out of the bed's boxes: for the mattress's top face the normals point up.
    int up = 0;
    // Takes the indices three at a time, one triangle each, and compares the direction given by
    // the winding with the stored normal of the first corner.
    for (std::size_t i = 0; i < m->indices.size(); i += 3) {
        const Vec3 a = m->positions[m->indices[i]], b = m->positions[m->indices[i + 1]],
                   c = m->positions[m->indices[i + 2]];
        const Vec3 n = glm::cross(b - a, c - a);
        // A triangle without area has no direction, and normalizing a zero vector would give NaN.
        if (glm::length(n) < 1e-9f) continue;
        const Vec3 stored = m->normals[m->indices[i]];
        EXPECT_GT(glm::dot(glm::normalize(n), stored), 0.f)
            << "triangle " << i / 3 << " winds against its normal";
        // Counts the triangles whose normal points almost straight up; the comparison adds 0 or 1.
        up += stored.y > 0.99f;
    }
    EXPECT_GT(up, 10);
}

TEST(GeneratedModel, TheAssetsRightIsTheEnginesRight) {
    // A block on the asset's right (glTF's -X) and in front of it (+Z).
    modelgen::Prop p;
    // Reading the file negates x, so the block from -1 to -0.5 must come back from 0.5 to 1, while
    // y and z stay as they are. Mirroring one axis also turns the winding round, so the reader
    // must reverse the order of the corners and mirror the normals too; the loop below checks
    // both.
    p.box(p.material({"M", {1, 1, 1, 1}}), {-1.f, 0.f, 0.5f}, {-0.5f, 0.2f, 1.f});
    std::vector<std::uint8_t> glb = modelgen::writeGlb(p);
    std::string err;
    auto m = mesh::parseModel(glb.data(), glb.size(), &err);
    ASSERT_TRUE(m) << err;
    expectVecNear(m->boundsMin, {0.5f, 0.f, 0.5f}, "lower corner");
    expectVecNear(m->boundsMax, {1.f, 0.2f, 1.f}, "upper corner");
    const Vec3 centre = (m->boundsMin + m->boundsMax) * 0.5f;
    for (std::size_t i = 0; i < m->indices.size(); i += 3) {
        const Vec3 a = m->positions[m->indices[i]], b = m->positions[m->indices[i + 1]],
                   c = m->positions[m->indices[i + 2]];
        // The block is convex, so the way from its centre to the middle of a triangle points
        // outward and can serve as the reference for winding and normal.
        const Vec3 out = (a + b + c) / 3.f - centre;
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), out), 0.f) << "triangle " << i / 3 << " winds inward";
        EXPECT_GT(glm::dot(m->normals[m->indices[i]], out), 0.f) << "normal " << i / 3 << " points inward";
    }
}

TEST(GeneratedModel, CommittedBedIsWhatTheGeneratorWrites) {
    std::vector<std::uint8_t> committed;
    std::string err;
    ASSERT_TRUE(mesh::readShippedFile(testing_support::sourceDir() + "/scenes/models/hospital_bed.glb",
                                      committed, &err))
        << err;
    // Compares byte for byte, so the generator must write the same bytes on every run. Any change
    // to the bed or to the writer needs the committed file written again.
    EXPECT_TRUE(committed == bedGlb()) << "scenes/models/hospital_bed.glb is stale: run wf-modelgen";
}

// A .gltf whose one buffer holds three zero positions, as a data URI; `mesh` is the mesh's JSON.
std::string gltfWith(const std::string& buffer, const std::string& accessorCount, const std::string& mode) {
    // The buffer is 36 bytes: three positions of three 4-byte floats. The accessor count and the
    // mode come from the caller, who can ask for more positions than fit or for something other
    // than triangles (mode 4 is triangles, 0 is points).
    return R"({"asset": {"version": "2.0"}, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "mode": )" +
           mode + R"(}]}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": )" +
           accessorCount + R"(, "type": "VEC3", "min": [0, 0, 0], "max": [0, 0, 0]}],
      "bufferViews": [{"buffer": 0, "byteLength": 36}],
      "buffers": [{"byteLength": 36, )" +
           buffer + "}]}";
}
// Base64 turns four characters into three bytes, so 48 characters fill the 36 bytes exactly.
const std::string kZeros = R"("uri": "data:application/octet-stream;base64,)" + std::string(48, 'A') + "\"";

TEST(ModelFiles, BrokenFilesAreRefusedWithTheReason) {
    testing_support::TempDir dir;
    modelgen::Prop badIndex;
    // Adding a material also provides the primitive with the same number, which is then filled by
    // hand with one triangle.
    const int mat = badIndex.material({"M", {1, 1, 1, 1}});
    badIndex.primitives[static_cast<std::size_t>(mat)].positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    badIndex.primitives[0].normals.assign(3, {0, 0, 1});
    badIndex.primitives[0].uvs.assign(3, {0, 0});
    // Three vertices allow the indices 0 to 2, so 7 points past the end.
    badIndex.primitives[0].indices = {0, 1, 7};
    std::vector<std::uint8_t> truncated = bedGlb();
    // Keeps the first half, so the file still starts as a proper binary but ends before its data
    // does.
    truncated.resize(truncated.size() / 2);

    struct Case {
        const char* what;
        std::string path;
        std::optional<std::vector<std::uint8_t>> bytes;  // written at `path` unless empty
        std::string reason;
    };
    // The two paths that leave the folder are refused for the path itself, with no file written.
    // The accessor that runs past its buffer asks for 30 positions, 360 bytes, where 36 exist.
    const Case cases[] = {
        {"a missing file", "models/none.glb", std::nullopt, "cannot read"},
        {"a climb out of the folder", "../bed.glb", std::nullopt, "inside the scenes folder"},
        {"an absolute path", "/tmp/bed.glb", std::nullopt, "inside the scenes folder"},
        {"not glTF at all", "models/text.glb", bytesOf("a hospital bed, honestly"),
         "not a usable glTF 2.0 file"},
        {"a cut-off binary", "models/cut.glb", truncated, "not a usable glTF 2.0 file"},
        {"an index past the vertices", "models/index.glb", modelgen::writeGlb(badIndex), "index 7"},
        {"a buffer in another file", "models/ext.gltf", bytesOf(gltfWith(R"("uri": "bed.bin")", "3", "4")),
         "only embedded data"},
        {"an accessor past its buffer", "models/long.gltf", bytesOf(gltfWith(kZeros, "30", "4")), "run past"},
        {"points only", "models/points.gltf", bytesOf(gltfWith(kZeros, "3", "0")), "no triangles"},
    };
    // One store serves all rows and remembers failures by path, so each row needs a path of its
    // own; a repeated one would return the earlier error.
    mesh::ModelStore store(dir.path());
    for (const Case& c : cases) {
        if (c.bytes) writeFile(dir.path() + "/" + c.path, *c.bytes);
        std::string err;
        EXPECT_FALSE(store.get(c.path, &err)) << c.what;
        // The message must name the file as well as the reason, because it is what a reader of the
        // log has to go by.
        EXPECT_NE(err.find(c.path), std::string::npos) << c.what << ": " << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.what << ": " << err;
    }
    // The same data, well formed, reads.
    writeFile(dir.path() + "/models/points.gltf", bytesOf(gltfWith(kZeros, "3", "4")));
    std::string err;
    EXPECT_FALSE(store.get("models/points.gltf", &err)) << "a failed read is remembered until the next scene";
    // A new store has no remembered failure, so it reads the corrected file from disk.
    mesh::ModelStore fresh(dir.path());
    EXPECT_TRUE(fresh.get("models/points.gltf", &err)) << err;
}

// A ward: a floor, the bed (drawn and colliding) at (2, 0, 3), and a capsule held over its blanket.
struct Ward : ::testing::Test {
    // Declared before the world, so it is destroyed after it and the folder is still there while
    // the world shuts down.
    testing_support::TempDir dir;
    std::unique_ptr<testing_support::World> world;

    // Each test calls this itself so that it can choose the model name. The real bed is written in
    // any case; the argument changes only what the scene refers to, in both the renderer and the
    // collider.
    void load(const std::string& bedMesh = "models/hospital_bed.glb") {
        writeFile(dir.path() + "/models/hospital_bed.glb", bedGlb());
        std::ofstream(dir.path() + "/build.json") << R"({"scenes": ["ward"]})";
        // The floor is 1 high and centred at -0.5, which puts its top at y = 0. The patient's
        // centre is at 2 and half its height is 0.8, so its feet start at 1.2, above the blanket.
        std::ofstream(dir.path() + "/ward.json") << R"({"scene": "ward", "objects": [
            {"id": "floor", "name": "Floor", "position": [0, -0.5, 0],
             "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
            {"id": "bed", "name": "Bed", "position": [2, 0, 3],
             "components": [{"type": "MeshRenderer", "mesh": ")"
                                                 << bedMesh << R"("},
                            {"type": "MeshCollider", "mesh": ")"
                                                 << bedMesh << R"("}]},
            {"id": "patient", "name": "Patient", "position": [2, 2, 2.7],
             "components": [{"type": "CharacterController", "radius": 0.3, "height": 1.6}]}]})";
        world =
            std::make_unique<testing_support::World>(testing_support::WorldOptions{.scenesDir = dir.path()});
        ASSERT_TRUE(world->load("ward"));
    }
    // Needs load() to have run, since the world is null before that.
    PhysicsWorld& physics() { return PhysicsWorld::of(world->engine()); }
};

TEST_F(Ward, RaysHitTheBedsTrianglesNotItsBox) {
    load();
    EXPECT_EQ(world->errors(), 0);
    auto* r = world->scene().find("Bed")->getComponent<render::MeshRenderer>();
    ASSERT_TRUE(r->model());
    EXPECT_EQ(r->model()->triangleCount(), modelgen::hospitalBed().triangleCount());

    struct Ray {
        const char* what;
        Vec3 from, dir;
        std::optional<float> distance;  // nullopt: misses the bed
    };
    // The bed stands at (2, 0, 3), so the distances follow from its measures: the blanket's top at
    // 0.65 gives 3 - 0.65 = 2.35, and the mattress's side at x = 2 - 0.42 gives 1.58. The ray at
    // height 0.2 passes right through the bed's bounds and must still miss, which a plain box
    // would not allow.
    const Ray rays[] = {
        {"down onto the blanket", {2, 3, 2.3f}, {0, -1, 0}, 3.f - 0.65f},
        {"down onto the pillow", {2, 3, 3.7f}, {0, -1, 0}, 3.f - 0.72f},
        {"across into the mattress's side", {0, 0.55f, 2.3f}, {1, 0, 0}, 2.f - 0.42f},
        {"across under the bed, between its legs", {0, 0.2f, 3}, {1, 0, 0}, std::nullopt},
        {"along past the head post, beside the bed", {2.6f, 0.5f, 0}, {0, 0, 1}, std::nullopt},
    };
    for (const Ray& ray : rays) {
        auto hit = physics().raycast(ray.from, ray.dir, 10.f);
        // False both when nothing is hit and when the ray hits something else, such as the floor.
        const bool bed = hit && hit->gameObject && hit->gameObject->name() == "Bed";
        if (!ray.distance) {
            EXPECT_FALSE(bed) << ray.what;
            // For a ray that should miss there may be no hit at all, so the lines that read it are
            // skipped.
            continue;
        }
        ASSERT_TRUE(bed) << ray.what;
        EXPECT_NEAR(hit->distance, *ray.distance, 1e-3f) << ray.what;
        // The dot product is 1 only when the surface faces straight back along the ray, which
        // shows that the normal is the face's own.
        EXPECT_NEAR(glm::dot(hit->normal, -ray.dir), 1.f, 1e-3f) << ray.what;
    }
}

TEST_F(Ward, TheCapsuleLandsOnTheBlanket) {
    load();
    GameObject* p = world->scene().find("Patient");
    auto* cc = p->getComponent<CharacterController>();
    // Each step goes down 4/60 m, so 90 steps ask for 6 m, far more than the 0.55 m between the
    // feet and the blanket. The capsule therefore stops because something holds it.
    for (int i = 0; i < 90; ++i) {
        cc->move(Vec3(0, -4.f / 60.f, 0));
        world->frames(1);
    }
    EXPECT_TRUE(cc->isGrounded());
    // Its feet (centre minus half its height) rest on the blanket's top, 0.65 m up (plus the capsule's
    // skin), not on the floor.
    EXPECT_NEAR(p->transform().position().y - 0.8f, 0.65f + cc->skinWidth(), 0.01f);
}

TEST_F(Ward, TheNavMeshGoesAroundTheBed) {
    load();
    auto* nav = world->engine().service<NavMesh>();
    // The null check comes first, so a missing service fails the test without being used.
    ASSERT_TRUE(nav && nav->hasMesh());
    // Foot end to head end of the bed on the floor: the straight way is blocked.
    const Vec3 from(2, 0, 0.8f), to(2, 0, 5.2f);
    const std::vector<Vec3> path = nav->findPath(from, to);
    // A straight way would have only its two ends, so a third point means a turn.
    ASSERT_GE(path.size(), 3u) << "the path bends round the bed";
    float length = 0;
    for (std::size_t i = 1; i < path.size(); ++i) length += glm::length(path[i] - path[i - 1]);
    // The straight line is 4.4 m, so the path has to be longer than 4.9 m.
    EXPECT_GT(length, glm::length(to - from) + 0.5f);
    // Looks at the path's points inside the bed's outline, slightly narrowed. The height limit of
    // 0.3 restricts this to points near the floor.
    for (const Vec3& q : path)
        EXPECT_FALSE(q.x > 1.5f && q.x < 2.5f && q.z > 2.f && q.z < 4.f && q.y < 0.3f)
            << "a point under the bed";
}

TEST_F(Ward, AMissingModelIsLoggedAndTheSceneRunsOn) {
    load("models/missing_bed.glb");
    world->frames(10);
    EXPECT_TRUE(world->logged("MeshRenderer on 'Bed': model 'models/missing_bed.glb': cannot read"));
    EXPECT_TRUE(world->logged("MeshCollider on 'Bed': model 'models/missing_bed.glb': cannot read"));
    // One error for the renderer and one for the collider, each logged once although ten frames
    // have run.
    EXPECT_EQ(world->errors(), 2);
    EXPECT_FALSE(world->scene().find("Bed")->getComponent<render::MeshRenderer>()->model());
    // The ray starts at 3 and is 2.8 long, so it ends at 0.2 and cannot reach the floor; any hit
    // would come from a collider left at the bed.
    EXPECT_FALSE(physics().raycast({2, 3, 2.3f}, {0, -1, 0}, 2.8f)) << "nothing to hit above the floor";
}

}  // namespace
