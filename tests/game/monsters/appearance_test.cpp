/*
 * Builds a small scene around an appearance trigger, sends the player in and checks what is
 * switched on or off, when, and whether it repeats. Triggers are created by type name and wired
 * through named fields, so one loop over a table can drive several types. The first frame after
 * wiring runs the start-up that hides things, so it has to pass before anyone enters. Delays are
 * measured from the game time read right after the entry, and the world's error count shows
 * whether a missing reference was met.
 */
#include <string>
#include <vector>

#include "engine/render/components.h"
#include "game/common/shared_statics.h"
#include "game/monsters/appearance.h"
#include "monsters_fixture.h"

namespace monsters_test {
namespace {

constexpr double kFrame = 1.0 / 60.0;

using Appearance = MonsterScene;

/// A step due `due` s after `t0` ran in the frame that reached it or, through a flag pair, one later.
void expectDue(double at, double t0, double due, const char* what) {
    SCOPED_TRACE(what);
    // A negative time means the wait ran out. The fatal assertion leaves only this helper, so the
    // calling test still goes on to its later checks.
    ASSERT_GE(at, 0) << "never happened";
    // A step due at 0.1 s passes from 0.1 - 0.0167 = 0.083 s to 0.1 + 0.0333 = 0.133 s after t0;
    // the 1e-6 absorbs rounding in the summed frame times.
    EXPECT_GE(at - t0, due - kFrame - 1e-6);
    EXPECT_LE(at - t0, due + 2 * kFrame + 1e-6);
}

// --- floor triggers ---

struct FloorCase {
    const char* member;
    bool mons2;
};
const FloorCase kFloors[] = {{"F1Monster", true}, {"F3Monster", false}};

TEST_F(Appearance, FloorTriggersRevealTheirMonstersOnceAndFlashTheCaption) {
    for (const FloorCase& c : kFloors) {
        SCOPED_TRACE(c.member);
        newScene(c.member);
        GameObject& ui = obj("caption");
        GameObject& mons = obj("nurse");
        GameObject& mons2 = obj("doctor");
        engine::Component& t = zoneByName("trigger", c.member);
        set(t, "ui", ui);
        set(t, "mons", mons);
        // The table has to agree with the type's real fields before mons2 is set by name.
        ASSERT_EQ(hasField(t, "mons2"), c.mons2);
        if (c.mons2) set(t, "mons2", mons2);
        set(t, "c", engine::Value::boolean(true));
        // The field c was set to true above, so reading false after this frame proves that
        // start-up cleared it.
        world.frames(1);
        EXPECT_FALSE(ui.activeSelf());
        EXPECT_FALSE(mons.activeSelf());
        EXPECT_EQ(mons2.activeSelf(), !c.mons2) << "a member without mons2 leaves it alone";
        EXPECT_FALSE(get(t, "c").b);

        enter(t);
        const double t0 = world.time();
        EXPECT_TRUE(mons.activeSelf());
        // For F3Monster this holds because the object was never switched off.
        EXPECT_TRUE(mons2.activeSelf());
        EXPECT_TRUE(get(t, "c").b);
        EXPECT_FALSE(ui.activeSelf());
        expectDue(until([&] { return ui.activeSelf(); }, 1), t0, 0.1, "caption shown");
        // Still counted from the entry: shown at 0.1 s and on screen for 3 s gives 3.1 s.
        expectDue(until([&] { return !ui.activeSelf(); }, 4), t0, 3.1, "caption hidden");

        // Leaving and coming back fires nothing again.
        leave();
        // Switched off by hand so that a second reveal would be visible; the 4 s below outlast the
        // 3.1 s a second caption would take.
        mons.setActive(false);
        enter(t);
        world.seconds(4);
        EXPECT_FALSE(mons.activeSelf());
        EXPECT_FALSE(ui.activeSelf());
        EXPECT_EQ(world.errors(), 0);
    }
}

// Start-up and reveal both reach mons before mons2, so a single unset field shows how far each of
// them gets.
TEST_F(Appearance, AFloorTriggerWithoutItsMonsterWaitsForIt) {
    GameObject& ui = obj("caption");
    GameObject& mons2 = obj("doctor");
    engine::Component& t = zoneByName("trigger", "F1Monster");
    set(t, "ui", ui);
    set(t, "mons2", mons2);
    world.frames(1);  // the start-up stops at the missing monster
    EXPECT_GT(world.errors(), 0);
    EXPECT_FALSE(ui.activeSelf()) << "hidden before the monster";
    EXPECT_TRUE(mons2.activeSelf()) << "after the monster: not reached";
    // Start-up left this one on, so it is cleared by hand to make the entry's effect on it
    // observable.
    mons2.setActive(false);
    enter(t);
    world.seconds(0.5);
    EXPECT_FALSE(mons2.activeSelf()) << "the reveal stops at the missing monster";
    EXPECT_FALSE(ui.activeSelf()) << "and the routine does not start";
    EXPECT_FALSE(get(t, "c").b);
    // Created inactive because start-up no longer hides it; only the reveal can switch it on.
    GameObject& mons = obj("nurse", false);
    set(t, "mons", mons);
    // The player has not moved since the failed entry, so the reveal is retried while they stand
    // inside and needs no second entry.
    world.frames(1);
    EXPECT_TRUE(mons.activeSelf());
    EXPECT_TRUE(mons2.activeSelf());
    EXPECT_GT(until([&] { return ui.activeSelf(); }, 1), 0);
}

// --- reveal triggers ---

struct RevealCase {
    const char* member;
    // Listed in the order in which the trigger handles them, which the test with the missing
    // object relies on.
    std::vector<const char*> fields;
};
const RevealCase kReveals[] = {
    {"monsterAppear", {"m1",  "m2",  "s1",  "s2",  "s3",    "s4",   "s5", "s6", "s7", "s8", "s9", "s10",
                       "s11", "s12", "s13", "s14", "heart", "exit", "c1", "c2", "c3", "c4", "o1", "o2"}},
    {"MonsterApear", {"TheMonster", "wall1", "cube"}},
};

TEST_F(Appearance, RevealTriggersShowEverythingOnEveryEntryOfThePlayer) {
    for (const RevealCase& c : kReveals) {
        SCOPED_TRACE(c.member);
        newScene(c.member);
        std::vector<GameObject*> objs;
        engine::Component& t = zoneByName("trigger", c.member);
        for (const char* f : c.fields) {
            objs.push_back(&obj(std::string("o_") + f));
            set(t, f, *objs.back());
        }
        auto shown = [&] {
            int n = 0;
            for (GameObject* o : objs) n += o->activeSelf() ? 1 : 0;
            return n;
        };
        world.frames(1);
        EXPECT_EQ(shown(), 0);

        // Something else walking in reveals nothing.
        GameObject& cart = obj("cart");
        // The cart waits one frame outside before it moves in, so that its arrival is a real
        // entry, and its controller gives it a body that can touch the trigger.
        cart.transform().setPosition(kAway + Vec3{3, 0, 0});
        cart.addComponent<engine::CharacterController>();
        world.frames(1);
        cart.transform().setPosition({0, 1, 0});
        world.frames(2);
        EXPECT_EQ(shown(), 0);
        cart.transform().setPosition(kAway + Vec3{3, 0, 0});

        enter(t);
        EXPECT_EQ(shown(), static_cast<int>(objs.size()));
        leave();
        EXPECT_EQ(shown(), static_cast<int>(objs.size())) << "leaving changes nothing";

        // Objects switched off again by other scripts come back on the next entry.
        objs.front()->setActive(false);
        // The two ends of the list stand for the rest: 24 objects drop to 22 for monsterAppear,
        // and 3 drop to 1 for MonsterApear.
        objs.back()->setActive(false);
        world.frames(1);
        EXPECT_EQ(shown(), static_cast<int>(objs.size()) - 2);
        enter(t);
        EXPECT_EQ(shown(), static_cast<int>(objs.size()));
        EXPECT_EQ(world.errors(), 0);
    }
}

TEST_F(Appearance, TheMassRevealGoesInFieldOrderAndStopsAtAMissingObject) {
    const RevealCase& c = kReveals[0];
    engine::Component& t = zoneByName("trigger", c.member);
    std::vector<GameObject*> objs;
    for (const char* f : c.fields) {
        objs.push_back(&obj(std::string("o_") + f));
        if (std::string(f) != "heart") set(t, f, *objs.back());
    }
    // Two m fields and fourteen s fields come first, so heart has index 16. Start-up hides 0 to 15
    // and leaves 16 to 23 on; the entry later shows 0 to 15 and leaves the others off.
    const std::size_t heart = 16;
    ASSERT_EQ(std::string(c.fields[heart]), "heart");
    world.frames(1);
    EXPECT_GT(world.errors(), 0);
    for (std::size_t i = 0; i < objs.size(); ++i)
        EXPECT_EQ(objs[i]->activeSelf(), i >= heart) << c.fields[i] << " at start";

    for (GameObject* o : objs) o->setActive(false);
    // Start-up has already raised errors, so only a further rise can be put down to the entry.
    const int before = world.errors();
    enter(t);
    EXPECT_GT(world.errors(), before);
    for (std::size_t i = 0; i < objs.size(); ++i)
        EXPECT_EQ(objs[i]->activeSelf(), i < heart) << c.fields[i] << " on entry";
}

// --- the monster shot down ---

struct ShotDown : MonsterScene {
    GameObject *p1 = nullptr, *c5 = nullptr, *bgm2 = nullptr, *bgm3 = nullptr;
    GameObject *t1 = nullptr, *t2 = nullptr, *t3 = nullptr;
    engine::render::ParticleSystem* flash = nullptr;
    engine::Component* trigger = nullptr;
    // The shot destroys the object behind p1, so whether it still exists is asked through this
    // reference and not through the raw pointer.
    engine::Ref<GameObject> monster;

