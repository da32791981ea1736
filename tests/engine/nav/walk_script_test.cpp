// The input script's walking verbs on a small fixture: a player capsule steered only by the movement
// axes and the touch pad, a floor with a wall across it, and a closed pen.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "engine/core/scene.h"
#include "engine/input/input_script.h"
#include "engine/physics/character_controller.h"
#include "support/world.h"

namespace {

using namespace engine;

/// A player as a game would make one: moves its capsule from "Horizontal"/"Vertical" relative to where
/// it faces, turns by the touch pad (its own degrees per unit, which the script does not know), and
/// pitches its camera child. It records whether it was ever inside the wall.
class Pilot : public Behaviour {
public:
    static constexpr float kDegreesPerUnit = 7.f;
    float speed = 4.f;
    float pitch = 0.f;
    bool insideWall = false;
    float fall = 0;
    void update() override {
        const Vec2 pad = input().getTouchpad("Touchpad");
        transform().rotate(Vec3(0.f, pad.x * kDegreesPerUnit, 0.f));
        pitch = std::clamp(pitch + pad.y * kDegreesPerUnit, -80.f, 80.f);
        transform().children()[0]->setLocalEulerAngles(Vec3(-pitch, 0.f, 0.f));
    }
    void fixedUpdate() override {
        auto* cc = gameObject().getComponent<CharacterController>();
        const float dt = time().fixedDeltaTime;
        fall = cc->isGrounded() ? -1.f : fall - 9.81f * dt;
        Vec3 move = transform().forward() * input().getAxis("Vertical") +
                    transform().right() * input().getAxis("Horizontal");
        move.y = 0;
        if (glm::length(move) > 1.f) move = glm::normalize(move);
        cc->move((move * speed + Vec3(0, fall, 0)) * dt);
        const Vec3 p = transform().position();
        // The wall spans x -6..6 at z 4.5..5.5; the capsule's radius is 0.4.
        if (p.x > -5.6f && p.x < 5.6f && p.z > 4.1f && p.z < 5.9f) insideWall = true;
    }
};

struct WalkScript : ::testing::Test {
    testing_support::TempDir dir;
    std::unique_ptr<testing_support::World> world;
    std::optional<InputScript> script;
    int frame = 0;

    void SetUp() override {
        std::ofstream(dir.path() + "/build.json") << R"({"scenes": ["walk"]})";
        // A 30 x 30 floor, a wall across it at z = 5 (gaps beyond x = +-6), a pen of four walls round
        // (0, -10), a goal marker beyond the wall and the player at the origin facing +z.
        std::ofstream(dir.path() + "/walk.json") << R"({"scene": "walk",
          "settings": {"nav": {"agentRadius": 0.4, "agentHeight": 1.8}},
          "objects": [
            {"id": "floor", "name": "Floor", "position": [0, -0.5, 0],
             "components": [{"type": "BoxCollider", "size": [30, 1, 30]}]},
            {"id": "wall", "name": "Wall", "position": [0, 1, 5],
             "components": [{"type": "BoxCollider", "size": [12, 2, 1]}]},
            {"id": "penN", "name": "PenN", "position": [0, 1, -8],
             "components": [{"type": "BoxCollider", "size": [5, 2, 0.5]}]},
            {"id": "penS", "name": "PenS", "position": [0, 1, -12],
             "components": [{"type": "BoxCollider", "size": [5, 2, 0.5]}]},
            {"id": "penE", "name": "PenE", "position": [2.5, 1, -10],
             "components": [{"type": "BoxCollider", "size": [0.5, 2, 4.5]}]},
            {"id": "penW", "name": "PenW", "position": [-2.5, 1, -10],
             "components": [{"type": "BoxCollider", "size": [0.5, 2, 4.5]}]},
            {"id": "goal", "name": "Goal", "position": [0, 0, 10]},
            {"id": "lamp", "name": "Lamp", "position": [6, 4.5, 6]},
            {"id": "player", "name": "Player", "tag": "Player", "position": [0, 1, 0],
             "components": [{"type": "CharacterController", "radius": 0.4, "height": 1.8},
                            {"type": "Pilot"}],
             "children": [{"id": "cam", "name": "Camera", "tag": "MainCamera", "position": [0, 0.7, 0]}]}
          ]})";
        world = std::make_unique<testing_support::World>(testing_support::WorldOptions{
            .scenesDir = dir.path(), .registerTypes = [](Registry& r) { r.add<Pilot>("Pilot"); }});
        ASSERT_TRUE(world->load("walk"));
    }
    void play(const std::string& text, double seconds) {
        std::string err;
        script = InputScript::parse(text, &err);
        ASSERT_TRUE(script) << err;
        run(seconds);
    }
    /// Steps the current script on.
    void run(double seconds) {
        for (const long end = frame + long(std::ceil(seconds * 60)); frame < end; ++frame) {
            script->apply(world->engine(), frame / 60.0);
            world->frames(1);
        }
    }
    GameObject& player() { return *world->scene().findByFileId("player"); }
    Pilot& pilot() { return *player().getComponent<Pilot>(); }
    /// The index of the first trace line holding `fragment`, or -1.
    int line(const std::string& fragment) const {
        const auto& t = world->trace();
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t[i].find(fragment) != std::string::npos) return int(i);
        return -1;
    }
    float distanceTo(Vec3 p) {
        const Vec3 q = player().transform().position();
        return glm::length(Vec2(p.x - q.x, p.z - q.z));
    }
};

