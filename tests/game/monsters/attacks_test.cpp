/*
 * Puts the player in touch with the attacking monsters and with the jump scare, then follows the
 * death or vanish sequence step by step. The base form counts from the monster's own first frame,
 * so a late contact finds steps overdue; the mask form starts counting at contact. Tables of type
 * names, clips and animator bools let one test body cover the types of a form. The jump scare
 * needs more: a floor, a navigation mesh, an agent and an animator with a real transition. Results
 * are read from object state, played clips and the sound trace.
 */
#include <string>

#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "game/monsters/attacks.h"
#include "game/monsters/jump_scare.h"
#include "game/scene_flow/menus.h"
#include "monsters_fixture.h"

namespace monsters_test {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// The base form's members: the fade clip on the "4D" panel and the animator bools of the death step.
struct BaseCase {
    const char* member;
    const char* fade;
    // Raised before contact and expected to be cleared by the death step.
    const char* runBool;
    // Expected to be raised by the death step.
    const char* killBool;
};
const BaseCase kBase[] = {
    {"MonsterAttack", "FadeOut_4D", "run", "dis"},
    {"MonsterAttack2", "FadeOut_5D", "run", "dis"},
    {"MonsterAttack2_Basement", "FadeOut_basementD", "run", "dis"},
    {"MonsterAttackInCave", "FadeOut_caveD", "walk", "bite"},
};

struct Attacks : MonsterScene {
    GameObject* cam1 = nullptr;
    GameObject* cam2 = nullptr;
    GameObject* over = nullptr;
    engine::Animator* an = nullptr;
    engine::Animation* panel = nullptr;

