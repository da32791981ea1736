#pragma once
// Small worlds built in code for the world-object tests: the player's capsule, zone boxes with a
// behaviour, plain objects, clip holders and animators, and the moves and presses that drive them.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "game/common/shared_statics.h"
#include "game/register.h"
#include "support/game_scene.h"
#include "support/world.h"

namespace world_test {

using engine::GameObject;
using engine::Vec3;

inline const Vec3 kAway{0, 1.1f, -40};

struct WorldScene : testing_support::GameScene {
    GameObject* player = nullptr;

    void SetUp() override {
        GameScene::SetUp();
        player = &testing_support::addPlayer(*scene, kAway);
    }

    /// A plain object (a prompt, a key, a caption), on or off.
    GameObject& obj(const std::string& name, bool active = true) {
        GameObject& o = scene->createObject(name);
        o.setActive(active);
        return o;
    }
    /// A trigger box of 2 units at `pos` carrying behaviour T.
    template <class T>
    T& zone(const std::string& name, Vec3 pos = {0, 1, 0}) {
        GameObject& o = scene->createObject(name);
        o.transform().setPosition(pos);
        auto& b = o.addComponent<engine::BoxCollider>();
        b.setSize({2, 2, 2});
        b.setTrigger(true);
        return o.addComponent<T>();
    }
    /// An object named `name` whose legacy animation holds `clips` (1 s each).
    engine::Animation& clips(const std::string& name, std::initializer_list<const char*> names) {
        GameObject& o = scene->createObject(name);
        auto& a = o.addComponent<engine::Animation>();
        a.playAutomatically = false;
        for (const char* n : names) {
            auto c = std::make_shared<engine::AnimClip>();
            c->name = n;
            c->length = 1;
            a.addClip(c, n);
        }
        if (names.size() > 0) a.clip = *names.begin();
        return a;
    }
    /// An animator with the doors' parameters: bool "open", triggers "Open" and "Close", and the states
    /// "Idle" and "YingHuaDoorA".
    static engine::Animator& doorAnimator(GameObject& o) {
        auto c = std::make_shared<engine::AnimatorController>();
        c->name = "door";
        c->params = {{"open", engine::ParamType::Bool, 0},
                     {"Open", engine::ParamType::Trigger, 0},
                     {"Close", engine::ParamType::Trigger, 0}};
        c->states = {{"Idle", "", 1}, {"YingHuaDoorA", "", 1}};
        auto& an = o.addComponent<engine::Animator>();
        an.setController(c);
        return an;
    }
    /// An audio source with a short synthesised clip "ding".
    static engine::AudioSource& dingSource(GameObject& o) {
        auto& s = o.addComponent<engine::AudioSource>();
        s.playOnAwake = false;
        s.clip = engine::AudioClipRef(testing_support::synthClip("ding", 0.2f));
        return s;
    }

    /// Adds the component registered as `type` to `o`, as a scene file would.
    engine::Component& addByName(GameObject& o, const std::string& type) {
        const engine::Registry& reg = *world.engine().registry();
        const engine::TypeInfo* t = reg.find(type);
        EXPECT_NE(t, nullptr) << type;
        auto c = reg.make(type);
        c->setTypeInfo(t);
        return o.attach(std::move(c), t->hooks);
    }
    /// Sets a field by its scene name; false when the type has no such field.
    static bool setField(engine::Component& c, const std::string& name, const engine::Value& v) {
        const engine::FieldInfo* f = c.typeInfo()->field(name);
        return f && f->set(c, v, nullptr);
    }
    static bool hasField(const engine::Component& c, const std::string& name) {
        return c.typeInfo()->field(name) != nullptr;
    }
    /// A trigger box of 2 units at `pos` carrying the behaviour registered as `type`.
    engine::Component& zoneByName(const std::string& name, const std::string& type, Vec3 pos = {0, 1, 0}) {
        GameObject& o = scene->createObject(name);
        o.transform().setPosition(pos);
        auto& b = o.addComponent<engine::BoxCollider>();
        b.setSize({2, 2, 2});
        b.setTrigger(true);
        return addByName(o, type);
    }

    /// Puts the player's capsule into the zone of `b` (or anywhere) and steps one frame.
    void enter(engine::Component& b) { moveTo(b.gameObject().transform().position()); }
    void moveTo(Vec3 p) {
        player->transform().setPosition(p);
        world.frames(1);
    }
    void leave() { moveTo(kAway); }

    void hold(const char* button) { world.input().setButton(button, true); }
    void release(const char* button) { world.input().setButton(button, false); }
    /// Taps a virtual button and steps the frame that sees it.
    void tap(const char* button) {
        world.input().tapButton(button);
        world.frames(1);
    }
    void tapKey(engine::Key k) {
        world.input().tapKey(k);
        world.frames(1);
    }

    /// How many trace lines of event `ev` mention `text`.
    int traced(const std::string& ev, const std::string& text) const {
        int n = 0;
        for (const std::string& l : world.events(ev))
            if (l.find(text) != std::string::npos) ++n;
        return n;
    }
    int clipPlays(const std::string& object, const std::string& clip) const {
        return traced("clip.play", "\"object\":\"" + object + "\",\"clip\":\"" + clip + "\"");
    }
    int soundPlays(const std::string& object) const {
        return traced("sound.play", "\"object\":\"" + object + "\"");
    }
};

}  // namespace world_test
