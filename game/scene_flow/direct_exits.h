#pragma once
// Exits that leave the scene without a fade clip: prompt exits (a prompt while inside, a loading overlay
// with the load), overlay exits (an overlay with the load), and the two slideshow exits that show four
// slides before loading. Earthbound_Collider and fallToDeath load nothing themselves: entering them starts
// a fade clip whose end event makes the switch.

#include <cstdint>
#include <string_view>

#include "engine/anim/animation.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/common/family.h"
#include "game/common/named_input.h"
#include "game/common/zone.h"
#include "game/scene_flow/scene_catalogue.h"

namespace engine {
class Describe;
}

namespace game {

// ---------------------------------------------------------------------------------------------------
// Prompt exits: `ui` shown while inside, `ui2` (loading overlay) shown with the load.

struct PromptExitRow {
    enum class Kind : std::uint8_t {
        Prompt,  ///< ui shown while inside; the press hides it, shows ui2 and loads
        Locked,  ///< as Prompt, but locked (ui up) while the key object is active
        Title,   ///< no ui2; ui is not shown on entering, the press shows it and loads
    };
    Kind kind;
    InputTrigger input;
    std::string_view scene;
};

// clang-format off
//                                                 kind                           input                 scene
inline constexpr PromptExitRow toFloor1_row  {PromptExitRow::Kind::Prompt, inputs::E.pressed(),  scene_names::Floor1_New};
inline constexpr PromptExitRow backFloor1_row{PromptExitRow::Kind::Prompt, inputs::EE.pressed(), scene_names::Floor1_After};
inline constexpr PromptExitRow backFloor2_row{PromptExitRow::Kind::Prompt, inputs::E.pressed(),  scene_names::Floor2_After};
inline constexpr PromptExitRow toPast2_row   {PromptExitRow::Kind::Locked, inputs::E.pressed(),  scene_names::Past2};
inline constexpr PromptExitRow backTitle_row {PromptExitRow::Kind::Title,  inputs::E.pressed(),  scene_names::MainTitle_Hospital};
// clang-format on

class PromptExit : public Zone {
public:
    bool range = false;
    engine::Ref<engine::GameObject> ui;
    engine::Ref<engine::GameObject> ui2;
    engine::Ref<engine::GameObject> Key;

    void start() override;
    void update() override;
    const PromptExitRow& row() const { return row_; }

protected:
    explicit PromptExit(const PromptExitRow& row)
        : Zone(row.kind == PromptExitRow::Kind::Title ? ZoneKind::Flag : ZoneKind::Prompt), row_(row) {}
    static void describeRow(engine::Describe& d, const PromptExitRow& row);
    bool* zoneFlag() override { return &range; }
    std::optional<ZoneAction> zoneAction() override { return ZoneAction{row_.input, "action.go"}; }
    engine::Ref<engine::GameObject>* promptPanel() override { return &ui; }
    void left(engine::Collider&) override;

private:
    const PromptExitRow& row_;
};

template <const PromptExitRow& Row>
using PromptExitMember = FamilyMember<PromptExit, Row>;

class toFloor1 final : public PromptExitMember<toFloor1_row> {};
class backFloor1 final : public PromptExitMember<backFloor1_row> {};
class backFloor2 final : public PromptExitMember<backFloor2_row> {};
class toPast2 final : public PromptExitMember<toPast2_row> {};
class backTitle final : public PromptExitMember<backTitle_row> {};

// ---------------------------------------------------------------------------------------------------
// Overlay exits: the press inside the zone shows `load` and loads.

struct OverlayExitRow {
    InputTrigger input;
    std::string_view scene;
};

// clang-format off
//                                                      input               scene
inline constexpr OverlayExitRow toPast3_row          {inputs::E.held(),     scene_names::Past3};
inline constexpr OverlayExitRow backToFloor3_row     {inputs::E.held(),     scene_names::Floor3_After};
inline constexpr OverlayExitRow toOutSide_row        {inputs::EE.pressed(), scene_names::OutSide};
inline constexpr OverlayExitRow toPast3_AfterNew_row {inputs::EE.held(),    scene_names::Past3_After};
inline constexpr OverlayExitRow toPast3_After2_row   {inputs::EE.pressed(), scene_names::Past3_After2};
inline constexpr OverlayExitRow toPast3_After3_row   {inputs::EE.pressed(), scene_names::Past3_After3};
inline constexpr OverlayExitRow toPast3_After5_row   {inputs::EE.held(),    scene_names::Past3_After5};
inline constexpr OverlayExitRow toPast3_After6_row   {inputs::EE.held(),    scene_names::Past3_After6};
inline constexpr OverlayExitRow toPast3_After6_5_row {inputs::EE.pressed(), scene_names::Past3_After6_5};
inline constexpr OverlayExitRow toPast3_After7_row   {inputs::EE.pressed(), scene_names::Past3_After7};
inline constexpr OverlayExitRow toPast3_After8_row   {inputs::EE.held(),    scene_names::Past3_After8};
inline constexpr OverlayExitRow toPast3_After9_row   {inputs::EE.held(),    scene_names::Past3_After9};
// clang-format on

class OverlayExit : public Zone {
public:
    engine::Ref<engine::GameObject> load;
    bool range = false;

