// The second floor played through: its input script run headless from the stairwell landing to the
// basement door, and in process what a script cannot show: the police post, the evidence cage and the
// basement door stay shut without their key or code (the post's lock and the cage hold the player out),
// the radio's view follows the player in and out of its zone, and the burning board that falls near the
// end leaves a way past it.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/runtime/runtime.h"
#include "game/register.h"
#include "levels_fixture.h"
#include "support/world.h"

namespace {

using levels_fixture::Lines;
using levels_fixture::scenesDir;
Lines runScript(const std::string& scene, const std::string& input, double seconds) {
    return levels_fixture::playScript(scene, input, seconds);
}

// This is a plain substring match, so a fragment has to copy the trace's spelling, quotes and
// field order exactly, but may leave out whatever comes before or after it on the line.
bool has(const std::string& line, const std::string& fragment) {
    return line.find(fragment) != std::string::npos;
}

TEST(LevelBScripts, TheSecondFloorPlaysFromTheLandingThroughBothKeysAndTheCageToTheBasement) {
    // Walked back out of the police post, the player comes through the radio's zone again, whose caption
    // went on the first visit: no error line.
    const Lines trace = runScript("Floor2", "Floor2.input", 41);
    // Each entry is a fragment of one trace line. Other lines may come between two matches, but
    // the matches must come in this order.
    const Lines inOrder = {
        R"("ev":"story.start","object":"FloorCaptions")",
        R"("ev":"object.active","name":"Line0","active":true)",
        R"("ev":"object.active","name":"PostLocked","active":true)",
        R"("ev":"object.active","name":"ChartNote","active":true)",
        R"("ev":"object.active","name":"PostKey","active":false)",
        R"("ev":"clip.play","object":"Rectangle078","clip":"policeDoor")",
        R"("ev":"object.destroyed","name":"PostDoorLock")",
        R"("ev":"object.active","name":"RadioCaption","active":true)",
        R"("ev":"camera.effects","camera":"FirstPersonCharacter","blur":0.8,"vignette":0.603)",
        R"("ev":"gui.button","label":"2")",
        R"("ev":"gui.button","label":"4")",
        R"("ev":"object.active","name":"CageLock","active":false)",
        R"("ev":"clip.play","object":"EvidenceCage","clip":"passwordGate")",
        R"("ev":"object.active","name":"BasementKey","active":false)",
        R"("ev":"clip.play","object":"CeilingBoard","clip":"woodDrop")",
        R"("ev":"object.active","name":"Barricade","active":true)",
        R"("ev":"object.active","name":"DropCaption","active":true)",
        R"("ev":"object.active","name":"Loading","active":true)",
        R"("ev":"scene.request","name":"Past2")",
        R"("ev":"scene.loaded","name":"Past2")",
    };
    // The position is kept from one event to the next, so each search resumes at the line where
    // the previous event was found and never looks further back. An event that happens too early
    // therefore counts as missing.
    std::size_t at = 0;
    for (const std::string& ev : inOrder) {
        while (at < trace.size() && !has(trace[at], ev)) ++at;
        // Stopping at the first missing event matters: the position is then at the end of the
        // trace, so every later entry would fail too and hide the one that counts.
        ASSERT_LT(at, trace.size()) << "missing, or out of order: " << ev;
    }
    // Only the second floor's own lines: what the next scene logs is that scene's business.
    int loads = 0;
    for (const std::string& l : trace) {
        // The counter goes up only on lines that report a loaded scene, and the second such line
        // ends the loop before its own checks run. Errors up to that load fail the test; later
        // ones are not looked at.
        if (has(l, R"("ev":"scene.loaded")") && ++loads == 2) break;
        EXPECT_FALSE(has(l, R"("ev":"error")")) << l;
        EXPECT_FALSE(has(l, R"("ev":"scene.request","name":"MainTitle_Hospital")")) << l;
    }
    // Proves the loop stopped at the second load. With fewer loads it would have run to the end of
    // the trace instead.
    EXPECT_EQ(loads, 2);
}

// googletest builds a new fixture object for each test, so every test has its own world, and a key
// taken or a door opened in one doesn't carry over to the next.
struct SecondFloor : ::testing::Test {
    testing_support::World world{testing_support::WorldOptions{scenesDir(), levels_fixture::newGame, ""}};

