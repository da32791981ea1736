#pragma once
// Menus of public operations that leave the scene for one fixed scene each: the chapter menu, the floor
// menu, the restarts after a death and the continue buttons of the ending screens. No script calls them;
// UI buttons and clip events of the scenes call them by name. Some switch editor-set objects of the scene
// being left on first (they show until the switch at the end of the frame), reset a counter or set the
// shared run speed.

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Describe;
}

namespace game {

/// The chapter menu: each operation shows `load`, then loads its chapter.
class chooseChapter final : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> load;

    void one_floor5();
    void two_floor3();
    void three_past();
    void four_past_after();
    void five_floor3_After();
    void six_floor2();
    void seven_past2();
    void eight_past2_after();
    void nine_past2_after2();
    void ten_floor1();
    void eleven_floor4();
    void twelve_past3();
    void thirteen_past3_after();
    void fourteen_past3_after2();
    void fifthteen_past3_after3();
    void sixteen_past3_after4();
    void seventeen_past3_after6();
    void eighteen_past3_after7();
    void nineteen_floor1After();
    void twenty_outside();
    void twentyone_final();
    void JingYe();
    void weather();
    static void describe(engine::Describe& d);

private:
    void open(std::string_view scene);
};

/// The floor menu: load only.
class SelectFloor final : public engine::Behaviour {
public:
    void Floor5();
    void Floor4();
    void Floor3();
    void Floor2();
    void Floor1();
    static void describe(engine::Describe& d);
};

/// The objects a restart or continue operation switches on before it loads.
class SwitchOnThenLoad : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> m1;
    engine::Ref<engine::GameObject> m2;
    engine::Ref<engine::GameObject> m3;

protected:
    /// m1 and m2 on (and m3 when `three`), in that order; an empty one stops the operation there.
    void switchOn(bool three);
    void go(std::string_view scene);
};

class P3Restart final : public SwitchOnThenLoad {
public:
    void Restart0();
    void Restart1();
    void Restart2();
    void Restart3();
    void Restart4();
    void Restart5();
    void Restart6();
    void Restart7();
    static void describe(engine::Describe& d);
};

/// Also sets the collectible counter of `score` back to 0 (the kill counter keeps its value).
class ForestRestart final : public SwitchOnThenLoad {
public:
    void Restart();
    static void describe(engine::Describe& d);
};

class YingHuaRestart final : public SwitchOnThenLoad {
public:
    void Restart();
    static void describe(engine::Describe& d);
};

/// Sets the shared run speed to 7 first; it stays 7 in every later scene until another script sets it.
class P2AfterRestart final : public SwitchOnThenLoad {
public:
    static constexpr float kRunSpeed = 7.f;
    void Restart();
    static void describe(engine::Describe& d);
};

class oneStoryEndingContinue final : public engine::Behaviour {
public:
    void Floor3End();
    static void describe(engine::Describe& d);
};

class twoStoryEndingContinue final : public SwitchOnThenLoad {
public:
    void Floor3End();
    static void describe(engine::Describe& d);
};

class threeStoryEndingContinue final : public SwitchOnThenLoad {
public:
    void Floor3End();
    static void describe(engine::Describe& d);
};

class fourStoryEndingContinue final : public engine::Behaviour {
public:
    void Floor1End();
    static void describe(engine::Describe& d);
};

class finalEndingContinue final : public engine::Behaviour {
public:
    void Menu();
    void Memoirs();
    static void describe(engine::Describe& d);
};

}  // namespace game
