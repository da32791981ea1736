// Family rows are checked when their member is registered: a row that does not hold together stops the
// registration with the member's name, what is wrong and the fix.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/registry.h"
#include "game/combat/enemy_health.h"
#include "game/monsters/scare_zones.h"
#include "game/register.h"
#include "game/world/doors.h"

namespace {

using game::DoorRow;
using game::PromptUse;

// Each constant pairs a string with the DoorFamily member it stands for. The rows below need two
// different objects, OpenPanel and ui, because the panel gate accepts only OpenPanel as its
// prompt: the same gate on ui is one of the failing cases.
const game::ObjectName kOpenPanel{"OpenPanel", &game::DoorFamily::OpenPanel};
const game::ObjectName kUi{"ui", &game::DoorFamily::ui};
const game::ObjectName kKey{"Key", &game::DoorFamily::Key};
const game::FlagName kRange{"range", &game::DoorFamily::range};
// The smallest opening a row can pass with. The failing rows carry it so that "opens to nothing"
// is not what gets reported, unless their fault lies in the opening itself.
constexpr game::DoorOpening kSetC{.setC = true};

// A key-hint door whose key is missing from its row.
const DoorRow kKeyHintWithoutKey{.trigger = {.zone = kRange,
                                             .input = game::inputs::E.pressed(),
                                             .prompt = kUi,
                                             .promptUse = PromptUse::KeyHint},
                                 .opening = kSetC};
// The row is bound as a template argument by reference, so it needs static storage; a row local to
// a test would not compile here. The class itself builds without complaint, since the row is
// checked when the member is added to a registry.
class BadKeyHintDoor final : public game::FamilyMember<game::KeyHintDoor, kKeyHintWithoutKey> {};

// Runs the same check over the rows the game really uses. A row edited into a contradiction throws
// BadFamilyRow out of registerGameTypes and fails here.
TEST(FamilyRows, EveryMemberOfTheGameRegisters) {
    engine::Registry reg;
    EXPECT_NO_THROW(game::registerGameTypes(reg));
}

// Covers the whole path from a bad row to the exception. FAIL() returns from the test when add()
// does not throw, and an exception of another type is not caught here, so gtest reports it as a
// failure.
TEST(FamilyRows, ABadRowStopsItsRegistrationWithTheMemberAndTheFix) {
    engine::Registry reg;
    try {
        reg.add<BadKeyHintDoor>("BadKeyHintDoor");
        FAIL() << "registered";
    } catch (const game::BadFamilyRow& e) {
        // Compared as a whole, unlike the fragments in the tables below: first the member's name,
        // then what is wrong, then the fix. Any rewording of the message has to be repeated here.
        EXPECT_EQ(std::string(e.what()),
                  "BadKeyHintDoor: its row is a key-hint door without a key: set .keyField");
    }
}

// One row of the table. The check is a plain function pointer, so cases for three door classes can
// share one array.
struct DoorCase {
    const char* name;
    std::string (*check)(const DoorRow&);
    DoorRow row;
    const char* fix;  // fragment of the message, "" for a sound row
};

// The three wrappers give the checks one signature for DoorCase::check. They call checkRow
// directly, so no registry or exception takes part and the message comes back as a string without
// the member's name in front.
std::string pressCheck(const DoorRow& r) {
    return game::PressDoor::checkRow(r);
}
std::string keyHintCheck(const DoorRow& r) {
    return game::KeyHintDoor::checkRow(r);
}
std::string timedCheck(const DoorRow& r) {
    return game::TimedDoor::checkRow(r);
}

// Each failing row is complete except for the point its name gives. The order of checks shows too:
// the same ui key-hint row is told to become a KeyHintDoor by pressCheck, while keyHintCheck
// accepts its kind and asks for the input.
TEST(FamilyRows, DoorRowsSayWhatToFix) {
    const DoorCase cases[] = {
        {"sound press door",
         pressCheck,
         {.trigger = {.zone = kRange, .input = game::inputs::E.held()}, .opening = kSetC},
         ""},
        {"hidden start with a declared prompt",
         pressCheck,
         {.trigger = {.zone = kRange, .prompt = kOpenPanel, .promptUse = PromptUse::Declared},
          .start = {.hidePrompt = true},
          .opening = kSetC},
         "set .prompt and .promptUse = PromptUse::InZone"},
        {"prompt hidden on opening without a prompt",
         pressCheck,
         {.trigger = {.zone = kRange}, .opening = {.prompt = game::PromptOnOpen::HideLast}},
         "PromptUse::InZone"},
        {"key gate without a key",
         pressCheck,
         {.trigger = {.zone = kRange}, .gates = {.keyTaken = true}, .opening = kSetC},
         "set .keyField"},
        {"panel gate on another prompt",
         pressCheck,
         {.trigger = {.zone = kRange, .prompt = kUi, .promptUse = PromptUse::InZone},
          .gates = {.panelActive = true},
          .opening = kSetC},
         "set .prompt = OpenPanel"},
        {"ding never taken",
         pressCheck,
         {.trigger = {.zone = kRange}, .opening = {.ding = true}},
         "set .start.takeDing"},
        {"a clip without its name",
         pressCheck,
         {.trigger = {.zone = kRange}, .opening = {.clip1 = {"Door_A", nullptr}}},
         "write it as {\"object\", \"clip\"}"},
        {"a second clip without a first",
         pressCheck,
         {.trigger = {.zone = kRange}, .opening = {.clip2 = {"Open2", "Open2"}}},
         "move it to .clip1"},
        {"nothing to open", pressCheck, {.trigger = {.zone = kRange}}, "opens to nothing"},
        {"key hint on a press door",
         pressCheck,
         {.trigger = {.zone = kRange, .prompt = kUi, .promptUse = PromptUse::KeyHint, .keyField = kKey},
          .opening = kSetC},
         "make the member a KeyHintDoor"},
        {"key-hint door without its input",
         keyHintCheck,
         {.trigger = {.zone = kRange, .prompt = kUi, .promptUse = PromptUse::KeyHint, .keyField = kKey},
          .opening = kSetC},
         "set .input"},
        {"timed door without its timer",
         timedCheck,
         {.trigger = {.zone = kRange}, .gates = {.notStarted = true}, .opening = kSetC},
         "set .timer"},
        {"timed door that restarts",
         timedCheck,
         {.trigger = {.zone = kRange},
          .timer = game::DoorTimer{{"c1", &game::DoorFamily::c1}, 1.0, false},
          .opening = kSetC},
         "set .gates.notStarted"},
    };
    for (const DoorCase& c : cases) {
        const std::string msg = c.check(c.row);
        // A sound row must give an empty message, compared exactly. Searching would prove nothing
        // here, because an empty fragment is found at position 0 of any string.
        if (*c.fix == '\0')
            EXPECT_EQ(msg, "") << c.name;
        else
            EXPECT_NE(msg.find(c.fix), std::string::npos) << c.name << ": " << msg;
    }
}

// These rows are filled by position, so a field added or moved in the row types changes what the
// numbers below mean.
TEST(FamilyRows, ScareZoneAndEnemyRowsSayWhatToFix) {
    EXPECT_NE(game::RemovalZone::checkRow({false, false}).find("make the member an InertZone"),
              std::string::npos);
    EXPECT_NE(game::CaptionZone::checkRow({0}).find("set panelLife"), std::string::npos);
    EXPECT_EQ(game::CaptionZone::checkRow({6}), "");
    EXPECT_NE(game::SphereZone::checkRow(
                  {false, game::SphereSound::EntryPlayLeaveStop, false, {0.8f, 0.6f}, {0.1f, 0.f}})
                  .find("set panels"),
              std::string::npos);
    // The first field is true here, which gets past the "set panels" complaint of the case above,
    // so the level 1.5 is what remains to be reported.
    EXPECT_NE(game::SphereZone::checkRow({true, game::SphereSound::None, false, {1.5f, 0.6f}, {0.1f, 0.f}})
                  .find("inside levels outside 0..1"),
              std::string::npos);
    EXPECT_NE(game::ScareCaptionZone::checkRow({4, {0.6f, 0.4f}, {0.1f, -1.f}}).find("after-caption"),
              std::string::npos);

    // Four copies of one phase are more than kMaxPhases allows. If that limit is raised to 4 or
    // beyond, the array has to grow with it.
    const game::PhaseRow phase{"Enemy1", "app1", 50, &game::EnemyHealthFamily::z, {}, false, {}};
    const game::PhaseRow four[] = {phase, phase, phase, phase};
    // Starts from a copy of the game's own row, so the phases are the only thing that differs from
    // a row in use.
    game::EnemyHealthRow row = game::kEnemyHealth;
    row.phases = four;
    EXPECT_NE(game::EnemyHealthFamily::checkRow(row).find("raise EnemyHealthFamily::kMaxPhases"),
              std::string::npos);
    // Thresholds must fall from phase to phase. Here 50 comes before 70; the sound order would be
    // 70, then 50. Two phases stay within the limit, so the order is what gets reported.
    const game::PhaseRow rising[] = {{"Enemy1", "app1", 50, &game::EnemyHealthFamily::z, {}, false, {}},
                                     {"Enemy2", "app2", 70, &game::EnemyHealthFamily::zz, {}, false, {}}};
    row.phases = rising;
    EXPECT_NE(game::EnemyHealthFamily::checkRow(row).find("highest threshold first"), std::string::npos);
}

}  // namespace
