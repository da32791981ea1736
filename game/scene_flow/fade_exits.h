#pragma once
// The fade2 family: exits in the world and continue screens that start a fade clip on the fade panel
// tagged "panelFoo". The clip's end event makes the scene switch (clip library), so these scripts only
// ask for the clip. Zone members wait for their input inside the zone (and for the key object to be
// taken, where they have one) and remove their prompt panels; continue screens wait for Space anywhere
// and show their loading overlay.

#include <string_view>

#include "engine/anim/animation.h"
#include "engine/core/object.h"
#include "game/common/family.h"
#include "game/common/named_input.h"
#include "game/common/zone.h"

namespace engine {
class Describe;
}

namespace game {

/// What one member of the fade2 family does differently from the others.
struct FadeExitRow {
    InputTrigger input;
    /// Acts only while the player is inside its zone (flag `Door`); continue screens have no zone.
    bool zone;
    /// The exit stays locked while its `Key` object is active.
    bool needsKey;
    /// Has a second prompt panel `Panel2`, removed with `Panel`.
    bool panel2;
    /// Has the loading overlay `load`, hidden at start and shown with the fade.
    bool overlay;
    std::string_view clip;
};

/// The fade panel every member looks for.
inline constexpr std::string_view kFadePanelTag = "panelFoo";

// clang-format off
//                                                         input                       zone   key    Panel2 overlay clip
inline constexpr FadeExitRow fade2_row                     {inputs::KeyE.pressed(),     true,  true,  true,  false, "FadeOut_12"};
inline constexpr FadeExitRow fade2_needKey_BackToLv1_row   {inputs::KeyE.pressed(),     true,  true,  true,  false, "FadeOut_B1"};
inline constexpr FadeExitRow fade2_needKey_ToLv4_row       {inputs::KeyE.pressed(),     true,  true,  true,  false, "FadeOut_34"};
inline constexpr FadeExitRow fade2_nonKey_row              {inputs::E.held(),           true,  false, true,  false, "FadeOut_01"};
inline constexpr FadeExitRow fade2_nonKey_Cemetery_row     {inputs::KeyE.pressed(),     true,  false, true,  false, "FadeOut_mt"};
inline constexpr FadeExitRow fade2_nonKey_ToCave_row       {inputs::KeyE.pressed(),     true,  false, true,  false, "FadeOut_23"};
inline constexpr FadeExitRow fade2_nonKey_ToAltar_row      {inputs::KeyE.pressed(),     true,  false, false, false, "FadeOut_45"};
inline constexpr FadeExitRow fade2_nonKey_ToBasement_row   {inputs::E.held(),           true,  false, false, false, "FadeOut_1B"};
inline constexpr FadeExitRow fade2_nonKey_ToHouse_row      {inputs::KeyE.pressed(),     true,  false, false, false, "FadeOut_56"};
inline constexpr FadeExitRow fade2_nonKey_D0_row           {inputs::KeySpace.pressed(), false, false, false, true,  "FadeOut_caveD"};
inline constexpr FadeExitRow fade2_nonKey_D4_row           {inputs::KeySpace.pressed(), false, false, false, true,  "FadeOut_D4"};
inline constexpr FadeExitRow fade2_nonKey_D5_row           {inputs::KeySpace.pressed(), false, false, false, true,  "FadeOut_D5"};
inline constexpr FadeExitRow fade2_nonKey_Mountain_row     {inputs::KeySpace.pressed(), false, false, false, true,  "FadeOut_dm"};
inline constexpr FadeExitRow fade2_nonKey_backBasement_row {inputs::KeySpace.pressed(), false, false, false, true,  "FadeOut_Dbasement"};
inline constexpr FadeExitRow fade2_nonKey_backCave_row     {inputs::KeySpace.pressed(), false, false, false, true,  "FadeOut_Dcave"};
inline constexpr FadeExitRow fade2_nonKey_backCemetery_row {inputs::KeySpace.pressed(), false, false, false, true,  "FadeOut_DC"};
inline constexpr FadeExitRow fade2_nonKey_StoryToMain_row  {inputs::KeySpace.pressed(), false, false, false, false, "FadeOut_SM"};
// clang-format on

/// The family's logic, driven by its row.
class FadeExit : public Zone {
public:
    // Fields, in the family's order; a member declares only those its row uses (see describeRow).
    bool Door = false;
    engine::Ref<engine::GameObject> Key;
    engine::Ref<engine::GameObject> Panel;
    engine::Ref<engine::GameObject> Panel2;
    engine::Ref<engine::GameObject> panel_Foo;
    engine::Ref<engine::GameObject> load;

    void start() override;
    void update() override;
    /// A continue screen, shown, is what the action button does: its Space.
    void onEnable() override;

    const FadeExitRow& row() const { return row_; }
    /// The fade panel's animation, as found at start.
    const engine::Ref<engine::Animation>& fadeAnimation() const { return anim_Foo; }

protected:
    explicit FadeExit(const FadeExitRow& row) : Zone(ZoneKind::Flag), row_(row) {}
    /// Declares the fields of a member with this row, in the family's order.
    static void describeRow(engine::Describe& d, const FadeExitRow& row);
    bool* zoneFlag() override { return row_.zone ? &Door : nullptr; }
    std::optional<ZoneAction> zoneAction() override { return ZoneAction{row_.input, "action.go"}; }

private:
    engine::Ref<engine::Animation> anim_Foo;
    const FadeExitRow& row_;
    bool panelRemoved_ = false;
    bool panel2Removed_ = false;
};

/// A member of the family: its row and nothing else.
template <const FadeExitRow& Row>
using FadeExitMember = FamilyMember<FadeExit, Row>;

class fade2 final : public FadeExitMember<fade2_row> {};
class fade2_needKey_BackToLv1 final : public FadeExitMember<fade2_needKey_BackToLv1_row> {};
class fade2_needKey_ToLv4 final : public FadeExitMember<fade2_needKey_ToLv4_row> {};
class fade2_nonKey final : public FadeExitMember<fade2_nonKey_row> {};
class fade2_nonKey_Cemetery final : public FadeExitMember<fade2_nonKey_Cemetery_row> {};
class fade2_nonKey_ToCave final : public FadeExitMember<fade2_nonKey_ToCave_row> {};
class fade2_nonKey_ToAltar final : public FadeExitMember<fade2_nonKey_ToAltar_row> {};
class fade2_nonKey_ToBasement final : public FadeExitMember<fade2_nonKey_ToBasement_row> {};
class fade2_nonKey_ToHouse final : public FadeExitMember<fade2_nonKey_ToHouse_row> {};
class fade2_nonKey_D0 final : public FadeExitMember<fade2_nonKey_D0_row> {};
class fade2_nonKey_D4 final : public FadeExitMember<fade2_nonKey_D4_row> {};
class fade2_nonKey_D5 final : public FadeExitMember<fade2_nonKey_D5_row> {};
class fade2_nonKey_Mountain final : public FadeExitMember<fade2_nonKey_Mountain_row> {};
class fade2_nonKey_backBasement final : public FadeExitMember<fade2_nonKey_backBasement_row> {};
class fade2_nonKey_backCave final : public FadeExitMember<fade2_nonKey_backCave_row> {};
class fade2_nonKey_backCemetery final : public FadeExitMember<fade2_nonKey_backCemetery_row> {};
class fade2_nonKey_StoryToMain final : public FadeExitMember<fade2_nonKey_StoryToMain_row> {};

}  // namespace game
