#pragma once
// The chapter doors Chapter0..Chapter12: a room of doors, each a prompt zone that on key E starts one
// fade clip on its own fade panel (found by the member's tag). The clip's end makes the switch.

#include <string_view>

#include "engine/anim/animation.h"
#include "engine/core/object.h"
#include "game/common/family.h"
#include "game/common/zone.h"

namespace engine {
class Describe;
}

namespace game {

struct ChapterDoorRow {
    std::string_view panelTag;
    std::string_view clip;
};

// clang-format off
//                                         fade panel tag  clip
inline constexpr ChapterDoorRow Chapter0_row {"panel0",  "FadeOut_CM"};
inline constexpr ChapterDoorRow Chapter1_row {"panel1",  "FadeOut_01"};
inline constexpr ChapterDoorRow Chapter2_row {"panel2",  "FadeOut_1B"};
inline constexpr ChapterDoorRow Chapter3_row {"panel3",  "FadeOut_12"};
inline constexpr ChapterDoorRow Chapter4_row {"panel4",  "FadeOut_23"};
inline constexpr ChapterDoorRow Chapter5_row {"panel5",  "FadeOut_34"};
inline constexpr ChapterDoorRow Chapter6_row {"panel6",  "FadeOut_45"};
inline constexpr ChapterDoorRow Chapter7_row {"panel7",  "FadeOut_d6real"};
inline constexpr ChapterDoorRow Chapter8_row {"panel8",  "FadeOut_56"};
inline constexpr ChapterDoorRow Chapter9_row {"panel9",  "FadeOut_hm"};
inline constexpr ChapterDoorRow Chapter10_row{"panel10", "FadeOut_mt"};
inline constexpr ChapterDoorRow Chapter11_row{"panel11", "FadeOut_CH"};
inline constexpr ChapterDoorRow Chapter12_row{"panel12", "FadeOut_67"};
// clang-format on

/// One chapter door: prompt `Panel` shown while inside (`Range`); key E hides it and starts the fade.
class ChapterDoor : public Zone {
public:
    bool Range = false;
    engine::Ref<engine::GameObject> Panel;
    engine::Ref<engine::GameObject> panel_Foo;

    void start() override;
    void update() override;

    const ChapterDoorRow& row() const { return row_; }
    static void describe(engine::Describe& d);

protected:
    explicit ChapterDoor(const ChapterDoorRow& row) : Zone(ZoneKind::Prompt), row_(row) {}
    bool* zoneFlag() override { return &Range; }
    engine::Ref<engine::GameObject>* promptPanel() override { return &Panel; }
    std::optional<ZoneAction> zoneAction() override {
        return ZoneAction{inputs::KeyE.pressed(), "action.goIn"};
    }

private:
    engine::Ref<engine::Animation> anim_Foo;
    const ChapterDoorRow& row_;
};

template <const ChapterDoorRow& Row>
using ChapterDoorMember = FamilyMember<ChapterDoor, Row>;

class Chapter0 final : public ChapterDoorMember<Chapter0_row> {};
class Chapter1 final : public ChapterDoorMember<Chapter1_row> {};
class Chapter2 final : public ChapterDoorMember<Chapter2_row> {};
class Chapter3 final : public ChapterDoorMember<Chapter3_row> {};
class Chapter4 final : public ChapterDoorMember<Chapter4_row> {};
class Chapter5 final : public ChapterDoorMember<Chapter5_row> {};
class Chapter6 final : public ChapterDoorMember<Chapter6_row> {};
class Chapter7 final : public ChapterDoorMember<Chapter7_row> {};
class Chapter8 final : public ChapterDoorMember<Chapter8_row> {};
class Chapter9 final : public ChapterDoorMember<Chapter9_row> {};
class Chapter10 final : public ChapterDoorMember<Chapter10_row> {};
class Chapter11 final : public ChapterDoorMember<Chapter11_row> {};
class Chapter12 final : public ChapterDoorMember<Chapter12_row> {};

}  // namespace game
