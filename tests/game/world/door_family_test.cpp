// Every member of the door family driven through one script: press outside, enter (without and then
// with the key where one is needed), open, press again in the zone, leave, come back and press again.
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "game/world/doors.h"
#include "world_fixture.h"

namespace world_test {
namespace {

// How a row's input is given. HeldE and PressedE both use the button "E", PressedEE uses the
// button "EE", KeyE sets the keyboard key itself, and None is for a door that opens just by being
// entered. fire() turns each into frames.
enum class Press { HeldE, PressedE, PressedEE, KeyE, None };
// When the prompt is on: not at all, while the player is inside, or inside as long as the key has
// not been taken.
enum class Prompt { None, InZone, KeyHint };
// What has become of the prompt after the opening. Untouched and Hidden both end with it off;
// Untouched is for doors that do not use it, Hidden for doors that had shown it.
enum class PromptAfterOpen { Untouched, Hidden, Destroyed, Shown };

// One row per door: how it is worked, how its opening is recognised in the trace, and which later
// inputs open it again. The test has no branches for single members; their differences live here
// and in build().
struct DoorCase {
    const char* member;
    Press press;
    Prompt prompt;
    // The key counts as taken once its object is inactive, which is how the test takes it.
    bool needsKey;
    /// What shows the door opening: a trace event and a text it contains.
    const char* event;
    // Must match one trace entry per opening, because openings() counts the matches. A text that
    // also fits another step would make the counts too high.
    const char* signature;
    double delay;  ///< seconds from the input to the opening
    PromptAfterOpen afterOpen;
    bool againInZone;      ///< a second input in the zone opens again
    bool againAfterEntry;  ///< an input after leaving and coming back opens again
    bool closesOnLeave;
};

// The "true" matters: resetDoors() sets the same parameter to false, and that must not count as an
// opening.
constexpr const char* kAnimOpen = "\"object\":\"doorAnim\",\"param\":\"open\",\"value\":true";
constexpr const char* kChildOpen = "\"object\":\"Door\",\"param\":\"open\",\"value\":true";

// clang-format off
const DoorCase kCases[] = {
    // member                   press             prompt           key    event            signature                                             delay afterOpen                   inZone after  closes
    {"Opener",                  Press::HeldE,     Prompt::None,    false, "animator.set",  kAnimOpen,                                            0,    PromptAfterOpen::Untouched, true,  true,  false},
    {"Opener_Doctor",           Press::HeldE,     Prompt::None,    false, "animator.set",  kAnimOpen,                                            0.1,  PromptAfterOpen::Untouched, false, false, false},
    {"Opener_NeedKey",          Press::PressedE,  Prompt::KeyHint, true,  "animator.set",  kAnimOpen,                                            0,    PromptAfterOpen::Hidden,    true,  true,  true},
    {"Opener_NeedKey_jail",     Press::HeldE,     Prompt::InZone,  true,  "clip.play",     "\"object\":\"Door_A\",\"clip\":\"openJailDoor\"",   0,    PromptAfterOpen::Destroyed, false, false, false},
    {"Opener_Nonkey",           Press::HeldE,     Prompt::InZone,  false, "clip.play",     "\"object\":\"fence_gate2\",\"clip\":\"portWithLv2\"", 0,  PromptAfterOpen::Destroyed, false, false, false},
    {"Opener_Nonkey_egg1",      Press::HeldE,     Prompt::None,    false, "clip.play",     "\"object\":\"Door_Egg\",\"clip\":\"Egg1_door\"",    0,    PromptAfterOpen::Untouched, false, false, false},
    {"DoorScript",              Press::KeyE,      Prompt::InZone,  false, "animator.set",  kChildOpen,                                           0,    PromptAfterOpen::Hidden,    false, true,  true},
    {"woodDoor",                Press::KeyE,      Prompt::None,    false, "clip.play",     "\"clip\":\"opendoor\"",                              0,    PromptAfterOpen::Untouched, true,  true,  false},
    {"Floor1HospitalDoor",      Press::PressedE,  Prompt::KeyHint, true,  "clip.play",     "\"object\":\"Rectangle078\",\"clip\":\"glassDoor\"", 0,    PromptAfterOpen::Hidden,    true,  true,  false},
    {"Floor2PoliceDoor",        Press::PressedE,  Prompt::KeyHint, true,  "clip.play",     "\"object\":\"Rectangle078\",\"clip\":\"policeDoor\"", 0,   PromptAfterOpen::Hidden,    true,  true,  false},
    {"YingHuaDoor",             Press::HeldE,     Prompt::InZone,  false, "animator.state", "\"object\":\"doorObj\",\"state\":\"YingHuaDoorA\"", 0,   PromptAfterOpen::Destroyed, true,  true,  false},
    {"Past3_After4_japanDoor",  Press::PressedEE, Prompt::InZone,  false, "clip.play",     "\"object\":\"couldOpen\",\"clip\":\"japanDoor\"",   0.1,  PromptAfterOpen::Hidden,    false, false, false},
    {"Past3_After5_japanDoor",  Press::PressedEE, Prompt::InZone,  false, "clip.play",     "\"object\":\"Open2\",\"clip\":\"Open2\"",            0.1,  PromptAfterOpen::Hidden,    false, false, false},
    {"touchThenOpen",           Press::None,      Prompt::InZone,  false, "clip.play",     "\"object\":\"Open2\",\"clip\":\"Open2\"",            0,    PromptAfterOpen::Shown,     false, false, false},
};
// clang-format on

struct DoorFamilyTest : WorldScene, ::testing::WithParamInterface<DoorCase> {
    // Kept as the engine's base type, because the member is created from its name in the row and
    // its own type is not known here.
    engine::Component* door = nullptr;
    // A Ref, because some doors destroy their prompt; the test then compares it with nullptr.
    engine::Ref<GameObject> prompt;
    // The animator whose "open" is read after leaving: the one on doorAnim, or for DoorScript the
    // one on its child.
    engine::Animator* openAnimator = nullptr;
    GameObject* key = nullptr;
    GameObject* doorObj = nullptr;
    // The animations that resetDoors() stops between openings.
    std::vector<engine::Ref<engine::Animation>> targets;
    std::vector<engine::Ref<engine::Animator>> animators;  // `door` may destroy one