TEST_F(WalkScript, WalksAroundTheWallByTheAxesAndTheLookAndArrives) {
    // The later lines are held until the walk ends: the absolute one runs at once then, "+1" a second on.
    play("0.5 walkto goal\n1 press Arrived\n+1 press Later\n", 20);
    ASSERT_GE(line("\"walk.arrive\""), 0) << "the walk arrives";
    EXPECT_LT(distanceTo({0, 0, 10}), 0.6f + 0.05f);
    EXPECT_FALSE(pilot().insideWall) << "the walk went round the wall, not through it";
    EXPECT_EQ(line("\"walk.stuck\""), -1);
    EXPECT_EQ(world->errors(), 0);
    // The view was turned by the pad to face the way it walked: the goal is roughly ahead at the end.
    const Vec3 f = player().transform().forward();
    const Vec3 d = Vec3(0, 0, 10) - player().transform().position();
    EXPECT_GT(glm::dot(glm::normalize(Vec2(f.x, f.z)), glm::normalize(Vec2(d.x, d.z))), 0.7f);
    const int arrive = line("\"walk.arrive\"");
    const int arrived = line(R"("verb":"press","arg":"Arrived")");
    const int later = line(R"("verb":"press","arg":"Later")");
    ASSERT_GT(arrived, arrive) << "a line after the walk waits for it";
    ASSERT_GT(later, arrived);
    auto frameOf = [&](int i) { return std::stoi(world->trace()[i].substr(9)); };
    EXPECT_EQ(frameOf(later) - frameOf(arrived), 60) << "+1 is a second after the line before it";
    // Straight through it would take 2.5 s at 4 units/s; round it, past a gap's corner, over 16 units.
    EXPECT_GT(frameOf(arrive), 30 + 4 * 60) << "the walk went the long way round";
    EXPECT_EQ(world->input().getAxis("Vertical"), 0.f) << "the walk releases the axes";
    EXPECT_EQ(world->input().getAxis("Horizontal"), 0.f);
}

// A player that runs (15 units/s: a quarter unit a frame) still stops inside a radius narrower than one
// frame's stride, as a thumb eases off the stick near the spot, round the wall and in the open alike.
TEST_F(WalkScript, ARunningPlayerEasesIntoARadiusNarrowerThanItsStride) {
    pilot().speed = 15.f;
    play("0 walkto goal 0.05\n+0 walkto 3 1 12 0.05\n", 12);
    EXPECT_EQ(line("\"walk.stuck\""), -1);
    const int first = line(R"("walk.arrive","target":"goal")");
    ASSERT_GE(first, 0) << "the run round the wall arrives";
    ASSERT_GE(line(R"("walk.arrive","target":"3 1 12")"), first);
    EXPECT_LT(distanceTo({3, 0, 12}), 0.05f + 1e-3f);
    EXPECT_FALSE(pilot().insideWall);
}

