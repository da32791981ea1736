/*
 * Declares two scripted sequences in which a static timeline, a routine and a per-frame update()
 * share flags and object references held in the instance. Most flags stand in twos, the first
 * false and the second true, which are the starting values of the flag pairs in the walk-in
 * sequences. Scene objects are public references, while the Animation references that follow some
 * of them are private. P3After3Trigger is also tied to a zone: it passes a zone kind to its base
 * and hands out the address of its range flag.
 */
#pragma once
// The two long story endings that finish on the ending screen: Floor3After (menu up from the scene's
// first frame; "exit" loads "Floor3_After2") and P3After3Trigger (menu opened by "E" in its zone;
// "exit" loads "Past3_After4").

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "game/common/sequencer.h"
#include "game/story/sequence.h"

namespace game {

// Names no zone kind and does not override zoneFlag(), unlike P3After3Trigger, so it offers the
// base no flag of its own for a zone to set.
class Floor3After final : public Sequence {
public:
    static void describe(engine::Describe& d);
    // Static, so the table belongs to the class and not to an instance; its steps have to reach
    // fields through member pointers, as the walk-in timelines do.
    static const Timeline<Floor3After>& timeline();

    void start() override;
    void update() override;
    engine::Routine anime();

    // Fields in declared order.
    engine::Ref<engine::GameObject> select;
    // p45 is a separate object between p4 and p5, so this group holds seven references although
    // the numbers end at 6.
    engine::Ref<engine::GameObject> p1, p2, p3, p4, p45, p5, p6;

private:
    bool a = false, b = true;

public:
    engine::Ref<engine::GameObject> blackA;  // "a1"
private:
    engine::Ref<engine::Animation> blackB;

public:
    engine::Ref<engine::GameObject> mobile1, mobile2, mobile3, mobile4;
    engine::Ref<engine::GameObject> c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13;
    engine::Ref<engine::GameObject> c14, c15, c16, c17, c18, c19, c20, c21, c22, c23, c24, c25;
    // c26_2 is an object of its own, so the c group holds 30 references for the numbers 1 to 29. A
    // list that covers the group must name it explicitly.
    engine::Ref<engine::GameObject> c26, c26_2, c27, c28, c29;

private:
    // Has no partner that starts true, unlike the flags declared in twos around it.
    bool z = false;

public:
    engine::Ref<engine::Animator> animator, animator2;

private:
    bool c = false, d = true, e = false, f = true;

public:
    engine::Ref<engine::GameObject> BGM1, BGM2;

private:
    bool g = false, h = true;

public:
    engine::Ref<engine::GameObject> turnA;  // "a2"
private:
    engine::Ref<engine::Animation> turnB;

public:
    engine::Ref<engine::GameObject> turnC;  // "a3"
private:
    engine::Ref<engine::Animation> turnD;
    bool i = false, j = true, k = false, l = true;

public:
    engine::Ref<engine::GameObject> finalA;  // "a4", the ending background
private:
    engine::Ref<engine::Animation> finalB;
    bool m = false, n = true;

public:
    engine::Ref<engine::GameObject> finalC;  // "a7", the ending text
private:
    engine::Ref<engine::Animation> finalD;

public:
    engine::Ref<engine::GameObject> finalE;  // "a6", the ending picture
private:
    engine::Ref<engine::Animation> finalF;
    bool o = false, p = true;

public:
    engine::Ref<engine::GameObject> button;
    engine::Ref<engine::GameObject> ps;

private:
    bool kk = false, ll = true;
};

class P3After3Trigger final : public Sequence {
public:
    // The zone kind is Flag and not Latch, so range is not guaranteed to stay set after the player
    // has entered once.
    P3After3Trigger() : Sequence(ZoneKind::Flag) {}
    static void describe(engine::Describe& d);
    static const Timeline<P3After3Trigger>& timeline();

    void start() override;
    void update() override;
    engine::Routine anim();

    // Fields in declared order.
    engine::Ref<engine::GameObject> select;

private:
    // Four single flags without a true partner. range is the one that zoneFlag() exposes; the
    // other three are separate state.
    bool ss = false, range = false, xx = false, zz = false;

public:
    engine::Ref<engine::GameObject> p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12, p13, p14;
    engine::Ref<engine::GameObject> mobile1, mobile2;
    engine::Ref<engine::GameObject> BGM0, BGM1, BGM2;

private:
    bool a = false, b = true, c = false, d = true, e = false, f = true, g = false, h = true;
    bool i = false, j = true, k = false, l = true, m = false, n = true, o = false, p = true;
    // Read these in twos like the rows around them: uu and vv form a pair of their own, distinct
    // from u and v.
    bool q = false, r = true, s = false, t = true, u = false, v = true, uu = false, vv = true;
    bool w = false, x = true;
    bool aaa = false, bbb = true, ccc = false, ddd = true, eee = false, fff = true, ggg = false, hhh = true;

public:
    engine::Ref<engine::GameObject> blackA;  // "a1", the fades
private:
    engine::Ref<engine::Animation> blackB;

public:
    engine::Ref<engine::GameObject> blackC;  // "Camera2"
private:
    engine::Ref<engine::Animation> blackD;

public:
    engine::Ref<engine::GameObject> blackE;  // "king"
private:
    engine::Ref<engine::Animation> blackF;

public:
    engine::Ref<engine::GameObject> blackG;  // "a2", the ending background
private:
    engine::Ref<engine::Animation> blackH;

public:
    engine::Ref<engine::GameObject> blackI;  // "a3", the ending picture
private:
    engine::Ref<engine::Animation> blackJ;

public:
    engine::Ref<engine::GameObject> blackK;  // "a4", the ending text
private:
    engine::Ref<engine::Animation> blackL;

public:
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::GameObject> ps;
    engine::Ref<engine::GameObject> UIP;
    engine::Ref<engine::GameObject> pic1;
    engine::Ref<engine::GameObject> button;
    engine::Ref<engine::GameObject> t1, t2;
    // There is no c1 or c2.
    engine::Ref<engine::GameObject> c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, c14, c15, c16, c17, c18;
    // The numbers run without a gap from c3 to c84, which makes 82 references. In a list of them
    // the index is the number minus 3, so c10 stands at index 7.
    engine::Ref<engine::GameObject> c19, c20, c21, c22, c23, c24, c25, c26, c27, c28, c29, c30, c31, c32;
    engine::Ref<engine::GameObject> c33, c34, c35, c36, c37, c38, c39, c40, c41, c42, c43, c44, c45, c46;
    engine::Ref<engine::GameObject> c47, c48, c49, c50, c51, c52, c53, c54, c55, c56, c57, c58, c59, c60;
    engine::Ref<engine::GameObject> c61, c62, c63, c64, c65, c66, c67, c68, c69, c70, c71, c72, c73, c74;
    engine::Ref<engine::GameObject> c75, c76, c77, c78, c79, c80, c81, c82, c83, c84;

private:
    engine::Ref<engine::AudioSource> gunAS;

public:
    engine::AudioClipRef shootAC;

protected:
    // The base receives a pointer into this object, so range must stay a plain bool member and the
    // pointer must not be used after the object is gone.
    bool* zoneFlag() override { return &range; }
};

}  // namespace game