    // Sets up the same world for each row, so a door that acts on the wrong object finds it there
    // and shows up in the trace instead of failing on a look-up. The named objects come first,
    // then the door, then its fields, and last one frame in which the door starts.
    void build(const DoorCase& c) {
        // Everything any member acts on, by the names the doors look up.
        targets = {&clips("Door_A", {"openJailDoor"}),
                   &clips("fence_gate1", {"portWithLv1"}),
                   &clips("fence_gate2", {"portWithLv2"}),
                   &clips("Door_Egg", {"Egg1_door"}),
                   &clips("位置以這為主", {"opendoor"}),
                   &clips("Rectangle078", {"glassDoor", "policeDoor"}),
                   &clips("couldOpen", {"japanDoor"}),
                   &clips("Open1", {"Open1"}),
                   &clips("Open2", {"Open2"})};
        GameObject& doctor = obj("doctor");
        doctor.setTag("Doctor");
        targets.push_back(&clipsOn(doctor, {"doctorWalk"}));
        GameObject& animObj = obj("doorAnim");
        animators.push_back(&doorAnimator(animObj));
        openAnimator = animators.back().get();
        doorObj = &obj("doorObj");
        animators.push_back(&doorAnimator(*doorObj));
        // Off from the start, so that the prompt can be on later only because the door switched it
        // on.
        prompt = &obj("prompt", false);
        key = &obj("key");
        GameObject& caption = obj("caption", false);
        GameObject& fl = obj("fl");
        GameObject& next = obj("next");

        door = &zoneByName("zone", c.member);
        GameObject& z = door->gameObject();
        dingSource(z);
        // woodDoor gets an animation on its own object besides the one on the named object. Its
        // signature names no object, so a play on either would count.
        if (std::string(c.member) == "woodDoor") clipsOn(z, {"opendoor"});
        // DoorScript works an animator on a child called "Door". The child's animator replaces
        // openAnimator, so the closing check looks at the door that really moves.
        if (std::string(c.member) == "DoorScript") {
            GameObject& child = obj("Door");
            child.transform().setParent(&z.transform());
            animators.push_back(&doorAnimator(child));
            openAnimator = animators.back().get();
        }
        // The doors name their fields differently, so each name is tried on each member, all
        // leading to the same few objects. A new member with another field name needs its own line
        // here, or that field stays unset.
        for (const char* f : {"OpenPanel", "ui"}) setField(*door, f, engine::Value::object(prompt.get()));
        for (const char* f : {"Key", "key"}) setField(*door, f, engine::Value::object(key));
        for (const char* f : {"c1", "ui2"}) setField(*door, f, engine::Value::object(&caption));
        setField(*door, "door", engine::Value::object(doorObj));
        setField(*door, "fl", engine::Value::object(&fl));
        setField(*door, "next", engine::Value::object(&next));
        setField(*door, "_animator", engine::Value::object(&animObj));
        world.frames(1);
    }
    // Adds an animation with one-second clips and registers it for resetDoors(). The list must not
    // be empty, since its first name becomes the default clip.
    engine::Animation& clipsOn(GameObject& o, std::initializer_list<const char*> names) {
        auto& a = o.addComponent<engine::Animation>();
        // A clip that started by itself would appear in the trace as an opening before any input.
        a.playAutomatically = false;
        for (const char* n : names) {
            auto c = std::make_shared<engine::AnimClip>();
            c->name = n;
            c->length = 1;
            a.addClip(c, n);
        }
        a.clip = *names.begin();
        targets.push_back(&a);
        return a;
    }

