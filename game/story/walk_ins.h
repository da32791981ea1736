#pragma once
// The sequences that start the moment the player walks into their zone, with no button and no menu:
// F1SlideShow, toPast2After, P2monsterTrigger, P3A6_monsterTrigger and toFinal. All but F1SlideShow
// are latch zones: once entered, the zone flag stays set for the rest of the scene.

#include "engine/anim/animation.h"
#include "engine/audio/audio_source.h"
#include "engine/render/components.h"
#include "game/common/sequencer.h"
#include "game/story/sequence.h"

namespace game {

/// Three pictures flashed while the player is frozen, then a fourth for 5 s.
class F1SlideShow final : public Sequence {
public:
    F1SlideShow() : Sequence(ZoneKind::Flag) {}
    static void describe(engine::Describe& d);
    static const Timeline<F1SlideShow>& timeline();

    void start() override;
    void update() override;
    engine::Routine anim();

    // Fields in declared order.
    bool range = false;
    engine::Ref<engine::GameObject> Player;

private:
    bool z = false;
    bool a = false, b = true, c = false, d = true, e = false, f = true, g = false, h = true;

public:
    engine::Ref<engine::GameObject> p1, p2, p3, p4;

protected:
    bool* zoneFlag() override { return &range; }
};

/// A cutscene with a muzzle flash that ends by loading "Past2_After".
class toPast2After final : public Sequence {
public:
    toPast2After() : Sequence(ZoneKind::Latch) {}
    static void describe(engine::Describe& d);
    static const Timeline<toPast2After>& timeline();

    void start() override;
    void update() override;
    engine::Routine anim();

    // Fields in declared order.
    engine::Ref<engine::GameObject> p1;
    engine::Ref<engine::GameObject> say;
    engine::Ref<engine::GameObject> load;
    engine::Ref<engine::GameObject> m1, m2, m3;
    engine::Ref<engine::render::ParticleSystem> muzzleflash;
    engine::Ref<engine::GameObject> audioS;
    engine::Ref<engine::GameObject> mm;

private:
    bool newRange = false;
    bool z = false;
    bool a = false, b = true;

public:
    engine::Ref<engine::GameObject> a1;  // "a5"
private:
    engine::Ref<engine::Animation> a2;
    bool c = false, d = true, e = false, f = true;

public:
    engine::Ref<engine::GameObject> a3;  // "Camera4"
private:
    engine::Ref<engine::Animation> a4;
    bool g = false, h = true, i = false, j = true;

public:
    engine::Ref<engine::GameObject> a5;  // "a6"
private:
    engine::Ref<engine::Animation> a6;

protected:
    bool* zoneFlag() override { return &newRange; }
};

/// A monster reveal that ends by handing control back with the run speed raised to 15.
class P2monsterTrigger final : public Sequence {
public:
    P2monsterTrigger() : Sequence(ZoneKind::Latch) {}
    static void describe(engine::Describe& d);
    static const Timeline<P2monsterTrigger>& timeline();

    void start() override;
    void update() override;
    engine::Routine anim();

    // Fields in declared order.
    engine::Ref<engine::GameObject> p1, p2, p2_5;
    engine::Ref<engine::GameObject> m1, m2;
    engine::Ref<engine::GameObject> mask1, mask2;
    engine::Ref<engine::GameObject> c3, c4;

private:
    engine::Ref<engine::AudioSource> gunAS;

public:
    engine::AudioClipRef boom;
    engine::Ref<engine::GameObject> BGM1, BGM2, BGM3;

private:
    bool newRange = false;
    bool z = false;
    bool a = false, b = true;

public:
    engine::Ref<engine::GameObject> a3;  // "Camera2"
private:
    engine::Ref<engine::Animation> a4;

public:
    engine::Ref<engine::GameObject> a5;  // "a5"
private:
    engine::Ref<engine::Animation> a6;
    bool c = false, d = true, e = false, f = true, g = false, h = true, i = false, j = false;
    bool k = false, l = true, m = false, n = true, o = false, p = true;

public:
    engine::Ref<engine::GameObject> t1, t2, t3;

protected:
    bool* zoneFlag() override { return &newRange; }
};

/// A monster reveal that ends by handing control back with the run speed raised to 15.
class P3A6_monsterTrigger final : public Sequence {
public:
    P3A6_monsterTrigger() : Sequence(ZoneKind::Latch) {}
    static void describe(engine::Describe& d);
    static const Timeline<P3A6_monsterTrigger>& timeline();

    void start() override;
    void update() override;
    engine::Routine anim();

    // Fields in declared order.
private:
    bool range = false;
    bool zz = false;
    bool a = false, b = true, c = false, d = true;
    bool g = false, h = true, i = false, j = true, k = false, l = true;

public:
    engine::Ref<engine::GameObject> blackA;  // "a1"
private:
    engine::Ref<engine::Animation> blackB;

public:
    engine::Ref<engine::GameObject> blackE;  // "king"
private:
    engine::Ref<engine::Animation> blackF;

public:
    engine::Ref<engine::GameObject> mobile1, mobile2;
    engine::Ref<engine::GameObject> p1, p2, p3, p4, p5;
    engine::Ref<engine::GameObject> c3, c4, c5, c6;
    engine::Ref<engine::GameObject> t1, t2, t3;
    engine::Ref<engine::GameObject> bgm1, bgm2;

protected:
    bool* zoneFlag() override { return &range; }
};

/// A flash to white with a sound, then the scene "FinalStory1".
class toFinal final : public Sequence {
public:
    toFinal() : Sequence(ZoneKind::Latch) {}
    static void describe(engine::Describe& d);
    static const Timeline<toFinal>& timeline();

    void start() override;
    void update() override;
    engine::Routine anim();

    // Fields in declared order.
private:
    bool range = false;
    bool z = false;
    bool a = false, b = true;

public:
    engine::Ref<engine::GameObject> a1;  // "a1"
private:
    engine::Ref<engine::Animation> a2;
    bool c = false, d = true;
    engine::Ref<engine::AudioSource> gunAS;

public:
    engine::AudioClipRef shootAC;
    engine::Ref<engine::GameObject> m1, m2, m3;
    engine::Ref<engine::GameObject> Player;

protected:
    bool* zoneFlag() override { return &range; }
};

}  // namespace game