    void SetUp() override {
        // A failed assertion in SetUp keeps the test body from running, so the bodies can look up
        // objects without checking that the scene loaded.
        ASSERT_TRUE(world.load("Floor2"));
        world.frames(2);
    }
    // Looks the object up again on each call instead of keeping a pointer, because play destroys
    // some objects; the tests read a null result as "gone". Callers that dereference the result
    // need the object to exist.
    engine::GameObject* byId(const std::string& id) { return world.scene().findByFileId(id); }
    engine::Vec3 playerAt() { return byId("player")->transform().position(); }
    // Sets the position directly, so nothing between the old and new place can stop the player.
    // The two frames let the scene react to the new position before the caller checks anything.
    void teleport(engine::Vec3 p) {
        byId("player")->transform().setPosition(p);
        world.frames(2);
    }
    void pressE() {
        world.input().tapButton("E");
        world.frames(2);
    }
    // Keeps the button down over three frames, unlike the single tap of pressE; the tests pick up
    // keys this way. The last frame runs with the button released, so the next step starts from
    // there.
    void holdE() {
        world.input().setButton("E", true);
        world.frames(3);
        world.input().setButton("E", false);
        world.frames(1);
    }
    /// Walks with the stick held at (x, z) for `s` seconds, then lets go.
    void walk(float x, float z, double s) {
        world.input().setAxis("Horizontal", x);
        world.input().setAxis("Vertical", z);
        world.seconds(s);
        // The axes keep their values until they are set again, so without this the player would go
        // on walking during the frames of the next teleport or key press.
        world.input().setAxis("Horizontal", 0);
        world.input().setAxis("Vertical", 0);
        world.frames(1);
    }
    // Searches only from the given index on. Callers save the trace's size before an action, so
    // that older lines can't satisfy the check.
    bool traced(const std::string& fragment, std::size_t from) const {
        for (std::size_t i = from; i < world.trace().size(); ++i)
            if (has(world.trace()[i], fragment)) return true;
        return false;
    }
};

TEST_F(SecondFloor, ThePolicePostHoldsThePlayerOutUntilItsKeyIsTakenThenItsDoorSlidesAside) {
    teleport({-1.0f, 1, 18});
    EXPECT_TRUE(byId("postLocked")->activeSelf()) << "the locked prompt says where the key is";
    const std::size_t from = world.trace().size();
    pressE();
    EXPECT_FALSE(traced(R"("clip":"policeDoor")", from));
    ASSERT_NE(byId("postDoorLock"), nullptr);
    // The same walk from the same spot is repeated once the door is open. Here it must end right
    // of x = -2.2, there beyond -3.0, so the door alone makes the difference.
    walk(-1, 0, 1.5);  // strafe left, into the doorway
    EXPECT_GT(playerAt().x, -2.2f) << "the shut door holds the player in the corridor";

    teleport({4.6f, 1, 8});
    holdE();
    ASSERT_FALSE(byId("postKey")->activeSelf());

    teleport({-1.0f, 1, 18});
    EXPECT_FALSE(byId("postLocked")->activeSelf()) << "with the key the locked prompt goes";
    pressE();
    EXPECT_TRUE(traced(R"("ev":"clip.play","object":"Rectangle078","clip":"policeDoor")", from));
    EXPECT_EQ(byId("postDoorLock"), nullptr) << "the lock is gone";
    // The slide needs time to finish, since the leaf's resting place is checked to within 0.01.
    world.seconds(1.3);
    EXPECT_NEAR(byId("postDoorLeaf")->transform().localPosition().z, 19.9f, 0.01f) << "the glass slid aside";
    walk(-1, 0, 1.5);
    EXPECT_LT(playerAt().x, -3.0f) << "and the player walks into the post";
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(SecondFloor, TheBasementDoorStaysLockedWithoutItsKeyAndLeadsToTheSecondMemoryWithIt) {
    teleport({0.5f, 1, 30.8f});
    const std::size_t from = world.trace().size();
    pressE();
    world.frames(2);
    EXPECT_TRUE(byId("basementLocked")->activeSelf())
        << "the locked panel stays up while the player is there";
    EXPECT_FALSE(traced(R"("ev":"scene.request")", from));

    teleport({-6.5f, 1, 24.8f});  // the evidence closet (the teleport goes past its door and cage)
    holdE();
    ASSERT_FALSE(byId("basementKey")->activeSelf());

    teleport({0.5f, 1, 30.8f});
    EXPECT_FALSE(byId("basementLocked")->activeSelf());
    // Tapped by hand because pressE runs two frames, and the request and the switch are checked
    // one frame apart: the request is in the trace after the first, and the new scene is current
    // after the second.
    world.input().tapButton("E");
    world.frames(1);
    EXPECT_TRUE(traced(R"("ev":"scene.request","name":"Past2")", from));
    world.frames(1);
    EXPECT_EQ(world.scene().name(), "Past2");
}

TEST_F(SecondFloor, TheEvidenceCageHoldsThePlayerOutUntilTheChartsCodeIsTypedAndAWrongDigitNeedsClear) {
    const engine::Vec3 shut = byId("cageGrid")->transform().position();
    EXPECT_LT(glm::length(shut - engine::Vec3(-6.5f, 1.1f, 23.0f)), 0.01f)
        << "the cage door fills the doorway";
    teleport({-6.5f, 1, 22.2f});
    walk(0, 1, 1.5);  // straight at the cage
    EXPECT_LT(playerAt().z, 23.0f) << "the shut cage holds the player in the post";
    EXPECT_TRUE(byId("basementKey")->activeSelf());

    teleport({-6.5f, 1, 22.2f});
    pressE();  // the keypad
    const std::size_t from = world.trace().size();
    // The right digits 2, 7, 4 follow a wrong 9, so this also shows that the keypad doesn't accept
    // a code just because its last three digits are right.
    for (const char* digit : {"9", "2", "7", "4"}) {
        world.input().click(digit);
        world.frames(2);
    }
    EXPECT_FALSE(traced(R"("clip":"passwordGate")", from)) << "one wrong digit spoils the code";
    EXPECT_TRUE(byId("cageBlock")->activeSelf());
    for (const char* key : {"clear", "2", "7", "4"}) {
        world.input().click(key);
        world.frames(2);
    }
    EXPECT_TRUE(traced(R"("ev":"clip.play","object":"EvidenceCage","clip":"passwordGate")", from));
    EXPECT_FALSE(byId("cageBlock")->activeSelf());
    world.seconds(1.3);
    const engine::Vec3 grid = byId("cageGrid")->transform().position();
    EXPECT_GT(glm::length(grid - engine::Vec3(-6.5f, 1.1f, 23.0f)), 1.0f) << "the cage door swung open";
    walk(0, 1, 1.5);
    EXPECT_GT(playerAt().z, 23.8f) << "into the closet, where the basement key is";
    holdE();
    EXPECT_FALSE(byId("basementKey")->activeSelf());
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(SecondFloor, TheRadiosSwimmingViewFollowsThePlayerInAndOutAndItsVoiceGoesAfterFiveSeconds) {
    struct Case {
        engine::Vec3 at;
        bool inside;
    };
    // In, out and in again: the last point lies elsewhere in the zone, and shows that the view
    // comes back on a second entry.
    const Case walkInOut[] = {
        {{-5.4f, 1, 19.6f}, true}, {{-3.0f, 1, 15.0f}, false}, {{-6.5f, 1, 21.0f}, true}};
    for (const Case& c : walkInOut) {
        SCOPED_TRACE(c.inside ? "inside" : "outside");
        teleport(c.at);
        EXPECT_EQ(byId("radioOverlay")->activeSelf(), c.inside);
        bool found = false;
        // Searched from the newest line backwards, because the effects of earlier entries stay in
        // the trace and only the latest one tells the current view.
        for (auto it = world.trace().rbegin(); it != world.trace().rend() && !found; ++it)
            if (has(*it, R"("ev":"camera.effects","camera":"FirstPersonCharacter")")) {
                EXPECT_TRUE(
                    has(*it, c.inside ? R"("blur":0.8,"vignette":0.603)" : R"("blur":0.1,"vignette":0.001)"))
                    << *it;
                found = true;
            }
        // Without this, a trace with no camera line at all would skip the check above and pass.
        EXPECT_TRUE(found);
    }
    ASSERT_NE(byId("radioCaption"), nullptr);
    world.seconds(5.0);
    EXPECT_EQ(byId("radioCaption"), nullptr) << "the voice's caption goes five seconds after the first entry";
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(SecondFloor, TheWayFromTheLandingToTheNursesStationAndTheBasementDoorIsOpenOnFoot) {
    struct Leg {
        const char* what;
        engine::Vec3 from;
        float x, z;  // the stick
        double seconds;
        bool (*arrived)(engine::Vec3);
    };
    // Each leg starts from its own teleport, so a blocked one doesn't spoil the next. The times
    // set a least speed: the first leg must cover more than 16.5 units, from z = 1.5 to 18, in 6
    // seconds, or about 2.75 a second.
    const Leg legs[] = {
        {"down the corridor past the police post",
         {0, 1, 1.5f},
         0,
         1,
         6.0,
         [](engine::Vec3 p) { return p.z > 18.0f; }},
        {"into the nurses' station", {0, 1, 8}, 1, 0, 1.5, [](engine::Vec3 p) { return p.x > 3.0f; }},
        {"to the basement door", {1.4f, 1, 27}, 0, 1, 1.5, [](engine::Vec3 p) { return p.z > 29.8f; }},
    };
    for (const Leg& leg : legs) {
        SCOPED_TRACE(leg.what);
        teleport(leg.from);
        walk(leg.x, leg.z, leg.seconds);
        EXPECT_TRUE(leg.arrived(playerAt())) << playerAt().x << ", " << playerAt().z;
    }
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(SecondFloor, TheBurningBoardBlocksHalfTheCorridorAndLeavesAWayPastOnTheRight) {
    teleport({0.5f, 1, 25.5f});
    EXPECT_TRUE(byId("fire")->activeSelf());
    EXPECT_TRUE(byId("block")->activeSelf());
    EXPECT_FALSE(byId("lamp2")->activeSelf()) << "the lamp over the board dies";
    world.seconds(0.6);
    EXPECT_NEAR(byId("board")->transform().localPosition().y, 0.3f, 0.01f) << "the board lies on the floor";

    struct Case {
        float x;
        bool blocked;
    };
    // Both lanes start at z = 26.5 with the same walk. At x = -1.0 the player must get no further
    // than 24.4, about 2.1 units; at x = 1.4 he must pass 23.0, more than 3.5 units.
    for (const Case c : {Case{-1.0f, true}, Case{1.4f, false}}) {
        SCOPED_TRACE(c.x);
        teleport({c.x, 1, 26.5f});
        walk(0, -1, 1.5);  // back toward the police post
        if (c.blocked)
            EXPECT_GT(playerAt().z, 24.4f) << "the burning board is in the way";
        else
            EXPECT_LT(playerAt().z, 23.0f) << "past it along the right wall";
    }
    EXPECT_EQ(world.errors(), 0);
}

}  // namespace
