// Every enemy health member hit by its paired weapon: the kill at zero, the death routine and its
// repeats, the kill counter, and the staged fights' thresholds, extra enemies and panels.
#include <algorithm>
#include <string>
#include <vector>

#include "combat_fixture.h"

namespace combat_test {
namespace {

// Shoots one enemy with the weapon its health member is paired with and checks what falling health
// sets off. arena() places gun and enemy and runs the frame in which the enemy starts; after that
// fire() lands the hits, and the tests read the health, the active flags of the extra objects and
// the trace. The enemy is destroyed about a second after its kill, so health_() and references to
// the member are for use before then. The parameterised suites repeat one scenario per member,
// while the plain tests follow the staged fights, whose panels run on world time and are checked
// shortly before and after each change.
struct Fight : CombatScene {
    // Null until arena(), or the test itself, assigns it.
    game::WeaponFamily* gun = nullptr;

    /// The weapon `member` aimed at the enemy "enemy" 5 units ahead carrying `health`.
    game::EnemyHealthFamily& arena(const char* member, const char* health, float damage = 10,
                                   float startHealth = 100) {
        gun = &weapon(member);
        // The guns start with 6 rounds and these fights take up to 20 hits, so a full magazine
        // would run dry halfway and the later presses would click instead of hitting.
        gun->currentAmmo = 1000;
        gun->damageEnemy = damage;
        target("enemy", {0, 0, 5}, "Enemy", health);
        game::EnemyHealthFamily& h = health_();
        // Set before the first frame, so the fight opens at the health the test asked for and not
        // at the default of 100.
        h.enemyHealth = startHealth;
        // The enemy starts in this frame and hides its extra objects, which lets a test read on()
        // straight after arena() returns.
        world.frames(1);
        return h;
    }
    // Looks the member up by object name at every call, so it needs an enemy that still exists.
    game::EnemyHealthFamily& health_() { return health("enemy"); }
    bool alive() const { return scene->find("enemy") != nullptr; }
    // Reads the object's own active flag, that is, its state at this moment. Use shown() to learn
    // whether it was ever switched on.
    bool on(const std::string& field) { return extra("enemy", field).activeSelf(); }
    // Counts activations in the trace instead of reading the state. An extra enemy that one hit
    // both shows and hides again has on() false but shown() equal to 1.
    int shown(const std::string& field) const {
        return traced("object.active", "\"name\":\"enemy." + field + "\",\"active\":true");
    }
};

// What a ten-hit fight should do to the extra objects. An empty list means the test makes no claim
// about that moment, not that nothing changes.
struct DeathCase {
    Pairing pair;
    std::vector<const char*> hiddenAtStart;
    std::vector<const char*> shownAtDeath;
    std::vector<const char*> hiddenAtDeath;
};
// Rows follow the order of kPairings. The fourth member lists e1 to e6 as hidden at death although
// its thresholds have shown some of them by then: the kill takes them away again.
const DeathCase kDeaths[] = {
    {kPairings[0], {}, {}, {}},
    {kPairings[1], {}, {}, {}},
    {kPairings[2], {"e1", "e2"}, {"e1", "e2"}, {}},
    {kPairings[3],
     {"e1", "e2", "e3", "e4", "e5", "e6", "Panel1", "Panel2", "Panel3"},
     {},
     {"e1", "e2", "e3", "e4", "e5", "e6"}},
    {kPairings[4], {"e5", "Panel3", "Panel4", "next"}, {"next"}, {}},
};
struct Deaths : Fight, ::testing::WithParamInterface<DeathCase> {};
INSTANTIATE_TEST_SUITE_P(Members, Deaths, ::testing::ValuesIn(kDeaths),
                         [](const auto& i) { return std::string(i.param.pair.health); });

TEST_P(Deaths, TheTenthHitOfTenKillsAndTheEnemyGoesOneSecondLater) {
    const DeathCase& c = GetParam();
    game::EnemyHealthFamily& h = arena(c.pair.weapon, c.pair.health);
    for (const char* f : c.hiddenAtStart) EXPECT_FALSE(on(f)) << f << " hidden when the enemy starts";
    EXPECT_TRUE(h.gunAS) << "taken from its own object";
    EXPECT_FALSE(scene->find("enemy")->getComponent<engine::render::ParticleSystem>()->isPlaying());
    // Nine hits leave 100 - 9 x 10 = 10. The staged members have passed thresholds by now, but the
    // death step must not have run.
    fire(9);
    EXPECT_EQ(h.enemyHealth, 10.f);
    EXPECT_EQ(sounds("die"), 0);
    fire();
    // The tenth hit brings health to exactly 0, so zero itself has to count as dead.
    EXPECT_LE(h.enemyHealth, 0.f);
    EXPECT_EQ(sounds("die"), 1);
    EXPECT_EQ(traced("particles.play", "\"object\":\"enemy\""), 1) << "the death burst";
    for (const char* f : c.shownAtDeath) EXPECT_TRUE(on(f)) << f;
    for (const char* f : c.hiddenAtDeath) EXPECT_FALSE(on(f)) << f;
    // 0.9 s and then 1.1 s after the kill lie on either side of the one-second delay, so the test
    // does not depend on the exact frame. Once the enemy is gone h must not be read, and nothing
    // below does.
    world.seconds(0.9);
    EXPECT_TRUE(alive());
    world.seconds(0.2);
    EXPECT_FALSE(alive());
    // Compares two truth values: the score must be above 0 for EnemyHealth_After and must not be
    // for the other members.
    EXPECT_EQ(game::KillCounter::theScore > 0, std::string(c.pair.health) == "EnemyHealth_After")
        << "only the After enemy counts its kill";
    EXPECT_EQ(world.errors(), 0) << errorLines();
}

TEST_P(Deaths, HitsDuringTheDyingSecondRepeatTheDeathStep) {
    const DeathCase& c = GetParam();
    game::EnemyHealthFamily& h = arena(c.pair.weapon, c.pair.health, 100);
    fire();
    // Half a second is inside the dying second, so the enemy can still be hit.
    world.seconds(0.5);
    fire();
    fire();
    // Three hits of 100 take health from 100 to 0, -100 and -200. Each of them ends at or below 0,
    // so each repeats the death step and its sound.
    EXPECT_EQ(h.enemyHealth, -200.f) << "health goes on below 0";
    EXPECT_EQ(sounds("die"), 3);
    EXPECT_EQ(logCount("Hit Enemy"), 3);
    // About one second after the first hit but half a second after the last. If the later hits
    // restarted the delay, the enemy would still be here.
    world.seconds(0.5);
    EXPECT_FALSE(alive()) << "the first kill's routine destroys it";
    fire();
    EXPECT_EQ(logCount("Hit Enemy"), 3) << "nothing left to hit";
}

TEST_P(Deaths, ADeathWithoutItsSoundStillKills) {
    const DeathCase& c = GetParam();
    game::EnemyHealthFamily& h = arena(c.pair.weapon, c.pair.health, 100);
    // kFields shows that members differ in which clip fields they declare: one has dieAC, the
    // others shootAC. Clearing both leaves whichever member is under test without a death sound.
    h.shootAC = {};
    h.dieAC = {};
    fire();
    world.seconds(1.1);
    EXPECT_FALSE(alive());
    // The missing clip costs one error, and the removal of the enemy still goes ahead after it.
    EXPECT_EQ(world.errors(), 1) << errorLines();
}

// The names a scene sets, in each member's declaration order.
struct FieldCase {
    const char* health;
    std::vector<std::string> fields;
};
// The lists are compared as whole vectors, so moving a field in a member's declaration fails the
// test just as adding or removing one does.
const FieldCase kFields[] = {
    {"EnemyHealth", {"enemyHealth", "muzzleflash", "shootAC"}},
    {"EnemyHealth_After", {"enemyHealth", "muzzleflash", "shootAC"}},
    {"EnemyHealth_Past3", {"enemyHealth", "muzzleflash", "shootAC", "e1", "e2"}},
    {"EnemyHealth_Floor1_After",
     {"enemyHealth", "muzzleflash", "e5", "Panel3", "Panel4", "next", "appAC", "dieAC"}},
    {"EnemyHealth_Past3_After2",
     {"enemyHealth", "muzzleflash", "shootAC", "e1", "e2", "e3", "e4", "e5", "e6", "Panel1", "Panel2",
      "Panel3"}},
};
struct Fields : CombatScene, ::testing::WithParamInterface<FieldCase> {};
INSTANTIATE_TEST_SUITE_P(Members, Fields, ::testing::ValuesIn(kFields),
                         [](const auto& i) { return std::string(i.param.health); });

TEST_P(Fields, DeclaresItsSceneFieldsInOrder) {
    const FieldCase& c = GetParam();
    // No frame is run here, so the declarations and the default health are read before any update
    // could change them.
    GameObject& o = target("enemy", {0, 0, 5}, "Enemy", c.health);
    const engine::TypeInfo& t = *health("enemy").typeInfo();
    std::vector<std::string> declared;
    for (const engine::FieldInfo& f : t.fields) declared.push_back(f.name);
    EXPECT_EQ(declared, c.fields);
    EXPECT_NE(t.op("DeductHealth"), nullptr) << "the weapons' call, by name";
    // The other tests count on this default: ten hits of 10 kill, and one hit leaves 90.
    EXPECT_EQ(o.getComponent<game::EnemyHealthFamily>()->enemyHealth, 100.f);
}

// A scene that left one extra enemy unset: the enemy's other objects are still hidden when it starts,
// and a killing hit still kills it (the missing one is reported and skipped).
struct MissingCase {
    // The extra object left unset is `missing`; hiddenAtStart lists the rest, which must be hidden
    // all the same.
    Pairing pair;
    const char* missing;
    std::vector<const char*> hiddenAtStart;
};
// The gap comes first, in the middle and last among the declared extra objects. With e3 unset, e4
// to e6 show that hiding carries on past the gap.
const MissingCase kMissing[] = {
    {kPairings[2], "e1", {"e2"}},
    {kPairings[3], "e3", {"e1", "e2", "e4", "e5", "e6", "Panel1", "Panel2", "Panel3"}},
    {kPairings[4], "next", {"e5", "Panel3", "Panel4"}},
};
struct MissingObjects : Fight, ::testing::WithParamInterface<MissingCase> {};
INSTANTIATE_TEST_SUITE_P(Members, MissingObjects, ::testing::ValuesIn(kMissing),
                         [](const auto& i) { return std::string(i.param.pair.health); });

TEST_P(MissingObjects, TheRestStillHideAndTheEnemyStillDies) {
    const MissingCase& c = GetParam();
    // arena() is not used because it runs the first frame itself, and the field has to be cleared
    // before the enemy starts.
    gun = &weapon(c.pair.weapon);
    // One hit takes 100 to -900, crossing whatever thresholds the member has and killing it at
    // once.
    gun->damageEnemy = 1000;
    target("enemy", {0, 0, 5}, "Enemy", c.pair.health);
    ASSERT_TRUE(setField(health_(), c.missing, engine::Value::object(nullptr)));
    world.frames(1);
    for (const char* f : c.hiddenAtStart) EXPECT_FALSE(on(f)) << f;
    EXPECT_GE(world.errors(), 1) << "the missing object is reported";
    fire();
    EXPECT_EQ(sounds("die"), 1);
    world.seconds(1.1);
    EXPECT_FALSE(alive());
}

// The kill counter is what Past2_After shows: one kill is one, however many hits land while it dies.
TEST_F(Fight, OneAfterKillCountsOnce) {
    arena("GunAfter", "EnemyHealth_After", 100);
    // Ten frames without a hit: merely existing must not raise the count.
    world.frames(10);
    EXPECT_EQ(game::KillCounter::theScore, 0);
    fire();
    EXPECT_EQ(game::KillCounter::theScore, 1) << "counted at the kill";
    // Thirty frames at zero health would expose a count taken per frame instead of per kill.
    world.frames(30);
    EXPECT_EQ(game::KillCounter::theScore, 1) << "not again every frame while it dies";
    fire();
    fire();
    EXPECT_EQ(sounds("die"), 3) << "the hits while it dies repeat the death";
    EXPECT_EQ(game::KillCounter::theScore, 1) << "but not the count";
    world.seconds(1.0);
    EXPECT_FALSE(alive());
    EXPECT_EQ(game::KillCounter::theScore, 1);
}

// The hospital enemy: the first hit (90) brings `e5`, its sound and two panels one after another.
TEST_F(Fight, TheHospitalEnemysThresholdShowsTwoPanelsInTurn) {
    arena("Fan_Floor1", "EnemyHealth_Floor1_After");
    fire();
    // The times in the rows below are measured from this moment.
    const double hit = world.time();
    EXPECT_TRUE(on("e5"));
    EXPECT_EQ(sounds("appear"), 1);
    EXPECT_TRUE(health_().zzz);
    struct Row {
        double at;
        bool panel3, panel4;
    };
    // Each pair of times surrounds a change: Panel3 gives way to Panel4 at 5 s, and Panel4 goes at
    // 10 s.
    const Row rows[] = {
        {0.1, true, false}, {4.9, true, false}, {5.1, false, true}, {9.9, false, true}, {10.1, false, false}};
    for (const Row& r : rows) {
        // Advances to an absolute time after the hit, so the frames used by the extra shot below
        // do not shift the later rows.
        world.seconds(hit + r.at - world.time());
        EXPECT_EQ(on("Panel3"), r.panel3) << r.at;
        EXPECT_EQ(on("Panel4"), r.panel4) << r.at;
        if (r.at < 1) {
            fire();  // 80: the threshold step does not run again
            EXPECT_EQ(sounds("appear"), 1);
        }
    }
    EXPECT_TRUE(on("e5")) << "the extra enemy stays";
    // Two hits have left 80, so seven more leave 10, one short of the kill that shows `next`.
    fire(7);
    EXPECT_EQ(health_().enemyHealth, 10.f);
    EXPECT_FALSE(on("next"));
    fire();
    EXPECT_TRUE(on("next"));
    // Across all ten hits Panel3 came up once; the guard zzz kept later hits from restarting the
    // panels.
    EXPECT_EQ(shown("Panel3"), 1);
}

// The three-phase fight starting at 200 with damage 10: one phase every five hits, each panel 5.5 s.
TEST_F(Fight, ThreePhasesComeOneByOneFromTwoHundred) {
    arena("Fan_After2", "EnemyHealth_Past3_After2", 10, 200);
    struct Phase {
        int hit;
        const char* a;
        const char* b;
        const char* panel;
    };
    // With 10 per hit from 200, hits 5, 10 and 15 leave 150, 100 and 50, the three thresholds.
    const Phase phases[] = {
        {5, "e1", "e2", "Panel1"}, {10, "e3", "e4", "Panel2"}, {15, "e5", "e6", "Panel3"}};
    int hits = 0;
    for (const Phase& p : phases) {
        SCOPED_TRACE(p.panel);
        // Stops one hit short of the threshold. For the second phase that is 10 - 1 - 5 = 4 shots,
        // leaving 110.
        fire(p.hit - 1 - hits);
        EXPECT_FALSE(on(p.a));
        EXPECT_FALSE(on(p.panel));
        fire();
        hits = p.hit;
        EXPECT_EQ(health_().enemyHealth, 200.f - 10.f * hits);
        EXPECT_TRUE(on(p.a));
        EXPECT_TRUE(on(p.b));
        EXPECT_TRUE(on(p.panel));
        const double shownAt = world.time();
        world.seconds(5.4);
        EXPECT_TRUE(on(p.panel));
        // Subtracting the current time lands on 5.6 s after the panel appeared, just past its 5.5
        // s.
        world.seconds(shownAt + 5.6 - world.time());
        EXPECT_FALSE(on(p.panel));
        EXPECT_TRUE(on(p.a)) << "the extra enemies stay until the boss dies";
    }
    EXPECT_TRUE(health_().z && health_().zz && health_().zzz);
    // Fifteen hits have left 50, so four more leave 10 and the enemy must still be alive.
    fire(4);
    EXPECT_EQ(sounds("die"), 0);
    fire();
    EXPECT_EQ(sounds("die"), 1);
    for (const char* e : {"e1", "e2", "e3", "e4", "e5", "e6"}) EXPECT_FALSE(on(e)) << e;
    // One activation each over the whole fight: hits below a threshold already passed did not show
    // its enemies again.
    for (const char* e : {"e1", "e2", "e3", "e4", "e5", "e6"}) EXPECT_EQ(shown(e), 1) << e;
}

// One hit from startHealth. Each phase brings one panel, so the length of `panels` is also the
// number of phases crossed.
struct BigHit {
    float startHealth, damage;
    std::vector<const char*> panels;  ///< shown by the hit
    bool dies;
};
// The second row ends at 90: below 150 and 100, so two phases run, but above 50, so the third does
// not.
const BigHit kBigHits[] = {
    {200, 200, {"Panel1", "Panel2", "Panel3"}, true},  // every phase, then death, in one call
    {100, 10, {"Panel1", "Panel2"}, false},            // the default health starts below the first threshold
};
struct BigHits : Fight, ::testing::WithParamInterface<BigHit> {};
INSTANTIATE_TEST_SUITE_P(Cases, BigHits, ::testing::ValuesIn(kBigHits));

TEST_P(BigHits, OneHitRunsEveryPhaseItCrossesInOrder) {
    const BigHit& c = GetParam();
    arena("Fan_After2", "EnemyHealth_Past3_After2", c.damage, c.startHealth);
    fire();
    for (const char* p : {"Panel1", "Panel2", "Panel3"}) {
        // Compares through std::string because == on two const char pointers compares addresses,
        // not text.
        const bool expected = std::find_if(c.panels.begin(), c.panels.end(), [&](const char* q) {
                                  return std::string(q) == p;
                              }) != c.panels.end();
        EXPECT_EQ(on(p), expected) << p;
    }
    const int crossed = static_cast<int>(c.panels.size());
    const char* extras[] = {"e1", "e2", "e3", "e4", "e5", "e6"};
    // i / 2 turns an enemy into its phase: e1 and e2 give 0, e3 and e4 give 1, e5 and e6 give 2.
    // With two phases crossed, e5 gives 2 < 2, so it must not have been shown.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(shown(extras[i]), i / 2 < crossed ? 1 : 0) << extras[i];
        // A killing hit shows the extra enemies and hides them again within the same call, hence
        // the count of 1 above with the flag off here.
        EXPECT_EQ(on(extras[i]), i / 2 < crossed && !c.dies) << extras[i];
    }
    EXPECT_EQ(sounds("die"), c.dies ? 1 : 0);
    // A dead enemy's panels go with it; a living one's stay their 5.5 s.
    world.seconds(c.dies ? 1.1 : 5.4);
    EXPECT_EQ(alive(), !c.dies);
    for (const char* p : c.panels) EXPECT_EQ(on(p), !c.dies) << p;
    // Brings the total to 6.1 s for the dead enemy and 5.6 s for the living one, both past the 5.5
    // s of a panel.
    world.seconds(c.dies ? 5.0 : 0.2);
    for (const char* p : {"Panel1", "Panel2", "Panel3"}) EXPECT_FALSE(on(p)) << p;
}

TEST_F(Fight, AHospitalEnemyKilledBeforeItsPanelsEndTakesThemAlong) {
    // A single hit of 100 crosses the hospital enemy's threshold and kills it, so the panel
    // routine and the death delay run side by side.
    arena("Fan_Floor1", "EnemyHealth_Floor1_After", 100);
    fire();
    EXPECT_TRUE(on("e5"));
    EXPECT_TRUE(on("Panel3"));
    EXPECT_TRUE(on("next"));
    world.seconds(1.1);
    EXPECT_FALSE(alive());
    EXPECT_FALSE(on("Panel3"));
    // Far beyond the 5 s mark at which a surviving routine would have shown Panel4.
    world.seconds(10);
    EXPECT_EQ(shown("Panel4"), 0) << "the panel routine went with the enemy";
    EXPECT_TRUE(on("e5")) << "the extra enemy is its own object and stays";
}

// A missing extra enemy stops only the step that uses it: no panel, the step is tried again on later
// hits, and the enemy still dies.
TEST_F(Fight, AMissingExtraEnemyStopsOnlyItsStep) {
    arena("Fan_Floor1", "EnemyHealth_Floor1_After");
    // Destroyed after the enemy has started, unlike in MissingObjects, so the start step still
    // found it and the hit is the first to miss it.
    scene->destroy(extra("enemy", "e5"));
    world.frames(1);
    fire();
    EXPECT_FALSE(on("Panel3"));
    EXPECT_FALSE(health_().zzz) << "the routine that sets the guard never started";
    EXPECT_EQ(world.errors(), 1) << errorLines();
    // Nine more hits take 90 to 0. Each retries the step and stops before its sound, so "appear"
    // stays at 0 while the kill still shows `next`.
    fire(9);
    EXPECT_EQ(sounds("appear"), 0);
    EXPECT_TRUE(on("next"));
    world.seconds(1.1);
    EXPECT_FALSE(alive());
}

}  // namespace
}  // namespace combat_test
