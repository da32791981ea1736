#pragma once
// The sequences that start by themselves on their scene's first frame, with no zone and no menu:
// mainStarter, subtitle, Lv1_Plot and the two caption players middleOnF3F2 and P2AfterStarter.

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "game/common/sequencer.h"
#include "game/story/sequence.h"

namespace game {

/// The waking on the fifth floor. Holding the action button (HoldToSkip) skips it until play resumes:
/// the steps before play resumes are done at once, their clips brought to their ends, and the timeline
/// goes on from there, so the last caption still shows and the sequence ends as a watched one does.
class mainStarter final : public Sequence, public Skippable {
public:
    /// The step at which play resumes.
    static constexpr std::size_t kResumeStep = 9;
    static void describe(engine::Describe& d);
    static const Timeline<mainStarter>& timeline();

    void start() override;
    void update() override;
    engine::Routine anime();
    bool skipOffered() const override { return !g; }
    void skip() override;

    // Fields in declared order.
    engine::Ref<engine::GameObject> p1, p2, p3;
    engine::Ref<engine::GameObject> m1, m2;
    engine::Ref<engine::GameObject> c1, c2, c3, c4;

private:
    /// The flagged steps, in the order they are tested every frame.
    static std::span<const FlagPair<mainStarter>> pairs();
    bool a = false, b = true;

public:
    engine::Ref<engine::GameObject> eyeA;  // "a1"
private:
    engine::Ref<engine::Animation> eyeB;
    bool c = false, d = true;

public:
    engine::Ref<engine::GameObject> eyeC;  // "Camera2"
private:
    engine::Ref<engine::Animation> eyeD;
    bool e = false, f = true;

public:
    engine::Ref<engine::GameObject> changeA;  // "a3"
private:
    engine::Ref<engine::Animation> changeB;
    bool g = false, h = true;
    bool z = false;

public:
    engine::Ref<engine::GameObject> t1, t2;
};

class subtitle final : public Sequence {
public:
    static void describe(engine::Describe& d);
    static const Timeline<subtitle>& timeline();

    void start() override;
    void update() override;
    engine::Routine subTitle();

    // Fields in declared order. Panel_blur stays up with Panel8..Panel14; Panel16 covers the view from
    // the first frame until the step `a`.
    engine::Ref<engine::GameObject> Panel, Panel1, Panel2, Panel3, Panel4, Panel5, Panel6, Panel_blur;
    engine::Ref<engine::GameObject> Panel8, Panel9, Panel10, Panel11, Panel12, Panel13, Panel14, Panel15;
    engine::Ref<engine::GameObject> Panel16, Panel17_1, Panel17, Panel18, Panel19;
    engine::Ref<engine::GameObject> oldCamera, newCamera;
    engine::Ref<engine::AudioSource> ding;  // replaced at start by the script's own

private:
    bool a = false, b = true, c = false, d = true;

public:
    engine::Ref<engine::GameObject> Gblink;  // "blink"
private:
    engine::Ref<engine::Animation> Ablink;

public:
    engine::Ref<engine::GameObject> Gmusic;  // "music"
private:
    engine::Ref<engine::Animation> Amusic;
    bool g = false, e = false, f = true;

public:
    engine::Ref<engine::GameObject> Gtra;  // "Tra"
private:
    engine::Ref<engine::Animation> Atra;
    bool z = false, x = true;

public:
    engine::Ref<engine::Animator> animator;

private:
    bool n = false, m = true, q = false, w = true;

public:
    engine::Ref<engine::GameObject> panel7M;  // "7M", the closing fade
private:
    engine::Ref<engine::Animation> anim_7M;
};

class Lv1_Plot final : public Sequence {
public:
    static void describe(engine::Describe& d);
    static const Timeline<Lv1_Plot>& timeline();

    void start() override;
    void update() override;
    engine::Routine plot();

    // Fields in declared order. Panel10 is shown with the closing fade.
    engine::Ref<engine::GameObject> Panel, Panel1, Panel2, Panel3, Panel4, Panel5, Panel6, Panel7, Panel8;
    engine::Ref<engine::GameObject> Panel9, Panel10;

private:
    bool g = false, a = false, b = true;

public:
    engine::Ref<engine::GameObject> Gtra;  // "Tra"
private:
    engine::Ref<engine::Animation> Atra;
    bool q = false, w = true;

public:
    engine::Ref<engine::GameObject> panel12;  // the fade panel tagged "panelFoo"
private:
    engine::Ref<engine::Animation> anim_12;
};

class middleOnF3F2 final : public Sequence {
public:
    static void describe(engine::Describe& d);
    static const Timeline<middleOnF3F2>& timeline();

    void start() override;
    void update() override;
    engine::Routine plot();

private:
    bool g = false;

public:
    engine::Ref<engine::GameObject> Panel, Panel1, Panel2;
};

class P2AfterStarter final : public Sequence {
public:
    static void describe(engine::Describe& d);
    static const Timeline<P2AfterStarter>& timeline();

    void start() override;
    void update() override;
    engine::Routine plot();

private:
    bool g = false;

public:
    engine::Ref<engine::GameObject> Panel1, Panel2;
};

}  // namespace game