    /// A base-form monster at the origin, its cameras, game-over display and the "4D" panel.
    engine::Component& baseMonster(const BaseCase& c) {
        cam1 = &obj("playCam");
        cam2 = &obj("killCam");
        over = &obj("gameOver");
        // The monster gets no field for this panel; the tag is what connects the two.
        panel = &clips("deathPanel", {c.fade}, "4D");
        engine::Component& m = zoneByName("monster", c.member);
        an = &animator(m.gameObject(), {c.runBool, c.killBool});
        // Raised here because a bool that was false all along could not show that the death step
        // clears it.
        an->setBool(c.runBool, true);
        source(m.gameObject());
        // The clip sits in the shared base class, so one cast serves every row of kBase.
        static_cast<game::MonsterAttackBase&>(m).chaseSound = engine::AudioClipRef(tone("scream"));
        set(m, "Camera1", *cam1);
        set(m, "Camera2", *cam2);
        set(m, "animator", m.gameObject());
        set(m, "overPanel", *over);
        return m;
    }
    // The pattern includes the oneShot key right after the clip, so only one-shot plays of the
    // scream are counted.
    int screams() const { return traced("sound.play", "\"clip\":\"scream\",\"oneShot\""); }
};

TEST_F(Attacks, BaseFormCaughtEarlyRunsItsStepsOnTheMonstersClock) {
    for (const BaseCase& c : kBase) {
        SCOPED_TRACE(c.member);
        newScene(c.member);
        baseMonster(c);
        world.frames(1);  // the monster's first frame: its clock starts
        const double t0 = world.time();
        EXPECT_FALSE(cam2->activeSelf());
        EXPECT_FALSE(over->activeSelf());
        world.seconds(1.0);
        // The later steps stay tied to the monster's clock: death at 2 s and fade at 5 s, which is
        // 1 s and 4 s after this contact.
        moveTo({0, 1, 0});  // caught 1 s in: the camera cuts at once
        EXPECT_TRUE(cam2->activeSelf());
        EXPECT_FALSE(cam1->activeSelf());
        EXPECT_FALSE(over->activeSelf());

        const double died = until([&] { return over->activeSelf(); }, 3);
        EXPECT_NEAR(died - t0, 2.0, 2 * kFrame);
        EXPECT_FALSE(an->getBool(c.runBool));
        EXPECT_TRUE(an->getBool(c.killBool));
        EXPECT_EQ(screams(), 1);
        ASSERT_EQ(oneShotVolumes("scream").size(), 1u);
        EXPECT_NEAR(oneShotVolumes("scream")[0], 0.7, 1e-6);
        // The wait starts at about 2 s, so a limit of 5 s leaves ample room for the mark at 5 s.
        const double faded = until([&] { return clipPlays("deathPanel", c.fade) > 0; }, 5);
        EXPECT_NEAR(faded - t0, 5.0, 2 * kFrame);

        // Leaving and touching again repeats nothing.
        leave();
        moveTo({0, 1, 0});
        world.seconds(1);
        EXPECT_EQ(screams(), 1);
        EXPECT_EQ(clipPlays("deathPanel", c.fade), 1);
        EXPECT_EQ(world.errors(), 0);
    }
}

TEST_F(Attacks, BaseFormCaughtLateRunsAllThreeStepsInOneFrame) {
    for (const BaseCase& c : kBase) {
        SCOPED_TRACE(c.member);
        newScene(c.member);
        baseMonster(c);
        // Beyond both the 2 s and the 5 s mark, so camera cut, death and fade are all due at the
        // moment of contact.
        world.seconds(10);
        EXPECT_FALSE(over->activeSelf());  // nothing happens without contact
        moveTo({0, 1, 0});
        EXPECT_TRUE(cam2->activeSelf());
        EXPECT_TRUE(over->activeSelf());
        EXPECT_TRUE(an->getBool(c.killBool));
        EXPECT_EQ(clipPlays("deathPanel", c.fade), 1);
    }
}

TEST_F(Attacks, APausedGameHoldsTheDeathSequence) {
    const BaseCase& c = kBase[0];
    baseMonster(c);
    world.frames(1);
    moveTo({0, 1, 0});
    EXPECT_TRUE(cam2->activeSelf());
    world.engine().setTimeScale(0);
    // With the game clock stopped these 6 s must not count; a clock on unscaled time would have
    // passed both marks.
    world.seconds(6);
    EXPECT_FALSE(over->activeSelf());
    EXPECT_EQ(clipPlays("deathPanel", c.fade), 0);
    world.engine().setTimeScale(1);
    // Game time is now just over 2 s: the death step has run, and the fade at 5 s is still ahead.
    // The further 3 s then bring it past 5.1 s.
    world.seconds(2.1);
    EXPECT_TRUE(over->activeSelf());
    EXPECT_EQ(clipPlays("deathPanel", c.fade), 0);
    world.seconds(3);
    EXPECT_EQ(clipPlays("deathPanel", c.fade), 1);
}

TEST_F(Attacks, TheDeathFadesEndCallsTheScenesRestart) {
    const BaseCase& c = kBase[0];
    baseMonster(c);
    // The scene binds the fade clip's end to a restart operation on the panel.
    auto clip = std::make_shared<engine::AnimClip>();
    clip->name = c.fade;
    clip->length = 1;
    // The event sits at 1 s, the very end of the clip, so the restart is called when the fade has
    // finished.
    clip->events.push_back({1.f, "Restart0", {}});
    panel->addClip(clip, c.fade);
    auto& restart = panel->gameObject().addComponent<game::P3Restart>();
    GameObject& loading = obj("loading", false);
    // All three fields share one object, because the test only asks whether a loading display came
    // on.
    restart.m1 = &loading;
    restart.m2 = &loading;
    restart.m3 = &loading;
    // Waiting past the 5 s mark makes the fade start on contact; the 1.2 s after it then cover the
    // clip's 1 s and the event at its end.
    world.seconds(6);
    moveTo({0, 1, 0});
    world.seconds(1.2);
    EXPECT_TRUE(loading.activeSelf());
    EXPECT_EQ(traced("scene.request", "\"name\":\"Floor3\""), 1);
}

TEST_F(Attacks, ABaseFormMonsterWithoutItsDisplayRetriesTheDeathStep) {
    const BaseCase& c = kBase[0];
    engine::Component& m = baseMonster(c);
    // The display is still assigned in this frame so that start-up succeeds and only the death
    // step meets the gap.
    world.frames(1);
    set(m, "overPanel", engine::Value{});  // lost after start
    // Past the death step at 2 s but short of the fade at 5 s, so the failure can only come from
    // the death step.
    world.seconds(3);
    moveTo({0, 1, 0});
    world.frames(2);
    EXPECT_GT(world.errors(), 0);
    EXPECT_TRUE(an->getBool(c.killBool));  // the step ran up to the display
    set(m, "overPanel", *over);
    // One frame is enough, as the step is tried again each frame until it gets through.
    world.frames(1);
    EXPECT_TRUE(over->activeSelf());
}

// The mask form's members: the tag of the mask object, its clip, and whether "Finish" also counts.
struct MaskCase {
    const char* member;
    const char* maskTag;
    const char* maskClip;
    // Also tells whether the type has a maskb field; the two go together in this table.
    bool finish;
};
const MaskCase kMask[] = {
    {"MonsterAttackInForest", "Tra3", "theMask2", false},
    {"MonsterAttackInYingHua", "Tra2", "theMask", true},
};

TEST_F(Attacks, MaskFormStartsItsClockAtContact) {
    for (const MaskCase& c : kMask) {
        SCOPED_TRACE(c.member);
        newScene(c.member);
        GameObject& cam1 = obj("playCam");
        GameObject& cam2 = obj("killCam");
        GameObject& text = obj("text");
        GameObject& button = obj("button");
        GameObject& maskb = obj("maskb");
        GameObject& m1 = obj("m1");
        GameObject& m2 = obj("m2");
        GameObject& m3 = obj("m3");
        clips("tra", {"YingHuaDie4"}, "Tra");
        clips("mask", {c.maskClip}, c.maskTag);
        engine::Component& m = zoneByName("monster", c.member);
        source(m.gameObject());
        static_cast<game::MonsterAttackMask&>(m).chaseSound = engine::AudioClipRef(tone("scream"));
        set(m, "Camera1", cam1);
        set(m, "Camera2", cam2);
        set(m, "text", text);
        set(m, "button", button);
        set(m, "mobile1", m1);
        set(m, "mobile2", m2);
        set(m, "mobile3", m3);
        // Checked first because setting a field the type lacks would make the row meaningless.
        EXPECT_EQ(hasField(m, "maskb"), c.finish);
        if (c.finish) set(m, "maskb", maskb);
        world.frames(1);
        EXPECT_FALSE(text.activeSelf());
        EXPECT_FALSE(button.activeSelf());
        // Start-up hides maskb only where the type has the field; for the forest monster it stays
        // on throughout.
        EXPECT_EQ(maskb.activeSelf(), !c.finish);

        // Had the clock started with the scene, both later steps would be overdue and run at once.
        // Instead they come 2 s and 4 s after the contact.
        world.seconds(10);  // the clock waits for contact
        moveTo({0, 1, 0});
        const double t0 = world.time();
        EXPECT_TRUE(cam2.activeSelf());
        EXPECT_FALSE(cam1.activeSelf());
        EXPECT_EQ(soundPlays("monster"), 1);
        ASSERT_EQ(oneShotVolumes("scream").size(), 1u);
        EXPECT_NEAR(oneShotVolumes("scream")[0], 0.7, 1e-6);

        const double died = until([&] { return clipPlays("tra", "YingHuaDie4") > 0; }, 3);
        EXPECT_NEAR(died - t0, 2.0, 2 * kFrame);
        EXPECT_FALSE(m1.activeSelf());
        EXPECT_FALSE(m2.activeSelf());
        EXPECT_FALSE(m3.activeSelf());
        // The first step hides the mobile objects and plays the clip; text and button have to wait
        // for the second.
        EXPECT_FALSE(text.activeSelf());
        const double ended = until([&] { return text.activeSelf(); }, 3);
        EXPECT_NEAR(ended - t0, 4.0, 2 * kFrame);
        EXPECT_TRUE(button.activeSelf());
        EXPECT_EQ(clipPlays("mask", c.maskClip), 1);
        EXPECT_TRUE(maskb.activeSelf());
        leave();
        moveTo({0, 1, 0});
        // Longer than the whole 4 s sequence, so a second run would have had time to show.
        world.seconds(5);
        EXPECT_EQ(soundPlays("monster"), 1);
        EXPECT_EQ(clipPlays("tra", "YingHuaDie4"), 1);
    }
}

TEST_F(Attacks, OnlyTheYingHuaMonsterAlsoKillsWhatIsTaggedFinish) {
    struct Row {
        const char* member;
        bool finish;
    };
    const Row rows[] = {{"MonsterAttack", false},           {"MonsterAttack2", false},
                        {"MonsterAttack2_Basement", false}, {"MonsterAttackInCave", false},
                        {"MonsterAttackInForest", false},   {"MonsterAttackInYingHua", true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.member);
        newScene(r.member);
        GameObject& cam2 = obj("killCam");
        // The objects for both forms are created in every row, and only those for which the type
        // has a field are handed over below.
        for (const char* n : {"playCam", "gameOver", "text", "button", "maskb", "m1", "m2", "m3"}) obj(n);
        engine::Component& m = zoneByName("monster", r.member);
        source(m.gameObject());
        // One animator with the bools of all the base types, so the set-up need not depend on the
        // row.
        animator(m.gameObject(), {"run", "dis", "walk", "bite"});
        set(m, "Camera1", *scene->find("playCam"));
        set(m, "Camera2", cam2);
        for (const char* f : {"overPanel", "text", "button", "maskb"}) {
            // The text, button and maskb objects are named like their fields; only overPanel needs
            // its object's name looked up. Wrapping one side in a string makes this compare
            // characters, not pointers.
            if (hasField(m, f)) set(m, f, *scene->find(f == std::string("overPanel") ? "gameOver" : f));
        }
        if (hasField(m, "animator")) set(m, "animator", m.gameObject());
        GameObject& ball = obj("ball");
        ball.setTag("Finish");
        ball.transform().setPosition(kAway);
        ball.addComponent<engine::CharacterController>();
        // A frame with the ball outside, so that the move that follows is an entry.
        world.frames(1);
        ball.transform().setPosition({0, 1, 0});
        world.frames(2);
        // The cut to the second camera is the first step of either form and so the earliest sign
        // of a catch.
        EXPECT_EQ(cam2.activeSelf(), r.finish);
    }
}

// --- the jump scare ---

struct JumpScares : MonsterScene {
    engine::Component* ghost = nullptr;
    engine::Component* trigger = nullptr;
    GameObject* body = nullptr;
    GameObject* extra = nullptr;
    engine::Animator* an = nullptr;