    void start() override;
    void update() override;
    const OverlayExitRow& row() const { return row_; }
    static void describe(engine::Describe& d);

protected:
    explicit OverlayExit(const OverlayExitRow& row) : Zone(ZoneKind::Flag), row_(row) {}
    bool* zoneFlag() override { return &range; }
    std::optional<ZoneAction> zoneAction() override { return ZoneAction{row_.input, "action.go"}; }

private:
    const OverlayExitRow& row_;
};

template <const OverlayExitRow& Row>
using OverlayExitMember = FamilyMember<OverlayExit, Row>;

class toPast3 final : public OverlayExitMember<toPast3_row> {};
class backToFloor3 final : public OverlayExitMember<backToFloor3_row> {};
class toOutSide final : public OverlayExitMember<toOutSide_row> {};
class toPast3_AfterNew final : public OverlayExitMember<toPast3_AfterNew_row> {};
class toPast3_After2 final : public OverlayExitMember<toPast3_After2_row> {};
class toPast3_After3 final : public OverlayExitMember<toPast3_After3_row> {};
class toPast3_After5 final : public OverlayExitMember<toPast3_After5_row> {};
class toPast3_After6 final : public OverlayExitMember<toPast3_After6_row> {};
class toPast3_After6_5 final : public OverlayExitMember<toPast3_After6_5_row> {};
class toPast3_After7 final : public OverlayExitMember<toPast3_After7_row> {};
class toPast3_After8 final : public OverlayExitMember<toPast3_After8_row> {};
class toPast3_After9 final : public OverlayExitMember<toPast3_After9_row> {};

// ---------------------------------------------------------------------------------------------------
// Slideshow exits: holding "E" inside starts the routine `plot` (darken, four slides of 5 s), then the
// load. Once started it runs to its end wherever the player goes.

struct SlideshowExitRow {
    /// comb: the press switches `theComb` off (the comb is taken).
    bool takesComb;
    std::string_view scene;
};

inline constexpr SlideshowExitRow comb_row{true, scene_names::Past};
inline constexpr SlideshowExitRow comb2_row{false, scene_names::Past_After};

/// The clip the object tagged "Tra" plays when the slideshow darkens the view.
inline constexpr std::string_view kDarkenClip = "Lv1WhiteToBlack";

class SlideshowExit : public Zone {
public:
    engine::Ref<engine::GameObject> theComb;
    bool range = false;
    bool c = false;  // the press happened
    bool g = false;  // the routine `plot` has started
    engine::Ref<engine::GameObject> Panel, Panel1, Panel2, Panel3;
    bool a = false;  // step flag: darken
    bool b = true;
    engine::Ref<engine::GameObject> Gtra;
    bool d = false;  // step flag: slideshow over
    bool e = true;
    engine::Ref<engine::GameObject> load;
    engine::Ref<engine::GameObject> mobile1, mobile2;

    void start() override;
    void update() override;
    const SlideshowExitRow& row() const { return row_; }
    static void describe(engine::Describe& d);

protected:
    explicit SlideshowExit(const SlideshowExitRow& row) : Zone(ZoneKind::Flag), row_(row) {}
    bool* zoneFlag() override { return &range; }
    std::optional<ZoneAction> zoneAction() override {
        return ZoneAction{inputs::E.held(), row_.takesComb ? "action.take" : "action.remember"};
    }

private:
    engine::Routine plot();
    engine::Ref<engine::Animation> Atra;
    const SlideshowExitRow& row_;
};

template <const SlideshowExitRow& Row>
using SlideshowExitMember = FamilyMember<SlideshowExit, Row>;

class comb final : public SlideshowExitMember<comb_row> {};
class comb2 final : public SlideshowExitMember<comb2_row> {};

// ---------------------------------------------------------------------------------------------------
// Fall zones.

/// A latch zone: from the player's first entry on, the "4D" panel is asked for "FadeOut_CD" every frame.
class Earthbound_Collider final : public Zone {
public:
    static constexpr std::string_view kPanelTag = "4D";
    static constexpr std::string_view kClip = "FadeOut_CD";
    engine::Ref<engine::GameObject> panel4D;
    bool a = false;

    Earthbound_Collider() : Zone(ZoneKind::Latch) {}
    void start() override;
    void update() override;
    static void describe(engine::Describe& d);

protected:
    bool* zoneFlag() override { return &a; }

private:
    engine::Ref<engine::Animation> anim_4D;
};

/// While the player is inside, the "panel" panel is asked for "FadeOut_md" and `Panel` is hidden.
class fallToDeath final : public Zone {
public:
    static constexpr std::string_view kPanelTag = "panel";
    static constexpr std::string_view kClip = "FadeOut_md";
    bool magic = false;
    engine::Ref<engine::GameObject> panelmd;
    engine::Ref<engine::GameObject> Panel;

    fallToDeath() : Zone(ZoneKind::Flag) {}
    void start() override;
    void update() override;
    static void describe(engine::Describe& d);

protected:
    bool* zoneFlag() override { return &magic; }

private:
    engine::Ref<engine::Animation> anim_md;
};

}  // namespace game
