#pragma once
// EnterFinalBattle: the cutscene before the final battle, offered by the select menu ("E" in the zone),
// ending on the ending screen; "exit" loads "FinalStory1".

#include "engine/anim/animation.h"
#include "engine/audio/audio_source.h"
#include "game/common/sequencer.h"
#include "game/story/sequence.h"

namespace game {

class EnterFinalBattle final : public Sequence {
public:
    EnterFinalBattle() : Sequence(ZoneKind::Flag) {}
    static void describe(engine::Describe& d);
    static const Timeline<EnterFinalBattle>& timeline();

    void start() override;
    void update() override;
    engine::Routine anim();

    // Fields in declared order.
    engine::Ref<engine::GameObject> select;

private:
    bool ss = false;
    bool range = false;
    bool xx = false;
    bool zz = false;

public:
    engine::Ref<engine::GameObject> p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12;
    engine::Ref<engine::GameObject> mobile1, mobile2;

private:
    engine::Ref<engine::AudioSource> gunAS;

public:
    engine::AudioClipRef bombAC;
    engine::Ref<engine::GameObject> BGM1, BGM2, BGM3;
    engine::Ref<engine::GameObject> UIP;
    engine::Ref<engine::GameObject> ps;
    engine::Ref<engine::GameObject> t1, t2;
    engine::Ref<engine::GameObject> button;

private:
    bool a = false, b = true, c = false, d = true, e = false, f = true, g = false, h = true;
    bool i = false, j = true, k = false, l = true, m = false, n = true, o = false, p = true;
    bool q = false, r = true, qq = false, rr = true, s = false, t = true, u = false, v = true;

public:
    engine::Ref<engine::GameObject> blackA;  // "a1", the fade overlay
private:
    engine::Ref<engine::Animation> blackB;

public:
    engine::Ref<engine::GameObject> blackC;  // "a2"
private:
    engine::Ref<engine::Animation> blackD;

public:
    engine::Ref<engine::GameObject> blackE;  // "a3"
private:
    engine::Ref<engine::Animation> blackF;

public:
    engine::Ref<engine::GameObject> blackG;  // "a4", the ending background
private:
    engine::Ref<engine::Animation> blackH;

public:
    engine::Ref<engine::GameObject> blackI;  // "a5", the ending picture
private:
    engine::Ref<engine::Animation> blackJ;

public:
    engine::Ref<engine::GameObject> blackK;  // "a6", the ending text
private:
    engine::Ref<engine::Animation> blackL;

public:
    engine::Ref<engine::GameObject> c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12;
    engine::Ref<engine::GameObject> c13, c14, c15, c16, c17, c18, c19, c20, c21, c22, c23, c24;

protected:
    bool* zoneFlag() override { return &range; }
};

}  // namespace game
