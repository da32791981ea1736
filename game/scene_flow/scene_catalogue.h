#pragma once
// Every scene the game switches between, by the exact name passed to load-by-name, in the groups of the
// story. Scene-flow scripts name their destinations from here, so a typo is a compile error.

#include <array>
#include <string_view>

namespace game {

namespace scene_names {
// Title and chapter select.
inline constexpr std::string_view MainTitle_Hospital = "MainTitle_Hospital";
inline constexpr std::string_view Memoirs = "Memoirs";
// Hospital floors ("Main" is the fifth floor). The floor menu loads "Floor1"; every other way to the
// first floor loads "Floor1_New".
inline constexpr std::string_view Main = "Main";
inline constexpr std::string_view Floor4_New = "Floor4_New";
inline constexpr std::string_view Floor3 = "Floor3";
inline constexpr std::string_view Floor2 = "Floor2";
inline constexpr std::string_view Floor1 = "Floor1";
inline constexpr std::string_view Floor1_New = "Floor1_New";
// Hospital floors, later visits.
inline constexpr std::string_view Floor1_After = "Floor1_After";
inline constexpr std::string_view Floor2_After = "Floor2_After";
inline constexpr std::string_view Floor3_After = "Floor3_After";
inline constexpr std::string_view Floor3_After2 = "Floor3_After2";
// First memory.
inline constexpr std::string_view Past = "Past";
inline constexpr std::string_view Past_After = "Past_After";
// Second memory.
inline constexpr std::string_view Past2 = "Past2";
inline constexpr std::string_view Past2_After = "Past2_After";
inline constexpr std::string_view Past2_After2 = "Past2_After2";
// Third memory.
inline constexpr std::string_view Past3 = "Past3";
inline constexpr std::string_view Past3_After = "Past3_After";
inline constexpr std::string_view Past3_After2 = "Past3_After2";
inline constexpr std::string_view Past3_After3 = "Past3_After3";
inline constexpr std::string_view Past3_After4 = "Past3_After4";
inline constexpr std::string_view Past3_After5 = "Past3_After5";
inline constexpr std::string_view Past3_After6 = "Past3_After6";
inline constexpr std::string_view Past3_After6_5 = "Past3_After6_5";
inline constexpr std::string_view Past3_After7 = "Past3_After7";
inline constexpr std::string_view Past3_After8 = "Past3_After8";
inline constexpr std::string_view Past3_After9 = "Past3_After9";
// Outdoors and the finale.
inline constexpr std::string_view OutSide = "OutSide";
inline constexpr std::string_view OutSide2 = "OutSide2";
inline constexpr std::string_view FinalStory1 = "FinalStory1";
}  // namespace scene_names

/// One scene of the catalogue and the group it belongs to.
struct CatalogueEntry {
    std::string_view group;
    std::string_view name;
};

/// The whole catalogue, group by group.
inline constexpr std::array<CatalogueEntry, 31> kSceneCatalogue{{
    {"Title", scene_names::MainTitle_Hospital},
    {"Chapter select", scene_names::Memoirs},
    {"Hospital floors", scene_names::Main},
    {"Hospital floors", scene_names::Floor4_New},
    {"Hospital floors", scene_names::Floor3},
    {"Hospital floors", scene_names::Floor2},
    {"Hospital floors", scene_names::Floor1},
    {"Hospital floors", scene_names::Floor1_New},
    {"Hospital floors, later visits", scene_names::Floor1_After},
    {"Hospital floors, later visits", scene_names::Floor2_After},
    {"Hospital floors, later visits", scene_names::Floor3_After},
    {"Hospital floors, later visits", scene_names::Floor3_After2},
    {"First memory", scene_names::Past},
    {"First memory", scene_names::Past_After},
    {"Second memory", scene_names::Past2},
    {"Second memory", scene_names::Past2_After},
    {"Second memory", scene_names::Past2_After2},
    {"Third memory", scene_names::Past3},
    {"Third memory", scene_names::Past3_After},
    {"Third memory", scene_names::Past3_After2},
    {"Third memory", scene_names::Past3_After3},
    {"Third memory", scene_names::Past3_After4},
    {"Third memory", scene_names::Past3_After5},
    {"Third memory", scene_names::Past3_After6},
    {"Third memory", scene_names::Past3_After6_5},
    {"Third memory", scene_names::Past3_After7},
    {"Third memory", scene_names::Past3_After8},
    {"Third memory", scene_names::Past3_After9},
    {"Outdoors", scene_names::OutSide},
    {"Outdoors", scene_names::OutSide2},
    {"Finale", scene_names::FinalStory1},
}};

/// Whether `name` is a scene of the catalogue.
constexpr bool inCatalogue(std::string_view name) {
    for (const CatalogueEntry& e : kSceneCatalogue)
        if (e.name == name) return true;
    return false;
}

/// One chapter of the chapter menu: its number in story order (0 for the two unnumbered ones), the
/// chapter menu's operation that starts it, and its scene.
struct ChapterEntry {
    int number;
    std::string_view operation;
    std::string_view scene;
};

/// The chapters in the chapter menu's order: the story order, then the two unnumbered ones.
inline constexpr std::array<ChapterEntry, 23> kChapters{{
    {1, "one_floor5", scene_names::Main},
    {2, "two_floor3", scene_names::Floor3},
    {3, "three_past", scene_names::Past},
    {4, "four_past_after", scene_names::Past_After},
    {5, "five_floor3_After", scene_names::Floor3_After},
    {6, "six_floor2", scene_names::Floor2},
    {7, "seven_past2", scene_names::Past2},
    {8, "eight_past2_after", scene_names::Past2_After},
    {9, "nine_past2_after2", scene_names::Past2_After2},
    {10, "ten_floor1", scene_names::Floor1_New},
    {11, "eleven_floor4", scene_names::Floor4_New},
    {12, "twelve_past3", scene_names::Past3},
    {13, "thirteen_past3_after", scene_names::Past3_After},
    {14, "fourteen_past3_after2", scene_names::Past3_After2},
    {15, "fifthteen_past3_after3", scene_names::Past3_After3},
    {16, "sixteen_past3_after4", scene_names::Past3_After4},
    {17, "seventeen_past3_after6", scene_names::Past3_After6},
    {18, "eighteen_past3_after7", scene_names::Past3_After7},
    {19, "nineteen_floor1After", scene_names::Floor1_After},
    {20, "twenty_outside", scene_names::OutSide},
    {21, "twentyone_final", scene_names::FinalStory1},
    {0, "JingYe", scene_names::Past3_After6_5},
    {0, "weather", scene_names::OutSide2},
}};

/// The chapter that starts at scene `name`, or nullptr when no chapter starts there.
constexpr const ChapterEntry* chapterAt(std::string_view name) {
    for (const ChapterEntry& c : kChapters)
        if (c.scene == name) return &c;
    return nullptr;
}

/// The title scene: the pause menu and the ending menu return here; its play operation loads the scene
/// after it in the build list, which is the first chapter.
inline constexpr std::string_view kTitleScene = scene_names::MainTitle_Hospital;
inline constexpr std::string_view kFirstChapter = scene_names::Main;

}  // namespace game
