#pragma once
// The memory sequences the player may watch or skip through the select menu: girlAnim, boyAnim,
// beautyTrigger and P2AfterFinal open it with "E" in their zone; Past2Starter shows it at scene start.

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "game/common/sequencer.h"
#include "game/story/sequence.h"

namespace game {

/// Ends by loading "Past"; its skip loads it at once.
class girlAnim final : public Sequence {
public:
    girlAnim() : Sequence(ZoneKind::Flag) {}
    static void describe(engine::Describe& d);
    static const Timeline<girlAnim>& timeline();

    void start() override;
    void update() override;
    engine::Routine anim();

    // Fields in declared order.
    engine::Ref<engine::GameObject> select;

private:
    bool s = false;

public:
    engine::Ref<engine::GameObject> p1, p2, p4, p5;

private:
    bool range = false, x = false, z = false;

public:
    engine::Ref<engine::GameObject> mobile1, mobile2;

private:
    bool a = false, b = true, c = false, d = true, e = false, f = true, g = false, h = true;

public:
    engine::Ref<engine::GameObject> blackA;  // "a1"
private:
    engine::Ref<engine::Animation> blackB;
    bool i = false, j = true;

public:
    engine::Ref<engine::GameObject> blackC;  // "a2"
private:
    engine::Ref<engine::Animation> blackD;
    bool k = false, l = true, m = false, n = true, mm = false, nn = true;

public:
    engine::Ref<engine::GameObject> give;
    engine::Ref<engine::Animator> animator;
    // There is no c15 or c21.
    engine::Ref<engine::GameObject> c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, c14;
    engine::Ref<engine::GameObject> c16, c17, c18, c19, c20;
    engine::Ref<engine::GameObject> c22, c23, c24, c25, c26, c27, c28, c29, c30, c31, c32, c33, c34, c35, c36;
    engine::Ref<engine::GameObject> cc1, cc2, cc3, cc4;
    engine::Ref<engine::GameObject> ps;
    engine::Ref<engine::GameObject> t1, t2;
    engine::Ref<engine::GameObject> littleMask;
    engine::Ref<engine::GameObject> camera3;

private:
    bool mmm = false, nnn = true;

protected:
    bool* zoneFlag() override { return &range; }
};

/// Ends by handing control back; its skip puts the scene straight into that end state.
class boyAnim final : public Sequence {
public:
    boyAnim() : Sequence(ZoneKind::Flag) {}
    static void describe(engine::Describe& d);
    static const Timeline<boyAnim>& timeline();

    void start() override;
    void update() override;
    engine::Routine anim();

    // Fields in declared order.
    engine::Ref<engine::GameObject> select;

private:
    bool s = false;

public:
    engine::Ref<engine::GameObject> p1, p2, p3, p4, p5, p6;

private:
    bool range = false, x = false, z = false;

public:
    engine::Ref<engine::GameObject> mobile1, mobile2;

private:
    bool a = false, b = true, c = false, d = true, e = false, f = true, g = false, h = true;

public:
    engine::Ref<engine::GameObject> blackA;  // "a1"
private:
    engine::Ref<engine::Animation> blackB;
    bool i = false, j = true;

public:
    engine::Ref<engine::GameObject> blackC;  // "a2"
private:
    engine::Ref<engine::Animation> blackD;
    bool ii = false, jj = true, iii = false, jjj = true, k = false, l = true;

public:
    engine::Ref<engine::Animator> animator;
    // c15 is hidden at start and never shown; there is no c19.
    engine::Ref<engine::GameObject> c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, c14, c15, c16;
    engine::Ref<engine::GameObject> c17, c18, c20, c21, c22, c23, c24, c25, c26, c27, c28, c29;
    engine::Ref<engine::GameObject> ps;
    engine::Ref<engine::GameObject> t1, t2, t3;
    engine::Ref<engine::GameObject> camera3;
    engine::Ref<engine::GameObject> ko1, ko2;

protected:
    bool* zoneFlag() override { return &range; }
};

/// Ends by handing control back and destroying `all`; its skip puts the scene straight into that state.
class beautyTrigger final : public Sequence {
public:
    beautyTrigger() : Sequence(ZoneKind::Flag) {}
    static void describe(engine::Describe& d);
    static const Timeline<beautyTrigger>& timeline();

    void start() override;
    void update() override;
    engine::Routine anim();