TEST_F(WalkScript, ATargetInsideAClosedPenIsAStuckWalkWithThePlayersPosition) {
    play("0 walkto 0 1 -10 0.5\n+0 press After\n", 20);
    const int stuck = line("\"walk.stuck\"");
    ASSERT_GE(stuck, 0);
    EXPECT_EQ(line("\"walk.arrive\""), -1);
    const std::string& l = world->trace()[stuck];
    EXPECT_NE(l.find(R"("target":"0 1 -10")"), std::string::npos) << l;
    EXPECT_NE(l.find("\"x\":"), std::string::npos) << l;
    EXPECT_GT(distanceTo({0, 0, -10}), 1.5f) << "the pen kept the player out";
    EXPECT_GT(line(R"("arg":"After")"), stuck) << "the script goes on after a stuck walk";
    EXPECT_TRUE(world->logged("is stuck"));
    // The player stands still once the walk has given up.
    const Vec3 at = player().transform().position();
    run(1);
    EXPECT_LT(glm::length(player().transform().position() - at), 0.01f);
}

TEST_F(WalkScript, LookatTurnsTheViewByThePadToFaceTheTarget) {
    const Vec3 start = player().transform().position();
    play("0 lookat lamp\n", 5);
    ASSERT_GE(line("\"look.arrive\""), 0);
    const Transform& cam = *player().transform().children()[0];
    const Vec3 d = glm::normalize(Vec3(6, 4.5f, 6) - cam.position());
    EXPECT_GT(glm::dot(cam.forward(), d), std::cos(glm::radians(1.5f)));
    EXPECT_GT(pilot().pitch, 10.f) << "the lamp is above: the camera pitched up";
    EXPECT_LT(glm::length(player().transform().position() - start), 0.05f) << "a look does not walk";
}

TEST_F(WalkScript, WaitHoldsUntilAMatchingEventOrItsTimeout) {
    play("0 wait log msg=ready timeout=5\n0 press Held\n", 1);
    EXPECT_EQ(line(R"("arg":"Held")"), -1) << "held while nothing matches";
    log::info("not yet");
    run(0.5);
    EXPECT_EQ(line(R"("arg":"Held")"), -1);
    log::info("ready");
    run(0.1);
    EXPECT_GT(line(R"("arg":"Held")"), line(R"("msg":"ready")")) << "the press runs once the event came";
    EXPECT_EQ(world->errors(), 0);
    play("0 wait scene.loaded name=Nowhere timeout=1\n", 2);
    EXPECT_TRUE(world->logged("no 'scene.loaded' event within 1 s"));
    EXPECT_TRUE(script->done());
}

TEST(InputScriptWalkVerbs, BadArgumentsNameTheirLine) {
    struct Row {
        const char* text;
        const char* error;
    };
    const Row rows[] = {
        {"0 walkto", "line 1: 'walkto' needs a target"},
        {"0 walkto goal -1", "line 1: walk radius is not a positive number"},
        {"0 walkto 1 2 3 0.5 9", "line 1: 'walkto' takes a target and a radius"},
        {"0 walkto 1 2", "line 1: 'walkto' needs a target"},
        {"0 lookat goal 2", "line 1: 'lookat' takes a target only"},
        {"0 wait", "line 1: 'wait' needs an event name"},
        {"0 wait x =1", "line 1: '=1' has no field name"},
        {"0 wait x timeout=soon", "line 1: wait timeout is not a positive number"},
        {"+ press E", "line 1: '+' is not a time"},
        {"0 press E\n+x press E", "line 2: '+x' is not a time"},
    };
    for (const Row& r : rows) {
        std::string err;
        EXPECT_FALSE(InputScript::parse(r.text, &err)) << r.text;
        EXPECT_NE(err.find(r.error), std::string::npos) << r.text << " -> " << err;
    }
    std::string err;
    auto s = InputScript::parse(
        "0 walkto goal\n0 walkto 1 0 2 1.5\n3 lookat lamp\n+2 wait gui.button label=Try again\n", &err);
    ASSERT_TRUE(s) << err;
    EXPECT_EQ(s->commands()[3].args, (std::vector<std::string>{"gui.button", "label=Try", "again"}));
    EXPECT_TRUE(s->commands()[3].relative);
}

}  // namespace
