#pragma once
// The dream chain: prompt zones that, on key E, play "twirl" on the player and, no sooner than 3 seconds
// after the player first came in, start their fade clip once. The action is accepted from the frame
// after the entry. d35ToD4 is the chain's bare continue screen: Space starts its fade.

#include <string_view>

#include "engine/anim/animation.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/common/family.h"
#include "game/common/zone.h"

namespace engine {
class Describe;
}

namespace game {

struct TwirlExitRow {
    std::string_view panelTag;
    std::string_view clip;
    /// d6ToReal: locked while `Key` is active; removes `kill` when the twirl starts.
    bool keyAndKill;
    /// Field names of the fade panel and its animation (they differ between the members).
    const char* panelField;
    const char* animField;
};

/// The clip played on the player when the exit is taken.
inline constexpr std::string_view kTwirlClip = "twirl";
/// Seconds from the entry before the fade may start.
inline constexpr double kTwirlWait = 3.0;

// clang-format off
//                                                  fade panel tag clip              key+kill  panel field  anim field
inline constexpr TwirlExitRow d1ToD2_row            {"paneld1d2", "FadeOut_d1d2",   false, "paneld1d2", "anim_d1d2"};
inline constexpr TwirlExitRow d2ToD3_row            {"paneld1d2", "FadeOut_d2d3",   false, "paneld1d2", "anim_d1d2"};
inline constexpr TwirlExitRow d3ToD4_row            {"paneld1d2", "FadeOut_d3d4",   false, "paneld1d2", "anim_d1d2"};
inline constexpr TwirlExitRow d4ToD5_row            {"paneld1d2", "FadeOut_d4d5",   false, "paneld1d2", "anim_d1d2"};
inline constexpr TwirlExitRow d5ToD6_row            {"paneld1d2", "FadeOut_d5d6",   false, "paneld1d2", "anim_d1d2"};
inline constexpr TwirlExitRow d6ToReal_row          {"paneld1d2", "FadeOut_d6real", true,  "paneld1d2", "anim_d1d2"};
inline constexpr TwirlExitRow altarToD1_row         {"panelad1",  "FadeOut_ad1",    false, "panelad1",  "anim_ad1"};
inline constexpr TwirlExitRow cemeteryToHouse_row   {"panelhm",   "FadeOut_CH",     false, "panelad1",  "anim_ad1"};
inline constexpr TwirlExitRow houseToMountain_row   {"panelhm",   "FadeOut_hm",     false, "panelad1",  "anim_ad1"};
inline constexpr TwirlExitRow mountainToCemetery_row{"panelhm",   "FadeOut_mt",     false, "panelad1",  "anim_ad1"};
// clang-format on

/// One twirl exit. Flags in step order: `a` (routine `menu` started), `b` (guard, initially true), `c`
/// (input accepted), `d` (twirl started), `e` (3 s passed), `f` (fade guard, initially true).
class TwirlExit : public Zone {
public:
    engine::Ref<engine::GameObject> Panel;
    engine::Ref<engine::GameObject> Key;
    engine::Ref<engine::GameObject> kill;
    engine::Ref<engine::GameObject> d1;
    bool magic = false;
    engine::Ref<engine::GameObject> panel;

    void start() override;
    void update() override;

    const TwirlExitRow& row() const { return row_; }
    bool a = false, b = true, c = false, d = false, e = false, f = true;

protected:
    explicit TwirlExit(const TwirlExitRow& row) : Zone(ZoneKind::Prompt), row_(row) {}
    static void describeRow(engine::Describe& d, const TwirlExitRow& row);
    bool* zoneFlag() override { return &magic; }
    engine::Ref<engine::GameObject>* promptPanel() override { return &Panel; }
    std::optional<ZoneAction> zoneAction() override {
        return ZoneAction{inputs::KeyE.pressed(), "action.go"};
    }
    /// Every entry starts one more run of `menu`.
    void entered(engine::Collider&) override;

private:
    engine::Routine menu();
    engine::Ref<engine::Animation> dd1;
    engine::Ref<engine::Animation> anim;
    const TwirlExitRow& row_;
    bool killRemoved_ = false;
};

template <const TwirlExitRow& Row>
using TwirlExitMember = FamilyMember<TwirlExit, Row>;

class d1ToD2 final : public TwirlExitMember<d1ToD2_row> {};
class d2ToD3 final : public TwirlExitMember<d2ToD3_row> {};
class d3ToD4 final : public TwirlExitMember<d3ToD4_row> {};
class d4ToD5 final : public TwirlExitMember<d4ToD5_row> {};
class d5ToD6 final : public TwirlExitMember<d5ToD6_row> {};
class d6ToReal final : public TwirlExitMember<d6ToReal_row> {};
class altarToD1 final : public TwirlExitMember<altarToD1_row> {};
class cemeteryToHouse final : public TwirlExitMember<cemeteryToHouse_row> {};
class houseToMountain final : public TwirlExitMember<houseToMountain_row> {};
class mountainToCemetery final : public TwirlExitMember<mountainToCemetery_row> {};

/// The chain's continue screen: Space anywhere asks the "paneld1d2" panel for "FadeOut_d35d4".
class d35ToD4 final : public engine::Behaviour {
public:
    static constexpr std::string_view kClip = "FadeOut_d35d4";
    engine::Ref<engine::GameObject> paneld1d2;

    void start() override;
    void update() override;
    static void describe(engine::Describe& d);

private:
    engine::Ref<engine::Animation> anim_d1d2;
};

}  // namespace game