    // Leaves the input released in each branch, so the next call is a new press and not the rest
    // of an old one.
    void fire(Press p) {
        switch (p) {
            case Press::HeldE:
                // Held for exactly one frame. Doors that read the held button act in each frame it
                // is down, so a longer hold could count as several openings.
                hold("E");
                world.frames(1);
                release("E");
                world.frames(1);
                break;
            case Press::PressedE:
                tap("E");
                break;
            case Press::PressedEE:
                tap("EE");
                break;
            case Press::KeyE:
                tapKey(engine::Key::E);
                break;
            case Press::None:
                world.frames(1);
                break;
        }
    }
    // Counts since the start of the test, not since the last input, so later checks compare with
    // an earlier total.
    int openings() const { return traced(GetParam().event, GetParam().signature); }
    /// Puts every door back so the next opening shows again in the trace.
    void resetDoors() {
        for (auto& a : targets)
            if (a) a->stop();
        for (auto& an : animators)
            if (an) {
                // Neither step looks like an opening: the parameter becomes false, and the state
                // entered is Idle, not YingHuaDoorA.
                an->setBool("open", false);
                an->play("Idle");
            }
        world.frames(1);
    }
};

// The counts build on each other, so the order of the phases matters. Opener, for example, reads 0
// outside, 1 after the first input, 2 after the second in the zone and 3 after coming back;
// Opener_Nonkey stays at 1 from its first opening on.
TEST_P(DoorFamilyTest, OpensOnlyInTheZoneWithItsInputAndRepeatsAsItsRowSays) {
    const DoorCase& c = GetParam();
    build(c);

    fire(c.press);
    // Longer than the largest delay in the table, 0.1 s, so an opening that is merely late would
    // be caught as well.
    world.seconds(0.2);
    EXPECT_EQ(openings(), 0) << "outside the zone";

    enter(*door);
    if (c.prompt != Prompt::None) {
        EXPECT_TRUE(prompt->activeSelf()) << "prompt shown on entering";
    }
    if (c.prompt == Prompt::None) {
        EXPECT_FALSE(prompt->activeSelf()) << "prompt never used";
    }
    // A door with a key is tried without it first. The prompt has to survive that try, whether it
    // is a key hint or shown for the zone.
    if (c.needsKey) {
        fire(c.press);
        world.seconds(0.2);
        EXPECT_EQ(openings(), 0) << "key not taken";
        EXPECT_TRUE(prompt->activeSelf());
        key->setActive(false);  // the key taken anywhere in the scene
        world.frames(1);
        // A key hint goes when the key is taken. Opener_NeedKey_jail also needs a key, but its
        // prompt belongs to the zone, so there it stays on.
        EXPECT_EQ(prompt->activeSelf(), c.prompt != Prompt::KeyHint)
            << "a key hint goes once the key is taken";
    }

    fire(c.press);
    // The frames run by fire() take less than the 0.1 s delay, so nothing may have opened yet.
    // After the delay one more frame gives the routine its turn.
    if (c.delay > 0) {
        EXPECT_EQ(openings(), 0) << "opens only after its delay";
        world.seconds(c.delay);
    }
    world.frames(1);
    // touchThenOpen has already opened on entering, and that one opening is counted here too.
    EXPECT_EQ(openings(), 1);
    switch (c.afterOpen) {
        case PromptAfterOpen::Untouched:
            EXPECT_FALSE(prompt->activeSelf());
            break;
        case PromptAfterOpen::Hidden:
            EXPECT_FALSE(prompt->activeSelf());
            break;
        case PromptAfterOpen::Shown:
            EXPECT_TRUE(prompt->activeSelf());
            break;
        case PromptAfterOpen::Destroyed:
            // Gives the destruction a further frame to take effect before the Ref is expected to
            // be null.
            world.frames(1);
            EXPECT_EQ(prompt, nullptr);
            break;
    }

    // Without the reset a clip still playing, or an animator already in its open state, could hide
    // a second opening from the trace.
    resetDoors();
    fire(c.press);
    world.seconds(0.2);
    EXPECT_EQ(openings(), c.againInZone ? 2 : 1) << "second input in the zone";
    // The total to compare with after coming back, 1 or 2 depending on the row. DoorScript goes
    // from 1 to 2: it ignores a second input in the zone but accepts one after a new entry.
    const int beforeLeave = openings();

    leave();
    // A destroyed prompt is a null Ref by now and must not be read.
    if (c.afterOpen != PromptAfterOpen::Destroyed) {
        EXPECT_FALSE(prompt->activeSelf()) << "prompt hidden on leaving";
    }
    if (c.closesOnLeave) {
        // In the Opener_NeedKey row the second input set "open" again after the reset, so finding
        // it false here is the work of leaving.
        EXPECT_FALSE(openAnimator->getBool("open")) << "the door closes on leaving";
    }
    // Restricted to animator rows that opened a second time: resetDoors() had set the bool to
    // false, so in other rows it would be false without the door having closed.
    if (!c.closesOnLeave && c.againInZone && std::string(c.event) == "animator.set") {
        EXPECT_TRUE(openAnimator->getBool("open")) << "the door stays open";
    }

    resetDoors();
    enter(*door);
    fire(c.press);
    world.seconds(0.2);
    EXPECT_EQ(openings(), beforeLeave + (c.againAfterEntry ? 1 : 0)) << "input after coming back";
    leave();
    world.frames(1);
    // Goes through the log of the whole run, so a missing reference in an earlier phase fails the
    // row as well.
    int missing = 0;
    for (const auto& [level, l] : world.logs()) missing += l.find("MissingReference") != std::string::npos;
    EXPECT_EQ(missing, 0) << "a prompt the door destroyed is skipped when the player comes and goes";
}

INSTANTIATE_TEST_SUITE_P(Members, DoorFamilyTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DoorCase>& i) {
                             // The member's name becomes part of the test's name. GoogleTest wants
                             // such names unique and made of letters, digits and underscores, so a
                             // second row for a member would need another name.
                             return std::string(i.param.member);
                         });

}  // namespace
}  // namespace world_test
