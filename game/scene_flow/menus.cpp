/*
 * Turns named menu operations into scene loads. Each describe publishes its class's operations
 * under strings, and a call then runs through open, through switchOn and go, or straight to
 * flow::load, with a destination taken from scene_names. Objects are switched on before the load
 * is requested, so an empty reference ends the operation with no load asked for. Two restarts also
 * write statics that outlive the scene: ForestRestart clears ScoreCounter::theScore and
 * P2AfterRestart sets SharedRunSpeed::m_RunSpeed.
 */
#include "game/scene_flow/menus.h"

#include "engine/core/registry.h"
#include "game/common/shared_statics.h"
#include "game/scene_flow/flow_helpers.h"
#include "game/scene_flow/scene_catalogue.h"

namespace game {
namespace n = scene_names;

// --- chapter menu -----------------------------------------------------------------------------------

void chooseChapter::describe(engine::Describe& d) {
    // The strings are the names that buttons and clip events bind to, so their spelling is part of
    // the scene data: correcting "fifthteen_past3_after3" here alone would leave existing bindings
    // without a target. kChapters in the scene catalogue repeats the same strings and has to
    // change with them.
    d.field("load", &chooseChapter::load)
        .op("one_floor5", &chooseChapter::one_floor5)
        .op("two_floor3", &chooseChapter::two_floor3)
        .op("three_past", &chooseChapter::three_past)
        .op("four_past_after", &chooseChapter::four_past_after)
        .op("five_floor3_After", &chooseChapter::five_floor3_After)
        .op("six_floor2", &chooseChapter::six_floor2)
        .op("seven_past2", &chooseChapter::seven_past2)
        .op("eight_past2_after", &chooseChapter::eight_past2_after)
        .op("nine_past2_after2", &chooseChapter::nine_past2_after2)
        .op("ten_floor1", &chooseChapter::ten_floor1)
        .op("eleven_floor4", &chooseChapter::eleven_floor4)
        .op("twelve_past3", &chooseChapter::twelve_past3)
        .op("thirteen_past3_after", &chooseChapter::thirteen_past3_after)
        .op("fourteen_past3_after2", &chooseChapter::fourteen_past3_after2)
        .op("fifthteen_past3_after3", &chooseChapter::fifthteen_past3_after3)
        .op("sixteen_past3_after4", &chooseChapter::sixteen_past3_after4)
        .op("seventeen_past3_after6", &chooseChapter::seventeen_past3_after6)
        .op("eighteen_past3_after7", &chooseChapter::eighteen_past3_after7)
        .op("nineteen_floor1After", &chooseChapter::nineteen_floor1After)
        .op("twenty_outside", &chooseChapter::twenty_outside)
        .op("twentyone_final", &chooseChapter::twentyone_final)
        .op("JingYe", &chooseChapter::JingYe)
        .op("weather", &chooseChapter::weather);
}

// Shared body of the chapter operations. The scene name is a view of a string literal from
// scene_names, so it stays valid after this call returns, however late the switch happens.
void chooseChapter::open(std::string_view scene) {
    // Must come before the load: `load` belongs to the scene being left and can only be seen until
    // the switch.
    flow::setActive(load, true);
    flow::load(*this, scene);
}

// The chapters in story order, then the two unnumbered ones.
void chooseChapter::one_floor5() {
    open(n::Main);
}
void chooseChapter::two_floor3() {
    open(n::Floor3);
}
void chooseChapter::three_past() {
    open(n::Past);
}
void chooseChapter::four_past_after() {
    open(n::Past_After);
}
void chooseChapter::five_floor3_After() {
    open(n::Floor3_After);
}
void chooseChapter::six_floor2() {
    open(n::Floor2);
}
void chooseChapter::seven_past2() {
    open(n::Past2);
}
void chooseChapter::eight_past2_after() {
    open(n::Past2_After);
}
void chooseChapter::nine_past2_after2() {
    open(n::Past2_After2);
}
void chooseChapter::ten_floor1() {
    open(n::Floor1_New);
}
void chooseChapter::eleven_floor4() {
    open(n::Floor4_New);
}
void chooseChapter::twelve_past3() {
    open(n::Past3);
}
void chooseChapter::thirteen_past3_after() {
    open(n::Past3_After);
}
void chooseChapter::fourteen_past3_after2() {
    open(n::Past3_After2);
}
void chooseChapter::fifthteen_past3_after3() {
    open(n::Past3_After3);
}
void chooseChapter::sixteen_past3_after4() {
    open(n::Past3_After4);
}
// The chapter number and the scene suffix drift apart here: chapter 16 loads Past3_After4 and
// chapter 17 loads Past3_After6. Past3_After5 starts no chapter, so chapterAt gives nullptr for
// it.
void chooseChapter::seventeen_past3_after6() {
    open(n::Past3_After6);
}
void chooseChapter::eighteen_past3_after7() {
    open(n::Past3_After7);
}
void chooseChapter::nineteen_floor1After() {
    open(n::Floor1_After);
}
void chooseChapter::twenty_outside() {
    open(n::OutSide);
}
void chooseChapter::twentyone_final() {
    open(n::FinalStory1);
}
// Carries number 0 in kChapters, as weather does, so a lookup by number cannot tell the two apart;
// use the operation or the scene name. P3Restart::Restart7 leads to the same scene.
void chooseChapter::JingYe() {
    open(n::Past3_After6_5);
}
void chooseChapter::weather() {
    open(n::OutSide2);
}

// --- floor menu -------------------------------------------------------------------------------------

void SelectFloor::describe(engine::Describe& d) {
    // Operations only: this menu switches nothing on, so it has no object reference that could
    // stop a load.
    d.op("Floor5", &SelectFloor::Floor5)
        .op("Floor4", &SelectFloor::Floor4)
        .op("Floor3", &SelectFloor::Floor3)
        .op("Floor2", &SelectFloor::Floor2)
        .op("Floor1", &SelectFloor::Floor1);
}

void SelectFloor::Floor5() {
    flow::load(*this, n::Main);
}
void SelectFloor::Floor4() {
    flow::load(*this, n::Floor4_New);
}
void SelectFloor::Floor3() {
    flow::load(*this, n::Floor3);
}
void SelectFloor::Floor2() {
    flow::load(*this, n::Floor2);
}
void SelectFloor::Floor1() {
    flow::load(*this, n::Floor1);
}

// --- restarts after a death -------------------------------------------------------------------------

void SwitchOnThenLoad::switchOn(bool three) {
    flow::setActive(m1, true);
    flow::setActive(m2, true);
    // m3 is touched only when `three` is true, which lets a class that passes false leave it unset
    // and out of its describe.
    if (three) flow::setActive(m3, true);
}

// Kept apart from switchOn so that a caller can put a step between the two, as ForestRestart does
// with its counter.
void SwitchOnThenLoad::go(std::string_view scene) {
    flow::load(*this, scene);
}

// SwitchOnThenLoad has no describe of its own, so each subclass lists the inherited references it
// uses. A subclass that passes true to switchOn has to list m3 as well.
void P3Restart::describe(engine::Describe& d) {
    d.field("m1", &P3Restart::m1)
        .field("m2", &P3Restart::m2)
        .field("m3", &P3Restart::m3)
        .op("Restart0", &P3Restart::Restart0)
        .op("Restart1", &P3Restart::Restart1)
        .op("Restart2", &P3Restart::Restart2)
        .op("Restart3", &P3Restart::Restart3)
        .op("Restart4", &P3Restart::Restart4)
        .op("Restart5", &P3Restart::Restart5)
        .op("Restart6", &P3Restart::Restart6)
        .op("Restart7", &P3Restart::Restart7);
}

// The digit in a Restart name is neither a chapter number nor a floor: Restart0 loads Floor3,
// which is chapter 2, Restart1 loads Past3, chapter 12, and Restart4 loads Past3_After6, chapter
// 17.
void P3Restart::Restart0() {
    switchOn(true);
    go(n::Floor3);
}
void P3Restart::Restart1() {
    switchOn(true);
    go(n::Past3);
}
void P3Restart::Restart2() {
    switchOn(true);
    go(n::Past3_After);
}
void P3Restart::Restart3() {
    switchOn(true);
    go(n::Past3_After2);
}
void P3Restart::Restart4() {
    switchOn(true);
    go(n::Past3_After6);
}
void P3Restart::Restart5() {
    switchOn(true);
    go(n::Floor1_After);
}
void P3Restart::Restart6() {
    switchOn(true);
    go(n::Floor1_New);
}
void P3Restart::Restart7() {
    switchOn(true);
    go(n::Past3_After6_5);
}

void ForestRestart::describe(engine::Describe& d) {
    d.field("m1", &ForestRestart::m1)
        .field("m2", &ForestRestart::m2)
        .field("m3", &ForestRestart::m3)
        .op("Restart", &ForestRestart::Restart);
}

void ForestRestart::Restart() {
    switchOn(true);
    // The counter is static, so loading Past2 again would not clear it. It is cleared after
    // switchOn, so a restart stopped by an empty reference leaves the count as it was.
    ScoreCounter::theScore = 0;
    go(n::Past2);
}

// Lists no m3, because Restart passes false and never reads it.
void YingHuaRestart::describe(engine::Describe& d) {
    d.field("m1", &YingHuaRestart::m1)
        .field("m2", &YingHuaRestart::m2)
        .op("Restart", &YingHuaRestart::Restart);
}

void YingHuaRestart::Restart() {
    switchOn(false);
    go(n::Past_After);
}

void P2AfterRestart::describe(engine::Describe& d) {
    d.field("m1", &P2AfterRestart::m1)
        .field("m2", &P2AfterRestart::m2)
        .field("m3", &P2AfterRestart::m3)
        .op("Restart", &P2AfterRestart::Restart);
}

void P2AfterRestart::Restart() {
    // Written before switchOn, unlike the counter in ForestRestart: the speed is already 7 even if
    // an empty reference then stops the restart.
    SharedRunSpeed::m_RunSpeed = kRunSpeed;
    switchOn(true);
    go(n::Past2_After);
}

// --- continue after an ending screen ----------------------------------------------------------------

void oneStoryEndingContinue::describe(engine::Describe& d) {
    d.op("Floor3End", &oneStoryEndingContinue::Floor3End);
}
// Three ending classes share the operation name Floor3End but lead to different scenes:
// Floor3_After2 here, Past2_After2 for twoStoryEndingContinue and Past3_After4 for
// threeStoryEndingContinue. Floor3_After2 starts no chapter, so the chapter menu cannot reach it.
void oneStoryEndingContinue::Floor3End() {
    flow::load(*this, n::Floor3_After2);
}

void twoStoryEndingContinue::describe(engine::Describe& d) {
    d.field("m1", &twoStoryEndingContinue::m1)
        .field("m2", &twoStoryEndingContinue::m2)
        .op("Floor3End", &twoStoryEndingContinue::Floor3End);
}
void twoStoryEndingContinue::Floor3End() {
    switchOn(false);
    go(n::Past2_After2);
}

void threeStoryEndingContinue::describe(engine::Describe& d) {
    d.field("m1", &threeStoryEndingContinue::m1)
        .field("m2", &threeStoryEndingContinue::m2)
        .op("Floor3End", &threeStoryEndingContinue::Floor3End);
}
void threeStoryEndingContinue::Floor3End() {
    switchOn(false);
    go(n::Past3_After4);
}

void fourStoryEndingContinue::describe(engine::Describe& d) {
    d.op("Floor1End", &fourStoryEndingContinue::Floor1End);
}
// Goes to the scene that chooseChapter::weather opens, not to OutSide, which is chapter 20.
void fourStoryEndingContinue::Floor1End() {
    flow::load(*this, n::OutSide2);
}

void finalEndingContinue::describe(engine::Describe& d) {
    d.op("Menu", &finalEndingContinue::Menu).op("Memoirs", &finalEndingContinue::Memoirs);
}
// Loads the same scene as kTitleScene but names the constant directly, so a change of title scene
// has to be made in both places.
void finalEndingContinue::Menu() {
    flow::load(*this, n::MainTitle_Hospital);
}
void finalEndingContinue::Memoirs() {
    flow::load(*this, n::Memoirs);
}

}  // namespace game