    void SetUp() override {
        // The base set-up has to come first, since the objects below are created in its scene.
        MonsterScene::SetUp();
        p1 = &obj("zombie");
        monster = p1;
        c5 = &obj("caption");
        bgm2 = &obj("calm");
        bgm3 = &obj("fight");
        t1 = &obj("lit", false);
        t2 = &obj("dark1");
        t3 = &obj("dark2");
        GameObject& f = obj("flash");
        flash = &f.addComponent<engine::render::ParticleSystem>();  // plays on awake
        trigger = &zoneByName("trigger", "DestroyP2Monster");
        source(trigger->gameObject());
        static_cast<game::DestroyP2Monster&>(*trigger).boom = engine::AudioClipRef(tone("boom"));
        set(*trigger, "p1", *p1);
        set(*trigger, "c5", *c5);
        set(*trigger, "BGM2", *bgm2);
        set(*trigger, "BGM3", *bgm3);
        set(*trigger, "muzzleflash", f);
        set(*trigger, "t1", *t1);
        set(*trigger, "t2", *t2);
        set(*trigger, "t3", *t3);
    }
    int booms() const { return traced("sound.play", "\"clip\":\"boom\""); }
};

TEST_F(ShotDown, TheMonsterIsShotTheMusicChangesAndTheCaptionFollows) {
    world.frames(1);
    EXPECT_FALSE(c5->activeSelf());
    EXPECT_FALSE(bgm3->activeSelf());
    EXPECT_TRUE(bgm2->activeSelf());
    EXPECT_FALSE(flash->isPlaying());
    // The run speed is a static shared by the whole game: 8 before the shot and 7 after it.
    EXPECT_FLOAT_EQ(game::SharedRunSpeed::m_RunSpeed, 8.f);

    enter(*trigger);
    const double t0 = world.time();
    const double shot = until([&] { return !alive(monster); }, 1);
    expectDue(shot, t0, 0.1, "shot");
    EXPECT_TRUE(flash->isPlaying());
    EXPECT_EQ(booms(), 1);
    ASSERT_EQ(oneShotVolumes("boom").size(), 1u);
    EXPECT_DOUBLE_EQ(oneShotVolumes("boom")[0], 1.0);
    EXPECT_FLOAT_EQ(game::SharedRunSpeed::m_RunSpeed, 7.f);
    EXPECT_TRUE(t1->activeSelf());
    EXPECT_FALSE(t2->activeSelf());
    EXPECT_FALSE(t3->activeSelf());
    EXPECT_FALSE(bgm2->activeSelf());
    EXPECT_TRUE(bgm3->activeSelf());
    EXPECT_FALSE(c5->activeSelf());

    // Both times count from the entry: the shot at 0.1 s, the caption 1 s later at 1.1 s, and its
    // end 6 s after that at 7.1 s.
    expectDue(until([&] { return c5->activeSelf(); }, 2), t0, 1.1, "caption shown");
    expectDue(until([&] { return !c5->activeSelf(); }, 7), t0, 7.1, "caption hidden");

    // It fires once: coming back shoots nothing and shows no caption.
    leave();
    // Put back by hand, so that a second shot would betray itself by lowering it to 7 again.
    game::SharedRunSpeed::m_RunSpeed = 8.f;
    enter(*trigger);
    world.seconds(2);
    EXPECT_EQ(booms(), 1);
    EXPECT_FALSE(c5->activeSelf());
    EXPECT_FLOAT_EQ(game::SharedRunSpeed::m_RunSpeed, 8.f);
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(ShotDown, AShotStoppedByAMissingObjectIsTriedAgainNextFrame) {
    set(*trigger, "t2", engine::Value{});
    world.frames(1);
    enter(*trigger);
    // Well past the 0.1 s at which the shot is due, so the failing step has already been tried in
    // several frames.
    world.seconds(0.3);
    EXPECT_GT(world.errors(), 0);
    EXPECT_FALSE(alive(monster));
    EXPECT_TRUE(t1->activeSelf());
    EXPECT_FALSE(bgm3->activeSelf()) << "the step stopped before the music";
    EXPECT_TRUE(bgm2->activeSelf());

    set(*trigger, "t2", *t2);
    // With t2 back, one frame completes the step, although the monster it shoots is already gone.
    world.frames(1);
    EXPECT_FALSE(t2->activeSelf());
    EXPECT_TRUE(bgm3->activeSelf());
    EXPECT_FALSE(bgm2->activeSelf());
    // Taken only now because the failed tries may have sounded the shot as well; what counts is
    // that neither number grows any more.
    const int booms = this->booms();
    const int errors = world.errors();
    world.seconds(0.5);
    EXPECT_EQ(this->booms(), booms) << "done once the step has gone through";
    EXPECT_EQ(world.errors(), errors);
}

TEST_F(ShotDown, SomethingElseWalkingInFiresNothing) {
    world.frames(1);
    GameObject& cart = obj("cart");
    cart.transform().setPosition(kAway + Vec3{3, 0, 0});
    cart.addComponent<engine::CharacterController>();
    world.frames(1);
    cart.transform().setPosition({0, 1, 0});
    // Longer than the 1.1 s a caption would need, so a late reaction would be caught too.
    world.seconds(1.5);
    EXPECT_TRUE(alive(monster));
    EXPECT_FALSE(c5->activeSelf());
    EXPECT_EQ(booms(), 0);
}

}  // namespace
}  // namespace monsters_test
