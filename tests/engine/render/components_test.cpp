// Render components headless: which camera draws, the effect values it carries, particles as state,
// scene-file fields, and the trace of view changes.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/scene.h"
#include "engine/render/components.h"
#include "meshes.h"
#include "support/world.h"

namespace {

using namespace engine;
using render::Camera;

// One row of the table: the state of two cameras, A created before B, and the name of the object
// whose camera should draw.
struct CamCase {
    const char* name;
    float depthA, depthB;
    bool enabledA, enabledB, activeA, activeB;
    const char* expect;  // "" = none
};

TEST(RenderCamera, ActiveEnabledCameraWithHighestDepthDraws) {
    // Each row changes what matters to the choice. With depths 1 and 1 the first created, A, wins;
    // with A at depth 5 on an inactive object, B wins at depth 1, so depth counts only among
    // cameras that are enabled and on active objects.
    const CamCase cases[] = {
        {"higher depth wins", 0, 1, true, true, true, true, "B"},
        {"order breaks a tie", 1, 1, true, true, true, true, "A"},
        {"a disabled camera is skipped", 0, 1, true, false, true, true, "A"},
        {"an inactive object's camera is skipped", 5, 1, true, true, false, true, "B"},
        {"negative depths compare too", -2, -1, true, true, true, true, "B"},
        {"no camera left", 0, 0, false, false, true, true, ""},
    };
    for (const CamCase& c : cases) {
        // A new world for each row, so that cameras of earlier rows cannot be chosen.
        testing_support::World w;
        Scene& s = w.emptyScene();
        GameObject& a = s.createObject("A");
        GameObject& b = s.createObject("B");
        auto& ca = a.addComponent<Camera>();
        auto& cb = b.addComponent<Camera>();
        ca.depth = c.depthA;
        cb.depth = c.depthB;
        ca.setEnabled(c.enabledA);
        cb.setEnabled(c.enabledB);
        a.setActive(c.activeA);
        b.setActive(c.activeB);
        Camera* got = render::activeCamera(s);
        // No camera is a null pointer, which is turned into the empty name that the last row
        // expects.
        EXPECT_EQ(got ? got->gameObject().name() : "", std::string(c.expect)) << c.name;
    }
}

TEST(RenderCamera, EffectsComeFromTheDrawingCamerasObject) {
    testing_support::World w;
    Scene& s = w.emptyScene();
    GameObject& player = s.createObject("FirstPersonCharacter");
    player.addComponent<Camera>();
    auto& blur = player.addComponent<render::MotionBlur>();
    auto& vig = player.addComponent<render::Vignette>();
    blur.blurAmount = 0.8f;
    vig.intensity = 0.603f;
    // The view state is a copy of the values at the time of the call, so it has to be asked for
    // again after each change.
    render::ViewState v = render::viewState(s);
    EXPECT_EQ(v.camera, player.getComponent<Camera>());
    EXPECT_FLOAT_EQ(v.blur, 0.8f);
    EXPECT_FLOAT_EQ(v.vignette, 0.603f);
    vig.setEnabled(false);
    // A disabled effect counts as strength 0, even though its intensity field still holds 0.603.
    EXPECT_FLOAT_EQ(render::viewState(s).vignette, 0.f);
    // A cutscene camera without effects takes over: the view is plain.
    GameObject& cut = s.createObject("Camera2");
    // Depth 3 beats the first camera, which was left at its default depth. That camera and its
    // blur stay enabled, so a blur of 0 below shows that effects are not shared between cameras.
    cut.addComponent<Camera>().depth = 3;
    v = render::viewState(s);
    EXPECT_EQ(v.camera->gameObject().name(), "Camera2");
    EXPECT_FLOAT_EQ(v.blur, 0.f);
}

TEST(RenderCamera, ViewLooksAlongForward) {
    testing_support::World w;
    Scene& s = w.emptyScene();
    GameObject& o = s.createObject("cam");
    auto& cam = o.addComponent<Camera>();
    o.transform().setPosition(Vec3(1, 2, 3));
    o.transform().setEulerAngles(Vec3(0, 90, 0));  // facing +X
    // A point 5 ahead of the camera should land on the view axis at (0, 0, -5). The camera stands
    // away from the origin, so both the translation and the rotation of the matrix are tested.
    const Vec4 p = cam.view() * Vec4(Vec3(1, 2, 3) + o.transform().forward() * 5.f, 1.f);
    EXPECT_NEAR(p.x, 0, 1e-4);
    EXPECT_NEAR(p.y, 0, 1e-4);
    EXPECT_NEAR(p.z, -5, 1e-4) << "GL's view space looks down -Z";
    // A point one unit to the camera's right must come out at x = 1; a mirrored view would pass
    // the forward check above and give -1 here.
    const Vec4 r = cam.view() * Vec4(Vec3(1, 2, 3) + o.transform().right(), 1.f);
    EXPECT_NEAR(r.x, 1, 1e-4) << "the object's right is the screen's right";
}

TEST(RenderCamera, SwitchingCamerasAndEffectsIsTraced) {
    testing_support::World w({.scenesDir = testing_support::sourceDir() + "/tests/engine/render/fixtures"});
    ASSERT_TRUE(w.load("cameras"));
    w.frames(1);
    // The first frame with a camera traces the view once.
    ASSERT_EQ(w.events("camera.view").size(), 1u);
    EXPECT_NE(w.events("camera.view")[0].find("\"camera\":\"Camera1\""), std::string::npos);
    w.scene().find("Camera1")->setActive(false);
    // Both switches happen before the next frame, so the trace sees one change from Camera1 to
    // Camera2. Two frames are run and still only one event is added: an unchanged view is not
    // traced again.
    w.scene().findByFileId("c2")->setActive(true);
    w.frames(2);
    ASSERT_EQ(w.events("camera.view").size(), 2u);
    EXPECT_NE(w.events("camera.view")[1].find("\"camera\":\"Camera2\""), std::string::npos);
    w.scene().settings().fogDensity = 0.003f;
    w.frames(1);
    // The fog had already been traced once before this change, so the new density is the second
    // entry.
    ASSERT_EQ(w.events("fog").size(), 2u);
    EXPECT_NE(w.events("fog")[1].find("0.003"), std::string::npos);
}

TEST(RenderParticles, PlayStopBurstAndCycleEnd) {
    testing_support::World w({.scenesDir = testing_support::sourceDir() + "/tests/engine/render/fixtures"});
    ASSERT_TRUE(w.load("cameras"));
    auto* ps = w.scene().find("Sparks")->getComponent<render::ParticleSystem>();
    ASSERT_TRUE(ps);
    EXPECT_FALSE(ps->isPlaying()) << "playOnAwake false";
    EXPECT_EQ(ps->particleCount(), 0);
    ps->play();
    EXPECT_TRUE(ps->isPlaying());
    // No frame has run since play, so these five come from the call itself and not from emission
    // over time.
    EXPECT_EQ(ps->particleCount(), 5) << "the burst comes with play";
    w.seconds(0.1);
    EXPECT_GT(ps->particleCount(), 5) << "emission adds particles over time";
    // The cycle ends at 0.5 s and the last particle dies 0.25 s later: then it is no longer playing.
    w.seconds(0.5);
    // About 0.6 s in, the cycle is over, but particles emitted shortly before 0.5 s live until
    // nearly 0.75 s, and the system counts as playing while they do.
    EXPECT_TRUE(ps->isPlaying());
    // Now about 0.85 s in, past the death of the last particle at 0.75 s.
    w.seconds(0.25);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);
    ps->emit(3);
    EXPECT_EQ(ps->particleCount(), 3) << "a burst without playing";
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(w.events("particles.play").size(), 1u);
    // The cycle running out is traced as a stop, though nobody called stop. The burst from emit
    // adds neither a play nor a stop.
    EXPECT_EQ(w.events("particles.stop").size(), 1u);

