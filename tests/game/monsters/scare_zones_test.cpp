/*
 * Runs scare-zone components inside a live test scene and checks what the player walking in and
 * out does to objects, fog, camera effects, sounds and the error count. Tests driven by a list
 * rebuild the scene for each row, attach the zone by its member name, wire its object fields by
 * string and only then step the first frame, because objects are hidden and outside levels are
 * applied there. The entries and exits that follow depend on that order. Engine references are
 * taken before an entry that may destroy their object, so the test can still ask whether it lives.
 */
#include <optional>
#include <string>

#include "game/monsters/scare_zones.h"
#include "monsters_fixture.h"

namespace monsters_test {
namespace {

using ScareZones = MonsterScene;
using engine::Color;

// Length of one step at 60 frames a second. Destruction is observed between frames, so timing
// checks allow two of these, about 0.033 s.
constexpr double kFrame = 1.0 / 60.0;

// Reveal zones: what is hidden at start, shown on entry, and the fog they leave behind.
struct RevealCase {
    const char* member;
    // True when the zone has a monster2 field, which the test then wires and expects to be hidden
    // and shown together with monster.
    bool second;
    // Empty means the zone must leave the scene's fog alone, both colour and density.
    std::optional<Color> fog;
    bool destroysDes;
};
const RevealCase kReveals[] = {
    {"InvisibleWall", false, Color{0, 0, 1, 1}, false},
    {"InvisibleWall_OnlyMonster", false, std::nullopt, false},
    {"InvisibleWall_OnlyWall", false, std::nullopt, false},
    {"InvisibleWall_red", true, Color{1, 0, 0, 1}, true},
};

TEST_F(ScareZones, RevealZonesShowTheirObjectsAndTintTheFogForTheRestOfTheScene) {
    for (const RevealCase& c : kReveals) {
        SCOPED_TRACE(c.member);
        newScene(c.member);
        // Starting fog that no row uses: grey against blue or red, and density 0.002 against the
        // 0.01 that comes with a tint. Untouched fog can therefore be told from written fog.
        scene->settings().fogColor = {0.5f, 0.5f, 0.5f, 1};
        scene->settings().fogDensity = 0.002f;
        GameObject& m = obj("monster");
        GameObject& m2 = obj("monster2");
        GameObject& des = obj("des");
        engine::Ref<GameObject> desRef = &des;
        engine::Component& z = zoneByName("zone", c.member);
        set(z, "monster", m);
        if (c.second) set(z, "monster2", m2);
        if (c.destroysDes) set(z, "des", des);
        // Ties the table to the component: a row that disagrees with the zone's real fields fails
        // here.
        EXPECT_EQ(hasField(z, "monster2"), c.second);
        world.frames(1);
        EXPECT_FALSE(m.activeSelf());
        // An unwired monster2 simply stays active, so after entry it is expected active in every
        // row, whether the zone revealed it or never knew it.
        EXPECT_EQ(m2.activeSelf(), !c.second);

        enter(z);
        EXPECT_TRUE(m.activeSelf());
        EXPECT_TRUE(m2.activeSelf());
        EXPECT_EQ(alive(desRef), !c.destroysDes);
        const Color fog = c.fog.value_or(Color{0.5f, 0.5f, 0.5f, 1});
        EXPECT_EQ(scene->settings().fogColor, fog);
        EXPECT_FLOAT_EQ(scene->settings().fogDensity, c.fog ? 0.01f : 0.002f);

        // Leaving restores nothing; something switching the monster off again is undone on re-entry.
        leave();
        EXPECT_EQ(scene->settings().fogColor, fog);
        m.setActive(false);
        // For the row that destroys des, this entry also runs with that object already gone, and
        // the error count below must still be zero.
        enter(z);
        EXPECT_TRUE(m.activeSelf());
        EXPECT_EQ(world.errors(), 0);
    }
}

TEST_F(ScareZones, RemovalZonesDestroyOnceAndASecondEntryFindsNothingToDo) {
    for (const char* member : {"InvisibleWall_OnlyMonsterDestroy", "InvisibleWall_deletePanel"}) {
        SCOPED_TRACE(member);
        newScene(member);
        // Converted to a string so that the text is compared; comparing two char pointers would
        // compare addresses.
        const bool monsterField = std::string(member) == "InvisibleWall_OnlyMonsterDestroy";
        GameObject& target = obj("target");
        engine::Ref<GameObject> ref = &target;
        engine::Component& z = zoneByName("zone", member);
        set(z, monsterField ? "monster" : "des", target);
        world.frames(1);
        EXPECT_TRUE(target.activeSelf());  // nothing at start
        enter(z);
        EXPECT_FALSE(alive(ref));
        leave();
        enter(z);
        EXPECT_EQ(world.errors(), 0);
    }
}

// Every member that flashes a caption, and how long after the first entry the caption is destroyed.
struct CaptionCase {
    const char* member;
    // Seconds from the first entry to the destruction of the caption.
    double life;
};
const CaptionCase kCaptions[] = {
    {"InvisibleWall_OnlyWall_EventPanel", 6},
    {"InvisibleWall_OnlyWall_EventPanel_egg1", 6},
    {"InvisibleWall_OnlyWall_EventPanel_moonlight", 6},
    {"InvisibleWall_OnlyWall_EventPanel_orient", 6},
    {"InvisibleWall_OnlyWall_EventPanel_theGod", 6},
    {"InvisibleWall_OnlyWall_ach_monsterDis", 6},
    {"InvisibleWall_OnlyWall_EventPanel_AddScary", 4},
    {"InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere", 5},
    {"InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_ach", 5},
    {"InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_cop2", 5},
    {"InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_TheLast", 5},
};

TEST_F(ScareZones, ACaptionGoesAtTheFirstEntrysTimeEvenWhenEnteredTwice) {
    for (const CaptionCase& c : kCaptions) {
        SCOPED_TRACE(c.member);
        newScene(c.member);
        GameObject& panel = obj("caption");
        engine::Ref<GameObject> ref = &panel;
        GameObject& overlay = obj("overlay");
        engine::Component& z = zoneByName("zone", c.member);
        source(z.gameObject());
        set(z, "ThePanel", panel);
        // Only some of these zones have an overlay field, so it is looked up before being set.
        if (hasField(z, "ThePanel2")) set(z, "ThePanel2", overlay);
        world.frames(1);
        EXPECT_FALSE(panel.activeSelf());

        enter(z);
        const double first = world.time();
        EXPECT_TRUE(panel.activeSelf());
        leave();
        world.seconds(1.0);
        enter(z);  // a second entry schedules a second destruction; the first one holds
        // With a life of 6, the first entry's destruction falls 6 s after it. If the second entry
        // restarted the clock, the result would be about 7 s, far outside the two-frame tolerance.
        const double gone = until([&] { return !alive(ref); }, c.life + 1);
        EXPECT_NEAR(gone - first, c.life, 2 * kFrame);

        // Later entries find no caption: nothing is shown, nothing crashes and no error line is logged.
        leave();
        enter(z);
        EXPECT_FALSE(alive(ref));
        EXPECT_EQ(world.errors(), 0);
    }
}

// The sphere zones: camera levels inside and outside, the overlay, the sound and the wall.
struct SphereCase {
    const char* member;
    bool panels;
    float inBlur, inVignette, outBlur, outVignette;
    // EntryPlayLeaveStop plays once on entry, EveryFrame plays again in each frame spent inside,
    // and both must have stopped the source after leaving. None never plays.
    enum Sound { None, EntryPlayLeaveStop, EveryFrame } sound;
    // True when entering destroys the object wired to Wall.
    bool wall;
};
const SphereCase kSpheres[] = {
    {"InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere", true, 0.8f, 0.603f, 0.1f, 0.001f,
     SphereCase::EntryPlayLeaveStop, false},
    {"InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_ach", true, 0.8f, 0.603f, 0.1f, 0.001f,
     SphereCase::EveryFrame, false},
    {"InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_cop2", true, 0.8f, 0.603f, 0.1f, 0.001f,
     SphereCase::None, false},
    {"InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_TheLast", true, 0.8f, 0.603f, 0.5f, 0.3f,
     SphereCase::None, true},
    {"InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_NoPanel", false, 1.0f, 0.7f, 0.5f, 0.3f,
     SphereCase::None, false},
    {"InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_NoPanel0_1", false, 0.9f, 0.6f, 0.1f, 0.001f,
     SphereCase::None, false},
};

TEST_F(ScareZones, SpheresHoldTheirLevelsFromTheFirstFrameAndFollowThePlayerInAndOut) {
    for (const SphereCase& c : kSpheres) {
        SCOPED_TRACE(c.member);
        newScene(c.member);
        // 0.33 is no row's level, so the first-frame checks pass only if the zone itself wrote the
        // outside values.
        blur->blurAmount = 0.33f;
        vignette->intensity = 0.33f;
        GameObject& panel = obj("caption");
        engine::Ref<GameObject> panelRef = &panel;
        GameObject& overlay = obj("overlay");
        GameObject& wall = obj("wall");
        engine::Ref<GameObject> wallRef = &wall;
        engine::Component& z = zoneByName("zone", c.member);
        source(z.gameObject(), "hum", 5.f);
        EXPECT_EQ(hasField(z, "ThePanel"), c.panels);
        EXPECT_EQ(hasField(z, "Wall"), c.wall);
        if (c.panels) {
            set(z, "ThePanel", panel);
            set(z, "ThePanel2", overlay);
        }
        if (c.wall) set(z, "Wall", wall);

        world.frames(1);  // long before the player comes near
        EXPECT_FLOAT_EQ(blur->blurAmount, c.outBlur);
        EXPECT_FLOAT_EQ(vignette->intensity, c.outVignette);
        if (c.panels) {
            EXPECT_FALSE(overlay.activeSelf());
        }

        enter(z);
        EXPECT_TRUE(get(z, "Scary").b);
        EXPECT_FLOAT_EQ(blur->blurAmount, c.inBlur);
        EXPECT_FLOAT_EQ(vignette->intensity, c.inVignette);
        if (c.panels) {
            EXPECT_TRUE(panel.activeSelf());
            EXPECT_TRUE(overlay.activeSelf());
        }
        // In rows without a Wall field the object was never wired and must survive.
        EXPECT_EQ(alive(wallRef), !c.wall);
        world.frames(3);
        const int playsInside = soundPlays("zone");
        // The entry accounts for one play and the three frames after it for three more, which
        // gives 4 for EveryFrame. A sound played on entry stays at 1.
        EXPECT_EQ(playsInside, c.sound == SphereCase::EveryFrame ? 4 : c.sound == SphereCase::None ? 0 : 1);

        leave();
        EXPECT_FALSE(get(z, "Scary").b);
        EXPECT_FLOAT_EQ(blur->blurAmount, c.outBlur);
        EXPECT_FLOAT_EQ(vignette->intensity, c.outVignette);
        if (c.panels) {
            EXPECT_FALSE(overlay.activeSelf());
        }
        if (c.sound != SphereCase::None) {
            EXPECT_GE(soundStops("zone"), 1);
        }

        // Back in after the caption went: the levels and the overlay respond, no caption and no sound.
        world.seconds(5.5);
        EXPECT_EQ(alive(panelRef), !c.panels);
        const int playsBefore = soundPlays("zone");
        enter(z);
        EXPECT_FLOAT_EQ(blur->blurAmount, c.inBlur);
        if (c.panels) {
            EXPECT_TRUE(overlay.activeSelf());
        }
        if (c.sound == SphereCase::EntryPlayLeaveStop) {
            // The entry sound goes with the caption: once that is destroyed, coming back in adds
            // no play.
            EXPECT_EQ(soundPlays("zone"), playsBefore);
        }
        leave();
        EXPECT_EQ(world.errors(), 0) << "the caption already gone is skipped";
    }
}

TEST_F(ScareZones, TheScareCaptionBlursUntilItsCaptionIsGoneThenRelaxesEveryFrame) {
    GameObject& panel = obj("caption");
    engine::Component& z = zoneByName("zone", "InvisibleWall_OnlyWall_EventPanel_AddScary");
    source(z.gameObject(), "hum", 10.f);
    set(z, "ThePanel", panel);
    world.frames(1);
    EXPECT_FLOAT_EQ(blur->blurAmount, 0.f);  // no writes while the caption exists

    enter(z);
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_FLOAT_EQ(blur->blurAmount, 0.6f);
    EXPECT_FLOAT_EQ(vignette->intensity, 0.403f);
    EXPECT_EQ(soundPlays("zone"), 1);
    leave();
    // 3.5 s is still within this caption's 4 s life, so the inside levels must hold. The further
    // 0.6 s makes about 4.1 s, just past the destruction, and the relaxed levels appear.
    world.seconds(3.5);
    EXPECT_FLOAT_EQ(blur->blurAmount, 0.6f);  // leaving changes nothing
    world.seconds(0.6);
    EXPECT_FLOAT_EQ(blur->blurAmount, 0.1f);
    EXPECT_FLOAT_EQ(vignette->intensity, 0.001f);
    EXPECT_GE(soundStops("zone"), 1);
    blur->blurAmount = 0.9f;  // another writer; the zone writes again next frame
    world.frames(1);
    EXPECT_FLOAT_EQ(blur->blurAmount, 0.1f);
}

TEST_F(ScareZones, OnlyThePlayersCapsuleCounts) {
    GameObject& m = obj("monster");
    engine::Component& z = zoneByName("zone", "InvisibleWall");
    set(z, "monster", m);
    engine::Component& s =
        zoneByName("sphere", "InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_NoPanel", {6, 1, 0});
    GameObject& other = obj("thrown");
    other.setTag("cube");
    other.transform().setPosition(kAway);
    // The thrown object carries a character controller as well, so having one is not enough to set
    // off a zone.
    other.addComponent<engine::CharacterController>();
    world.frames(1);
    other.transform().setPosition({0, 1, 0});
    world.frames(2);
    other.transform().setPosition({6, 1, 0});
    world.frames(2);
    EXPECT_FALSE(m.activeSelf());
    EXPECT_FALSE(get(s, "Scary").b);
    // 0.5 is this sphere's outside level; a triggered sphere would have written 1.0.
    EXPECT_FLOAT_EQ(blur->blurAmount, 0.5f);
}

TEST_F(ScareZones, ASphereWithoutThePlayerCameraLogsAndCarriesOn) {
    // Renamed before the first frame, so the zone cannot find the camera by its expected name
    // although the object and its effects still exist.
    camera->setName("SomeOtherCamera");
    GameObject& overlay = obj("overlay");
    GameObject& panel = obj("caption");
    engine::Component& z = zoneByName("zone", "InvisibleWall_OnlyWall_EventPanel_AddScary_Sphere_cop2");
    set(z, "ThePanel", panel);
    set(z, "ThePanel2", overlay);
    world.frames(2);
    enter(z);
    world.frames(2);
    EXPECT_GT(world.errors(), 0);
    // The entry's own work, setting the flag and showing the caption, does not depend on the
    // camera and still happens.
    EXPECT_TRUE(get(z, "Scary").b);
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_FALSE(overlay.activeSelf());  // the frame's step stops at the missing effect
    EXPECT_FLOAT_EQ(blur->blurAmount, 0.f);
}

}  // namespace
}  // namespace monsters_test