    /// A floor, the trigger at the origin, and the monster `distance` units down the hall from the
    /// player standing in the trigger.
    void build(float distance, float stopping = 0.f) {
        GameObject& f = obj("floor");
        f.transform().setPosition({0, -0.5f, 0});
        // The top lies at y 0 and the length runs from z -60 to 60, so a distance of 100 puts the
        // monster beyond the end of the floor.
        f.addComponent<engine::BoxCollider>().setSize({20, 1, 120});
        GameObject& g = obj("ghost");
        g.transform().setPosition({0, 0, distance});
        auto& agent = g.addComponent<engine::NavMeshAgent>();
        agent.setSpeed(12);
        // At 100 units per second squared the agent reaches its speed of 12 in 0.12 s, so the
        // run-up hardly affects the timings.
        agent.setAcceleration(100);
        agent.setStoppingDistance(stopping);
        source(g);
        // run / dis bools; "dis" leads to the vanish state.
        auto ctrl = std::make_shared<engine::AnimatorController>();
        ctrl->name = "ghost";
        ctrl->params = {{"run", engine::ParamType::Bool, 0}, {"dis", engine::ParamType::Bool, 0}};
        ctrl->states = {{"Idle", "", 1}, {"dissapear", "", 1}};
        engine::AnimatorTransition t;
        t.from = 0;
        t.to = 1;
        // The leading 1 is the index of "dis" in the parameter list above; states are addressed by
        // index in the same way.
        t.conditions = {{1, engine::AnimatorCondition::Op::If, 0}};
        ctrl->transitions = {t};
        g.setActive(false);  // wakes once its controller is set
        an = &g.addComponent<engine::Animator>();
        an->setController(ctrl);
        g.setActive(true);
        ghost = &addByName(g, "enemy");
        auto& e = static_cast<game::enemy&>(*ghost);
        e.chaseSound = engine::AudioClipRef(tone("steps"));
        e.screamSound = engine::AudioClipRef(tone("scream"));
        set(*ghost, "player", *player);
        set(*ghost, "animator", g);
        extra = &obj("volumeProp");
        set(*ghost, "thetrigger", *extra);
        body = &obj("ghostBody");
        trigger = &zoneByName("trigger", "JumpScare");
        set(*trigger, "monster", g);
        set(*trigger, "TheMonster", *body);
        // Built after the floor and its collider are in place, since the mesh is made from the
        // scene as it stands.
        ASSERT_TRUE(world.engine().service<engine::NavMesh>()->build(*scene));
        // Starts 30 units from the trigger, so that each test decides when the entry happens.
        player->transform().setPosition({0, 1.1f, -30});
    }
    game::enemy& monster() { return static_cast<game::enemy&>(*ghost); }
};

TEST_F(JumpScares, TheMonsterRunsStopsShortVanishesAndTakesTheBlurWithIt) {
    build(30);
    // All three objects are destroyed during the test; these references can still be asked about
    // them afterwards.
    engine::Ref<GameObject> ghostRef = &ghost->gameObject(), bodyRef = body, extraRef = extra;
    world.frames(1);
    EXPECT_FALSE(ghost->gameObject().activeSelf());
    moveTo({0, 1.1f, 0});
    const double t0 = world.time();
    ASSERT_TRUE(ghost->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(vignette->intensity, 0.5f);  // set when the monster first starts
    world.frames(3);
    EXPECT_TRUE(an->getBool("run"));
    EXPECT_GE(traced("sound.play", "\"clip\":\"steps\""), 3);  // every running frame

    const double stopped = until([&] { return monster().monsterDead; }, 5);
    ASSERT_GT(stopped, 0);
    // The monster stops once it is within 10 units of the player, well before it reaches them.
    EXPECT_LT(monster().currentD, 10.f);
    EXPECT_FALSE(monster().monsterAttack);
    EXPECT_FLOAT_EQ(blur->blurAmount, 0.8f);
    EXPECT_FLOAT_EQ(vignette->intensity, 0.803f);
    world.frames(2);
    EXPECT_TRUE(an->getBool("dis"));
    EXPECT_FALSE(an->getBool("run"));
    const double gone = until([&] { return !alive(ghostRef); }, 5);
    EXPECT_TRUE(world.logged("anim has been played"));
    EXPECT_TRUE(world.logged("timer = 0"));
    EXPECT_GE(traced("sound.play", "\"clip\":\"scream\""), 1);
    EXPECT_FLOAT_EQ(blur->blurAmount, 0.4f);
    EXPECT_FLOAT_EQ(vignette->intensity, 0.5f);
    EXPECT_FALSE(alive(extraRef));
    EXPECT_FALSE(alive(bodyRef));
    EXPECT_GT(gone - stopped, 2.0 - kFrame);  // the 2 s countdown from the vanish state
    // From 30 units away it runs about 20 at speed 12, some 1.7 s, before the 2 s countdown, so it
    // must outlast the 2.5 s after which the trigger removes the body.
    EXPECT_GT(gone - t0, 2.5);
    // The countdown needs 1 s from 0 to -1: after 0.9 s the blur is still 0.4, and after 1.1 s it
    // has to be 0.
    world.seconds(0.9);
    EXPECT_FLOAT_EQ(blur->blurAmount, 0.4f);
    world.seconds(0.2);
    EXPECT_FLOAT_EQ(blur->blurAmount, 0.f);  // the countdown reached -1
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(JumpScares, WithoutItsTriggerTheMonsterVanishesButNeverGoes) {
    build(30);
    engine::Ref<GameObject> ghostRef = &ghost->gameObject();
    // Destroyed before the first frame, so the trigger never runs at all and the test has to do
    // its part by hand.
    scene->destroy(trigger->gameObject());
    world.frames(1);
    ghost->gameObject().setActive(true);  // as a trigger would
    monster().monsterAttack = true;
    player->transform().setPosition({0, 1.1f, 0});
    ASSERT_GT(until([&] { return monster().monsterDead; }, 5), 0);
    // More than the 1 s vanish state and the 2 s countdown together, so a removal would have
    // happened by now.
    world.seconds(4);
    EXPECT_TRUE(an->getBool("dis"));
    EXPECT_EQ(an->currentStateName(), "dissapear");
    EXPECT_TRUE(alive(ghostRef));
    EXPECT_FALSE(world.logged("anim has been played"));
    EXPECT_FALSE(world.logged("timer = 0"));
    EXPECT_GT(world.errors(), 0);
}

TEST_F(JumpScares, TheBodyGoesTwoAndAHalfSecondsAfterTheEntry) {
    // In 2.5 s the monster covers at most 30 of the 100 units and cannot come within 10, so the
    // body's end is the trigger's timer and not the vanishing.
    build(100);
    engine::Ref<GameObject> bodyRef = body;
    world.frames(1);
    moveTo({0, 1.1f, 0});
    const double t0 = world.time();
    const double gone = until([&] { return !alive(bodyRef); }, 4);
    EXPECT_NEAR(gone - t0, 2.5, 2 * kFrame);
}

TEST_F(JumpScares, AStoppingDistanceOfOneAndAHalfVanishesAfterASingleRunningFrame) {
    build(60, 1.5f);
    world.frames(1);
    moveTo({0, 1.1f, 0});
    // Dead straight away although the player is some 60 units off: with this stopping distance the
    // 10-unit range is not what ends the run.
    EXPECT_TRUE(monster().monsterDead);
    EXPECT_EQ(traced("sound.play", "\"clip\":\"steps\""), 1);
    world.frames(1);
    EXPECT_TRUE(an->getBool("dis"));
    EXPECT_FALSE(an->getBool("run"));
    // The sound plays once per running frame, so a monster still running would have raised the
    // count to four or more.
    world.frames(3);
    EXPECT_EQ(traced("sound.play", "\"clip\":\"steps\""), 1);
}

TEST_F(JumpScares, EnteringAgainRaisesTheRunFlagsAgain) {
    build(100);
    world.frames(1);
    moveTo({0, 1.1f, 0});
    leave();
    // Both flags and the active state are set to the opposite of what an entry leaves behind, so
    // each check below proves a fresh write.
    monster().monsterAttack = false;
    monster().monsterDead = true;
    ghost->gameObject().setActive(false);
    moveTo({0, 1.1f, 0});
    EXPECT_TRUE(ghost->gameObject().activeSelf());
    EXPECT_TRUE(monster().monsterAttack);
    EXPECT_FALSE(monster().monsterDead);
}

TEST_F(JumpScares, FootstepsPickFromTheListAndAnEmptyListIsSilent) {
    build(100);
    world.frames(1);
    moveTo({0, 1.1f, 0});
    auto& e = monster();
    e.PlayFootstepsSound();
    // The first pattern has no closing quote and matches any clip beginning with "step"; equal
    // counts mean that nothing but "steps" has sounded.
    EXPECT_EQ(traced("sound.play", "\"clip\":\"step"), traced("sound.play", "\"clip\":\"steps\""));
    e.footstepsSound = {engine::AudioClipRef(tone("stepA")), engine::AudioClipRef(tone("stepB"))};
    // Forty calls make it all but certain that both clips turn up, and the sum of 40 shows that
    // each call plays exactly one.
    for (int i = 0; i < 40; ++i) e.PlayFootstepsSound();
    EXPECT_GT(traced("sound.play", "\"clip\":\"stepA\""), 0);
    EXPECT_GT(traced("sound.play", "\"clip\":\"stepB\""), 0);
    EXPECT_EQ(traced("sound.play", "\"clip\":\"stepA\"") + traced("sound.play", "\"clip\":\"stepB\""), 40);
}

}  // namespace
}  // namespace monsters_test