    // Fields in declared order.
    engine::Ref<engine::GameObject> all;
    engine::Ref<engine::GameObject> select;

private:
    bool ss = false;

public:
    engine::Ref<engine::GameObject> m1, m2, m3, m4, m5;
    engine::Ref<engine::GameObject> p0, p1, p2, p3, p4, p5, p6, p7, p8, p9;
    engine::Ref<engine::GameObject> wait;
    engine::Ref<engine::GameObject> bCube;
    engine::Ref<engine::GameObject> PlayPause;
    // c28 does not exist; c37 is hidden at start and never shown.
    engine::Ref<engine::GameObject> c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, c14;
    engine::Ref<engine::GameObject> c15, c16, c17, c18, c19, c20, c21, c22, c23, c24, c25, c26, c27;
    engine::Ref<engine::GameObject> c29, c30, c31, c32, c33, c34, c35, c36, c37, c38, c39, c40, c41;
    engine::Ref<engine::GameObject> c42, c43, c44, c45, c46;
    engine::Ref<engine::GameObject> family;
    engine::Ref<engine::GameObject> talk;

private:
    bool range = false, x = false, z = false;
    bool a = false, b = true;

public:
    engine::Ref<engine::GameObject> a1;  // "a1"
private:
    engine::Ref<engine::Animation> a2;
    bool c = false, d = true, e = false, f = true, g = false, h = true, i = false, j = true;
    bool k = false, l = true, m = false, n = true, o = false, p = true;

public:
    engine::Ref<engine::GameObject> a3;  // "a2"
private:
    engine::Ref<engine::Animation> a4;
    bool q = false, r = true, s = false, t = true;

public:
    engine::Ref<engine::GameObject> t1, t2, t3;
    engine::Ref<engine::GameObject> e1, e2, e3, e4, e5;
    engine::Ref<engine::GameObject> BGM1, BGM2, BGM3;

protected:
    bool* zoneFlag() override { return &range; }
};

/// Menu up from the scene's first frame; ends by handing control back, and its skip does at once.
class Past2Starter final : public Sequence {
public:
    static void describe(engine::Describe& d);
    static const Timeline<Past2Starter>& timeline();

    void start() override;
    void update() override;
    engine::Routine anime();

    // Fields in declared order.
    engine::Ref<engine::GameObject> select;
    engine::Ref<engine::GameObject> p1, p2, p3, p4, p5, p6, p7;
    engine::Ref<engine::GameObject> mobile1, mobile2;

private:
    bool z = false, a = false, b = true;

public:
    engine::Ref<engine::GameObject> blackA;  // "Camera2"
private:
    engine::Ref<engine::Animation> blackB;
    bool c = false, d = true;

public:
    engine::Ref<engine::GameObject> blackC;  // "a5"
private:
    engine::Ref<engine::Animation> blackD;
    bool e = false, f = true, ee = false, ff = true, eee = false, fff = true, g = false, h = true;

public:
    engine::Ref<engine::GameObject> blackE;  // "a2"
private:
    engine::Ref<engine::Animation> blackF;
    bool i = false, j = true;

public:
    engine::Ref<engine::GameObject> c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13;
    engine::Ref<engine::GameObject> c14, c15, c16, c17, c18, c19, c20, c21, c22, c23, c24, c25;
    engine::Ref<engine::GameObject> cc1, cc2, cc3, cc4, cc5, cc6;
    engine::Ref<engine::GameObject> ps;
    engine::Ref<engine::GameObject> t1, t2;
};

/// Ends by handing control back and destroying `all`; its skip loads "Past2_After2".
class P2AfterFinal final : public Sequence {
public:
    P2AfterFinal() : Sequence(ZoneKind::Flag) {}
    static void describe(engine::Describe& d);
    static const Timeline<P2AfterFinal>& timeline();

    void start() override;
    void update() override;
    engine::Routine anim();

    // Fields in declared order.
    engine::Ref<engine::GameObject> all;
    engine::Ref<engine::GameObject> select;

private:
    bool s = false;

public:
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::GameObject> p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p14, p17, p18, p19;

private:
    bool range = false, x = false;

public:
    engine::Ref<engine::GameObject> mobile1, mobile2;

private:
    bool z = false;

public:
    engine::Ref<engine::GameObject> c6, c7, c8, c9, c10, c11, c12, c13, c14, c15, c16, c17, c18, c19, c20;
    engine::Ref<engine::GameObject> c21, c22;

private:
    bool a = false, b = true;

public:
    engine::Ref<engine::GameObject> a1;  // "a10"
private:
    engine::Ref<engine::Animation> a2;

public:
    engine::Ref<engine::GameObject> a3;  // "a11"
private:
    engine::Ref<engine::Animation> a4;
    bool c = false, d = true, e = false, f = true, g = false, h = true, i = false, j = true;
    bool k = false, l = true;

public:
    engine::Ref<engine::GameObject> ps;
    engine::Ref<engine::GameObject> t1, t2, t3, t4;

protected:
    bool* zoneFlag() override { return &range; }
};

}  // namespace game
