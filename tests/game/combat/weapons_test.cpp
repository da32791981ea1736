// Every weapon member driven through presses of "E" and "R": what the ray hits, the fire rate, the
// muzzle flash timing, the gun's magazine, click and reload, and the fan that never reloads.
#include <string>
#include <tuple>
#include <vector>

#include "combat_fixture.h"

namespace combat_test {
namespace {

// Presses "E" and "R" on each weapon member and reads the outcome from its ammunition fields, the
// read-outs, the flash and the traced sounds and triggers. A test creates the weapon, adjusts its
// fields and runs a frame so that it starts, and then sends the presses. Flashes and reloads go on
// after the press, so the tests move world time to just before and just after each expected
// change. The suites over kPairings cover what the members share; Guns and GunReload cover
// magazine, click and reload, and Fans covers the weapons that have none of these. The last tests
// remove the animator and empty the fan completely.
struct WeaponMembers : CombatScene, ::testing::WithParamInterface<Pairing> {};

INSTANTIATE_TEST_SUITE_P(Members, WeaponMembers, ::testing::ValuesIn(kPairings),
                         [](const auto& i) { return std::string(i.param.weapon); });

TEST_P(WeaponMembers, StartsWithItsRowAndTheFlashOff) {
    const Pairing& p = GetParam();
    game::WeaponFamily& w = weapon(p.weapon);
    world.frames(1);
    EXPECT_EQ(w.damageEnemy, 10.f);
    // p.gun picks the expected row: guns load 6 and carry 120, fans hold so many rounds that
    // running out takes a deliberate effort.
    EXPECT_EQ(w.currentAmmo, p.gun ? 6 : 9999);
    EXPECT_EQ(w.maxAmmo, p.gun ? 6 : 9999);
    EXPECT_EQ(w.carriedAmmo, p.gun ? 120 : 99999);
    EXPECT_EQ(w.rateOfFire, 0.f);
    EXPECT_FALSE(w.isReloading);
    EXPECT_FALSE(flashSystem->isPlaying()) << "the flash plays on awake and the weapon stops it";
    EXPECT_TRUE(w.gunAS) << "taken from its own object";
    EXPECT_TRUE(w.anim);
    // One check in two directions: a gun must have these four fields and a fan must lack them.
    for (const char* f : {"current", "carry", "dryFireAC", "reloadAC"}) EXPECT_EQ(hasField(w, f), p.gun) << f;
    if (p.gun) {
        EXPECT_EQ(currentText->text, "6");
        EXPECT_EQ(carryText->text, "120");
    } else {
        EXPECT_EQ(currentText->text, "") << "the fan has no read-out";
    }
}

// The names a scene sets, in the order the weapon declares them; the fan has no read-out, click or reload.
TEST_P(WeaponMembers, DeclaresItsSceneFieldsInOrder) {
    const Pairing& p = GetParam();
    game::WeaponFamily& w = weapon(p.weapon);
    const std::vector<std::string> gun = {
        "damageEnemy", "shootPoint", "current",   "carry",    "currentAmmo", "maxAmmo",    "carriedAmmo",
        "muzzleflash", "shootAC",    "dryFireAC", "reloadAC", "rateOfFire",  "weaponRange"};
    // The gun's list without current, carry, dryFireAC and reloadAC, with the remaining nine in
    // the same order.
    const std::vector<std::string> fan = {"damageEnemy", "shootPoint",  "currentAmmo",
                                          "maxAmmo",     "carriedAmmo", "muzzleflash",
                                          "shootAC",     "rateOfFire",  "weaponRange"};
    std::vector<std::string> declared;
    for (const engine::FieldInfo& f : w.typeInfo()->fields) declared.push_back(f.name);
    EXPECT_EQ(declared, p.gun ? gun : fan);
}

// One scene, four lanes: the muzzle is turned towards each before a press.
TEST_P(WeaponMembers, TheRayDamagesOnlyThePairedHealthOfAnEnemy) {
    const Pairing& p = GetParam();
    game::WeaponFamily& w = weapon(p.weapon, 50);
    // Four presses follow, so 10 - 4 = 6 must remain at the end.
    w.currentAmmo = 10;
    GameObject& enemy = target("enemy", {0, 0, 5}, "Enemy", p.health);
    // Any member other than the paired one will do, so the choice switches when the pairing is
    // EnemyHealth itself.
    const char* other = std::string(p.health) == "EnemyHealth" ? "EnemyHealth_After" : "EnemyHealth";
    GameObject& stranger = target("stranger", {-5, 0, 0}, "Enemy", other);
    target("wall", {5, 0, 0}, "Untagged");
    target("far", {0, 0, -60}, "Enemy", p.health);
    auto health = [](GameObject& o) { return o.getComponent<game::EnemyHealthFamily>()->enemyHealth; };
    // The stranger's health starts high so a hit could not go unnoticed through a threshold.
    stranger.getComponent<game::EnemyHealthFamily>()->enemyHealth = 1000;
    world.frames(1);
    engine::Transform& muzzle = scene->find("Weapon/Muzzle")->transform();

    // Both counts are running totals, since the log is not cleared between lanes; a lane that adds
    // nothing repeats the numbers of the one before.
    struct Lane {
        Vec3 aim;
        int hitEnemy, hitSomething;
    };
    const Lane lanes[] = {
        {{0, 0, 5}, 1, 0},    // the enemy with the paired health: 10 off
        {{5, 0, 0}, 1, 1},    // an untagged wall
        {{-5, 0, 0}, 2, 1},   // an enemy with another member's health: no damage, an error
        {{0, 0, -60}, 2, 1},  // out of range: nothing at all
    };
    for (const Lane& l : lanes) {
        muzzle.lookAt(l.aim);
        fire();
        // The stranger raises this count to 2 because its tag is enough for the message; the
        // damage fails afterwards, as its unchanged 1000 shows.
        EXPECT_EQ(logCount("Hit Enemy"), l.hitEnemy) << l.aim.x << "," << l.aim.z;
        EXPECT_EQ(logCount("Hit Something"), l.hitSomething) << l.aim.x << "," << l.aim.z;
    }
    EXPECT_EQ(health(enemy), 90.f);
    EXPECT_EQ(health(stranger), 1000.f);
    EXPECT_EQ(health(*scene->find("far")), 100.f);
    EXPECT_EQ(w.currentAmmo, 6) << "every press spent a round, the miss too";
    EXPECT_FALSE(w.hit.has_value()) << "the last cast missed";
    EXPECT_EQ(world.errors(), 1) << "the stranger's missing health is reported once:\n" << errorLines();
}

TEST_P(WeaponMembers, FiresOncePerPressAndNotSoonerThanTheRate) {
    game::WeaponFamily& w = weapon(GetParam().weapon);
    w.rateOfFire = 1;
    world.frames(1);
    const int ammo = w.currentAmmo;
    // Held for ten frames with one shot expected, so the weapon has to react to the press and not
    // to the button being down.
    world.input().setButton("E", true);
    world.frames(10);
    world.input().setButton("E", false);
    world.frames(1);
    EXPECT_EQ(w.currentAmmo, ammo - 1) << "held E is one press";
    // Half of the one-second rate has passed, so the next press must be refused without a sound, a
    // trigger or a lost round.
    world.seconds(0.5);
    fire();
    EXPECT_EQ(w.currentAmmo, ammo - 1) << "too soon: nothing spent";
    EXPECT_EQ(triggers("shoot"), 1);
    // Now about 1.1 s after the first shot but 0.6 s after the refused press. The shot goes off,
    // so a refused press does not start the wait again.
    world.seconds(0.6);
    fire();
    EXPECT_EQ(w.currentAmmo, ammo - 2);
    EXPECT_EQ(triggers("shoot"), 2);
    EXPECT_EQ(sounds("shot"), 2);
}

// The window in which a member's flash plays, in seconds from the shot.
struct FlashCase {
    const char* weapon;
    bool withShot;  ///< the flash starts in the frame of the shot
    double on;      ///< seconds after the shot by which it is on
    double off;     ///< seconds after the shot by which it is off again
};
// The two guns flash with the shot and differ in how long; the fans light half a second later and
// go dark at one second.
const FlashCase kFlash[] = {
    {"Gun", true, 0.0, 0.4},         {"GunAfter", true, 0.0, 0.1},    {"Fan", false, 0.5, 1.0},
    {"Fan_After2", false, 0.5, 1.0}, {"Fan_Floor1", false, 0.5, 1.0},
};
struct FlashTiming : CombatScene, ::testing::WithParamInterface<FlashCase> {};
INSTANTIATE_TEST_SUITE_P(Members, FlashTiming, ::testing::ValuesIn(kFlash),
                         [](const auto& i) { return std::string(i.param.weapon); });

TEST_P(FlashTiming, TheSoundAtOnceTheFlashInItsWindow) {
    const FlashCase& c = GetParam();
    weapon(c.weapon);
    world.frames(1);
    fire();
    const double shot = world.time();
    EXPECT_EQ(sounds("shot"), 1) << "the shot sound plays in the frame of the shot";
    EXPECT_EQ(flashSystem->isPlaying(), c.withShot);
    // Moves to a fixed time after the shot, however much time earlier steps have used.
    auto at = [&](double t) { world.seconds(shot + t - world.time()); };
    // Skipped for the guns, whose flash is already on: they have no dark stretch before it.
    if (!c.withShot) {
        at(c.on - 0.05);
        EXPECT_FALSE(flashSystem->isPlaying());
        at(c.on + 0.05);
        EXPECT_TRUE(flashSystem->isPlaying());
    }
    // For GunAfter this is 0.05 s after the shot, halfway through its short flash.
    at(c.off - 0.05);
    EXPECT_TRUE(flashSystem->isPlaying());
    at(c.off + 0.05);
    EXPECT_FALSE(flashSystem->isPlaying());
    EXPECT_EQ(traced("particles.stop", "\"object\":\"Flash\""), 2) << "once at start, once after the shot";
}

TEST_F(CombatScene, AnEarlierShotsEffectsStopTheFlashOfALaterOne) {
    weapon("Gun");
    world.frames(1);
    fire();
    world.seconds(0.3);
    fire();
    // The first flash ends 0.4 s after its own shot. The second shot comes at 0.3 s, so at 0.45 s
    // the flash is off although the second shot alone would have kept it on until 0.7 s.
    world.seconds(0.15);
    EXPECT_FALSE(flashSystem->isPlaying())
        << "the first shot's routine ended the flash 0.15 s into the second";
}

struct Guns : CombatScene, ::testing::WithParamInterface<const char*> {};
INSTANTIATE_TEST_SUITE_P(Members, Guns, ::testing::Values("Gun", "GunAfter"),
                         [](const auto& i) { return std::string(i.param); });

TEST_P(Guns, SixShotsEmptyTheGunAndTheSeventhClicks) {
    game::WeaponFamily& w = weapon(GetParam());
    world.frames(1);
    // The rate of fire is 0 by default, so shots in quick succession are all accepted.
    for (int i = 0; i < 6; ++i) {
        fire();
        world.frames(1);
    }
    EXPECT_EQ(w.currentAmmo, 0);
    EXPECT_EQ(currentText->text, "0");
    EXPECT_EQ(carryText->text, "120");
    // The seventh press clicks: the counts of shot sounds and triggers stay at 6, and the spare
    // rounds are not drawn on without "R".
    fire();
    EXPECT_EQ(w.currentAmmo, 0);
    EXPECT_EQ(sounds("click"), 1);
    EXPECT_EQ(sounds("shot"), 6);
    EXPECT_EQ(triggers("shoot"), 6);
}

TEST_P(Guns, TheClickKeepsTheFireRate) {
    game::WeaponFamily& w = weapon(GetParam());
    w.currentAmmo = 0;
    w.rateOfFire = 1;
    world.frames(1);
    fire();
    // The click at the start has begun the one-second wait, so the press after 0.5 s is silent and
    // the one after 1.1 s clicks again.
    world.seconds(0.5);
    fire();
    EXPECT_EQ(sounds("click"), 1);
    world.seconds(0.6);
    fire();
    EXPECT_EQ(sounds("click"), 2);
}

// One reload: the rounds before it, the shots fired during it, and the rounds expected after it.
struct ReloadCase {
    int loaded, carried;
    int shotsDuring;  ///< shots fired while the reload runs
    bool reloads;     ///< the animation and sound start
    int loadedAfter, carriedAfter;
};
// clang-format off
const ReloadCase kReloads[] = {
    // loaded carried during reloads  after
    {2,      120,    0,     true,    6, 116},
    {6,      120,    0,     true,    6, 120},  // a full load is accepted and moves nothing
    {0,      3,      0,     true,    3, 0},
    {0,      0,      0,     false,   0, 0},    // no spare rounds: "R" does nothing
    {2,      120,    1,     true,    6, 115},  // the shot during the reload is counted at its end
};
// clang-format on

struct GunReload : CombatScene, ::testing::WithParamInterface<std::tuple<const char*, ReloadCase>> {};
// Combine pairs both guns with the five rows, which makes ten cases.
INSTANTIATE_TEST_SUITE_P(Cases, GunReload,
                         ::testing::Combine(::testing::Values("Gun", "GunAfter"),
                                            ::testing::ValuesIn(kReloads)));

// The reload moves the smaller of the free space and the spare rounds: 2 loaded with 120 spare
// moves 4 and gives 6 and 116, while 0 loaded with 3 spare gives 3 and 0.
TEST_P(GunReload, MovesWhatFitsAfterTwoAndAHalfSeconds) {
    const auto& [member, c] = GetParam();
    game::WeaponFamily& w = weapon(member);
    w.currentAmmo = c.loaded;
    w.carriedAmmo = c.carried;
    world.frames(1);
    tap("R");
    EXPECT_EQ(w.isReloading, c.reloads);
    EXPECT_EQ(triggers("reload"), c.reloads ? 1 : 0);
    EXPECT_EQ(sounds("reload"), c.reloads ? 1 : 0);
    // A reload does not block firing. From 2 rounds one shot leaves 1, so the end of the reload
    // moves 5 and the spare falls to 115.
    for (int i = 0; i < c.shotsDuring; ++i) fire();
    // Pressed again on purpose: a running reload must not restart, and a gun without spare rounds
    // must refuse a second time.
    tap("R");
    EXPECT_EQ(sounds("reload"), c.reloads ? 1 : 0) << "no second reload while one runs";
    // Still short of 2.5 s, so the rounds must not have moved; the next 0.3 s takes the clock past
    // the end.
    world.seconds(2.3);
    EXPECT_EQ(w.currentAmmo, c.loaded - c.shotsDuring) << "not before 2.5 s";
    world.seconds(0.3);
    EXPECT_FALSE(w.isReloading);
    EXPECT_EQ(w.currentAmmo, c.loadedAfter);
    EXPECT_EQ(w.carriedAmmo, c.carriedAfter);
    EXPECT_EQ(currentText->text, std::to_string(c.loadedAfter));
    EXPECT_EQ(carryText->text, std::to_string(c.carriedAfter));
    if (c.loadedAfter == 0) {
        fire();
        EXPECT_EQ(sounds("click"), 1) << "an empty gun with nothing to reload still clicks";
    }
}

TEST_P(Guns, NoClickWhileReloading) {
    game::WeaponFamily& w = weapon(GetParam());
    w.currentAmmo = 0;
    world.frames(1);
    tap("R");
    // The magazine is empty, but the running reload swallows the press, so there is not even a
    // click.
    fire();
    EXPECT_EQ(sounds("click"), 0);
    world.seconds(2.6);
    EXPECT_EQ(w.currentAmmo, 6);
}

// A gun missing a piece of its own object: without its audio source the reload is silent but still
// refills; without its animator "R" is refused and the gun is never left marked as reloading.
TEST_P(Guns, AReloadWithoutItsSoundStillRefills) {
    game::WeaponFamily& w = weapon(GetParam());
    // Removed before the first frame, so the gun starts without an audio source.
    scene->destroy(*scene->find("Weapon")->getComponent<engine::AudioSource>());
    w.currentAmmo = 2;
    world.frames(2);
    tap("R");
    EXPECT_TRUE(w.isReloading);
    // The animation still starts, so the missing sound does not cut the reload short.
    EXPECT_EQ(triggers("reload"), 1);
    world.seconds(2.6);
    EXPECT_FALSE(w.isReloading);
    EXPECT_EQ(w.currentAmmo, 6);
    EXPECT_EQ(w.carriedAmmo, 116);
    EXPECT_GE(world.errors(), 1) << "the missing source is reported";
}

TEST_P(Guns, AReloadWithoutItsAnimatorIsRefusedAndLeavesTheGunUsable) {
    game::WeaponFamily& w = weapon(GetParam());
    w.currentAmmo = 0;
    // Also gone before the gun's first frame. The two tests differ in outcome: a reload goes on
    // without its sound but not without its animation.
    scene->destroy(*scene->find("Weapon")->getComponent<engine::Animator>());
    world.frames(2);
    tap("R");
    // The flag has to stay clear: NoClickWhileReloading shows that a reloading gun ignores the
    // press, and one stuck in that state would not click below.
    EXPECT_FALSE(w.isReloading);
    EXPECT_EQ(sounds("reload"), 0);
    world.seconds(0.1);
    fire();
    EXPECT_EQ(sounds("click"), 1) << "an empty gun that is not reloading clicks";
    EXPECT_EQ(w.carriedAmmo, 120);
    EXPECT_GE(world.errors(), 1);
}

TEST_P(Guns, APausedGameHoldsTheReload) {
    game::WeaponFamily& w = weapon(GetParam());
    w.currentAmmo = 1;
    world.frames(1);
    tap("R");
    world.seconds(1);
    world.engine().setTimeScale(0);
    // These five seconds pass with the game's clock stopped, so they must not count towards the
    // reload.
    world.seconds(5);
    EXPECT_TRUE(w.isReloading);
    world.engine().setTimeScale(1);
    // 1 s before the pause and 1.6 s after it make 2.6 s of game time, just enough for the
    // reload's 2.5 s.
    world.seconds(1.6);
    EXPECT_EQ(w.currentAmmo, 6);
}

struct Fans : CombatScene, ::testing::WithParamInterface<const char*> {};
INSTANTIATE_TEST_SUITE_P(Members, Fans, ::testing::Values("Fan", "Fan_After2", "Fan_Floor1"),
                         [](const auto& i) { return std::string(i.param); });

TEST_P(Fans, NeverReloadsNorClicksAndStopsWhenSpent) {
    game::WeaponFamily& w = weapon(GetParam());
    world.frames(1);
    tap("R");
    EXPECT_EQ(triggers("reload"), 0);
    EXPECT_FALSE(w.isReloading);
    // Set after the start because emptying the full load takes 9999 shots. Three presses then give
    // two shots and one press without any effect.
    w.currentAmmo = 2;
    fire(3);
    EXPECT_EQ(w.currentAmmo, 0);
    EXPECT_EQ(triggers("shoot"), 2);
    EXPECT_EQ(sounds("shot"), 2);
    EXPECT_EQ(sounds("click"), 0);
    // The fan is empty with 99999 rounds to spare, the situation in which a gun would reload; here
    // the counts stay as they are.
    tap("R");
    EXPECT_EQ(w.currentAmmo, 0);
    EXPECT_EQ(w.carriedAmmo, 99999);
}

TEST_F(CombatScene, TheFanFiresNineThousandNineHundredAndNinetyNineTimes) {
    game::WeaponFamily& w = weapon("Fan", 1);
    world.frames(1);
    // Really fires the whole load, so the count has to come down one press at a time; the extra
    // press below must not trigger another shot.
    fire(9999);
    EXPECT_EQ(w.currentAmmo, 0);
    fire();
    EXPECT_EQ(triggers("shoot"), 9999);
}

TEST_F(CombatScene, AWeaponWithoutItsAnimatorStopsThePressAndSpendsNothing) {
    game::WeaponFamily& w = weapon("Gun");
    // The press needs the animator. Without it the step stops before the round is taken and before
    // the sound, so the gun still holds 6.
    scene->destroy(*scene->find("Weapon")->getComponent<engine::Animator>());
    world.frames(2);
    fire();
    EXPECT_EQ(w.currentAmmo, 6);
    EXPECT_GE(world.errors(), 1);
    EXPECT_EQ(sounds("shot"), 0);
}

}  // namespace
}  // namespace combat_test