    // Paused game: particles freeze.
    ps->play();
    // Frames still run at time scale 0, but no game time passes in them, so neither count nor
    // position may change.
    w.engine().setTimeScale(0);
    const int n = ps->particleCount();
    // Taking the front particle needs a list that is not empty; the burst that comes with play
    // provides for that.
    const Vec3 p0 = ps->particles().front().position;
    w.frames(10);
    EXPECT_EQ(ps->particleCount(), n);
    EXPECT_EQ(ps->particles().front().position, p0);
    w.engine().setTimeScale(1);
    // With true the living particles are removed at once, unlike the plain stop in the looping
    // test, which lets them live out their time.
    ps->stop(true);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST(RenderParticles, LoopingSystemKeepsPlayingUntilStopped) {
    testing_support::World w;
    Scene& s = w.emptyScene();
    auto& ps = s.createObject("smoke").addComponent<render::ParticleSystem>();
    ps.playOnAwake = false;
    ps.duration = 0.5f;
    ps.maxParticles = 4;
    // At 100 a second the cap of 4 is reached in about 0.04 s.
    ps.emissionRate = 100;
    ps.play();
    // Four cycles of 0.5 s. The test never sets looping, so it relies on that being the default.
    w.seconds(2);
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_EQ(ps.particleCount(), 4) << "capped at maxParticles";
    ps.stop();
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_EQ(ps.particleCount(), 4) << "stopping lets alive particles fly on";
    // Nothing new is emitted after the stop, so the count falls to zero once the default lifetime
    // has run out, which must happen within this time.
    w.seconds(2.1);
    EXPECT_EQ(ps.particleCount(), 0);
}

// Particles advance only while their object is active in the active scene: one switched off freezes, one
// that wakes late (its object started off) runs from then on, and one destroyed with its object is let go.
TEST(RenderParticles, OnlySystemsOfActiveObjectsAdvance) {
    testing_support::World w;
    Scene& s = w.emptyScene();
    // Builds a system whose count can only grow while it advances: no burst, 20 particles a
    // second, a lifetime of 100 s that outlasts the test, and a cap of 1000 far above the roughly
    // 30 that 1.5 s can emit. An unchanged count therefore means that it stood still.
    auto make = [&](const char* name, bool active) -> render::ParticleSystem& {
        GameObject& o = s.createObject(name);
        o.setActive(active);
        auto& ps = o.addComponent<render::ParticleSystem>();
        ps.burstCount = 0;
        ps.emissionRate = 20;
        ps.maxParticles = 1000;
        ps.startLifetime = 100;
        return ps;
    };
    render::ParticleSystem& on = make("on", true);
    render::ParticleSystem& off = make("off", true);
    render::ParticleSystem& late = make("late", false);
    render::ParticleSystem& gone = make("gone", true);
    w.seconds(0.5);
    const int onAtHalf = on.particleCount();
    EXPECT_GT(onAtHalf, 0);
    off.gameObject().setActive(false);
    const int offFrozen = off.particleCount();
    // From here on the reference gone must not be used; the frames that follow check that the
    // destroyed system is no longer advanced.
    s.destroy(gone.gameObject());
    late.gameObject().setActive(true);
    // Its object was inactive from the start, so the test starts it by hand after waking the
    // object.
    late.play();
    w.seconds(0.5);
    EXPECT_GT(on.particleCount(), onAtHalf);
    EXPECT_EQ(off.particleCount(), offFrozen) << "a switched-off system does not advance";
    EXPECT_GT(late.particleCount(), 0) << "a system woken late advances";
    off.gameObject().setActive(true);
    w.seconds(0.5);
    EXPECT_GT(off.particleCount(), offFrozen) << "switched on again, it goes on";
}

TEST(RenderScene, FieldsFromSceneFilesAndBadNames) {
    testing_support::World w;
    // Scene files are written into the folder this world already loads from, so they can be loaded
    // by name.
    const std::string dir = w.runtime().files().dir();
    // Wraps a list of components in the smallest scene needed: one object with the id "o", by
    // which the test finds it again.
    auto write = [&](const std::string& name, const std::string& comps) {
        std::ofstream(dir + "/" + name + ".json")
            << R"({"scene": ")" << name << R"(", "objects": [{"id": "o", "components": [)" << comps << "]}]}";
    };
    write("good",
          R"({"type": "MeshRenderer", "primitive": "Capsule", "color": [1, 0, 0], "emissive": [0, 0.5, 0]},
                     {"type": "Light", "lightType": "Spot", "spotAngle": 40, "range": 12})");
    ASSERT_TRUE(w.load("good"));
    auto* mr = w.scene().findByFileId("o")->getComponent<render::MeshRenderer>();
    auto* light = w.scene().findByFileId("o")->getComponent<render::Light>();
    ASSERT_TRUE(mr && light);
    EXPECT_EQ(mr->primitive, render::Primitive::Capsule);
    // The file gives three numbers for the color; the missing alpha becomes 1.
    EXPECT_EQ(mr->color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(light->type, render::LightType::Spot);
    EXPECT_FLOAT_EQ(light->spotAngle, 40);

    write("bad", R"({"type": "MeshRenderer", "primitive": "Teapot"})");
    // Validation reports the unknown primitive as a single issue with a readable message, while
    // loading the same file just returns false.
    const auto issues = w.runtime().files().validate(w.runtime().files().pathOf("bad"));
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_NE(issues[0].message.find("expected a primitive"), std::string::npos) << issues[0].text();
    EXPECT_FALSE(w.load("bad")) << "a broken file loads nothing";
}

TEST(RenderScene, ShownTouchControls) {
    testing_support::World w;
    Scene& s = w.emptyScene();
    // "E" is in both lists, so the merged result must hold it once, at its place in the scene's
    // list.
    s.settings().controls = {"stick", "E"};
    GameObject& player = s.createObject("Player");
    player.setTag("Player");
    GameObject& group = s.createObject("m1");
    group.addComponent<render::OnScreenControls>().controls = {"E", "touchpad", "key:Space"};
    using V = std::vector<std::string>;
    EXPECT_EQ(render::shownControls(s), (V{"stick", "E", "touchpad", "key:Space"})) << "merged, once each";
    group.setActive(false);
    EXPECT_EQ(render::shownControls(s), (V{"stick", "E"})) << "a group switched off hides";
    player.setActive(false);
    EXPECT_EQ(render::shownControls(s), V{}) << "no player in play: the scene's list hides too";
    group.setActive(true);
    // The group's list does not depend on the player: it shows while its own object is active,
    // even with the player still off.
    EXPECT_EQ(render::shownControls(s), (V{"E", "touchpad", "key:Space"}));
}

TEST(RenderMeshes, EveryPrimitiveIsClosedOrFacesItsNormal) {
    // The bound of 6 matches the six primitives in the switch below. A new one is left untested
    // until the bound is raised and a case with its size is added.
    for (int i = 0; i < 6; ++i) {
        const auto p = static_cast<render::Primitive>(i);
        const auto m = render::detail::buildPrimitive(p);
        ASSERT_FALSE(m.indices.empty()) << render::primitiveName(p);
        ASSERT_EQ(m.indices.size() % 3, 0u);
        // The bounds start inside out, so the first vertex sets both.
        Vec3 lo(1e9f), hi(-1e9f);
        for (std::size_t v = 0; v < m.vertexCount(); ++v) {
            // A vertex is six floats, the position and then the normal, so vertex v starts at v *
            // 6 and its normal at v * 6 + 3.
            const Vec3 pos(m.vertices[v * 6], m.vertices[v * 6 + 1], m.vertices[v * 6 + 2]);
            lo = glm::min(lo, pos);
            hi = glm::max(hi, pos);
        }
        for (std::size_t t = 0; t < m.indices.size(); t += 3) {
            auto at = [&](std::uint32_t k) {
                return Vec3(m.vertices[k * 6], m.vertices[k * 6 + 1], m.vertices[k * 6 + 2]);
            };
            const Vec3 n(m.vertices[m.indices[t] * 6 + 3], m.vertices[m.indices[t] * 6 + 4],
                         m.vertices[m.indices[t] * 6 + 5]);
            // The cross product of two edges points to the side from which the corners run
            // counterclockwise. It must not point against the normal of the triangle's first
            // corner, or the face would be wound backwards. Zero is allowed, so a triangle without
            // area passes.
            const Vec3 c =
                glm::cross(at(m.indices[t + 1]) - at(m.indices[t]), at(m.indices[t + 2]) - at(m.indices[t]));
            EXPECT_GE(glm::dot(c, n), 0.f) << render::primitiveName(p) << " triangle " << t / 3;
        }
        // The switch pins the unit sizes that scenes scale from: a capsule or cylinder, for
        // instance, is 2 high and 1 wide.
        const Vec3 size = hi - lo;
        switch (p) {
            case render::Primitive::Box:
                EXPECT_NEAR(size.x, 1, 1e-5);
                EXPECT_NEAR(size.y, 1, 1e-5);
                break;
            case render::Primitive::Sphere:
                EXPECT_NEAR(size.y, 1, 1e-5);
                EXPECT_NEAR(size.x, 1, 1e-3);
                break;
            case render::Primitive::Capsule:
                EXPECT_NEAR(size.y, 2, 1e-5);
                EXPECT_NEAR(size.x, 1, 1e-3);
                break;
            case render::Primitive::Cylinder:
                EXPECT_NEAR(size.y, 2, 1e-5);
                EXPECT_NEAR(size.x, 1, 1e-3);
                break;
            // The plane lies flat, 10 wide with no height, while the quad below stands upright
            // with no depth.
            case render::Primitive::Plane:
                EXPECT_NEAR(size.x, 10, 1e-5);
                EXPECT_NEAR(size.y, 0, 1e-5);
                break;
            case render::Primitive::Quad:
                EXPECT_NEAR(size.x, 1, 1e-5);
                EXPECT_NEAR(size.z, 0, 1e-5);
                break;
        }
    }
}

}  // namespace
