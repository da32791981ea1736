#pragma once
// Small worlds built in code for the monster and scare tests: the player's capsule with its camera
// effects, trigger volumes carrying a behaviour by type name, plain objects, clip holders, animators and
// sound sources, and the moves and presses that drive them.

#include <gtest/gtest.h>

#include <initializer_list>
#include <iostream>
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
#include "engine/render/components.h"
#include "game/common/shared_statics.h"
#include "game/register.h"
#include "support/game_scene.h"
#include "support/world.h"

namespace monsters_test {

using engine::GameObject;
using engine::Vec3;

inline const Vec3 kAway{0, 1.1f, -40};

struct MonsterScene : ::testing::Test {
    testing_support::World world{testing_support::WorldOptions{"", game::registerGameTypes, ""}};
    engine::Scene* scene = nullptr;
    GameObject* player = nullptr;
    GameObject* camera = nullptr;
    engine::render::MotionBlur* blur = nullptr;
    engine::render::Vignette* vignette = nullptr;
    /// Trace lines before this index belong to earlier scenes of the test.
    std::size_t traceFrom = 0;

    void SetUp() override {
        game::resetSharedStatics();
        newScene("test");
    }
    void TearDown() override {
        game::resetSharedStatics();
        if (HasFailure())
            for (const auto& [level, text] : world.logs())
                if (level == engine::LogLevel::Error) std::cerr << "logged: " << text << "\n";
    }

    /// A fresh scene with the player (capsule, child camera "FirstPersonCharacter" with both effects).
    void newScene(const std::string& name) {
        traceFrom = world.trace().size();
        scene = &world.emptyScene(name);
        player = &testing_support::addPlayer(*scene, kAway);
        camera = &scene->createObject("FirstPersonCharacter");
        camera->transform().setParent(&player->transform(), false);
        camera->addComponent<engine::render::Camera>();
        blur = &camera->addComponent<engine::render::MotionBlur>();
        vignette = &camera->addComponent<engine::render::Vignette>();
    }

    GameObject& obj(const std::string& name, bool active = true) {
        GameObject& o = scene->createObject(name);
        o.setActive(active);
        return o;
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
    /// A trigger box of 2 units at `pos` carrying the behaviour registered as `type`.
    engine::Component& zoneByName(const std::string& name, const std::string& type, Vec3 pos = {0, 1, 0}) {
        GameObject& o = scene->createObject(name);
        o.transform().setPosition(pos);
        auto& b = o.addComponent<engine::BoxCollider>();
        b.setSize({2, 2, 2});
        b.setTrigger(true);
        return addByName(o, type);
    }
    /// Sets a field by its scene name; fails the test when the type has no such field.
    static void set(engine::Component& c, const std::string& name, const engine::Value& v) {
        const engine::FieldInfo* f = c.typeInfo()->field(name);
        ASSERT_NE(f, nullptr) << c.typeName() << " has no field " << name;
        EXPECT_TRUE(f->set(c, v, nullptr)) << name;
    }
    static void set(engine::Component& c, const std::string& name, GameObject& o) {
        set(c, name, engine::Value::object(&o));
    }
    static engine::Value get(const engine::Component& c, const std::string& name) {
        const engine::FieldInfo* f = c.typeInfo()->field(name);
        EXPECT_NE(f, nullptr) << c.typeName() << " has no field " << name;
        return f ? f->get(c) : engine::Value{};
    }
    static bool hasField(const engine::Component& c, const std::string& name) {
        return c.typeInfo()->field(name) != nullptr;
    }

    /// An object whose legacy animation holds `names` (1 s each, played once).
    engine::Animation& clips(const std::string& name, std::initializer_list<const char*> names,
                             const std::string& tag = "") {
        GameObject& o = scene->createObject(name);
        if (!tag.empty()) o.setTag(tag);
        auto& a = o.addComponent<engine::Animation>();
        a.playAutomatically = false;
        for (const char* n : names) {
            auto c = std::make_shared<engine::AnimClip>();
            c->name = n;
            c->length = 1;
            a.addClip(c, n);
        }
        return a;
    }
    /// An animator with bool parameters `bools` and states `states` (the first is the entry).
    static engine::Animator& animator(GameObject& o, std::initializer_list<const char*> bools,
                                      std::initializer_list<const char*> states = {"Idle"}) {
        auto c = std::make_shared<engine::AnimatorController>();
        c->name = o.name() + "_ctrl";
        for (const char* b : bools) c->params.push_back({b, engine::ParamType::Bool, 0});
        for (const char* s : states) c->states.push_back({s, "", 1});
        // Added to an inactive object so that it wakes with its controller already set.
        const bool wasActive = o.activeSelf();
        o.setActive(false);
        auto& an = o.addComponent<engine::Animator>();
        an.setController(c);
        o.setActive(wasActive);
        return an;
    }
    /// A synthesised clip.
    static std::shared_ptr<const engine::AudioClip> tone(const std::string& name, float seconds = 0.2f) {
        return testing_support::synthClip(name, seconds);
    }
    /// An audio source with a clip named `clip`.
    static engine::AudioSource& source(GameObject& o, const std::string& clip = "ding",
                                       float seconds = 0.2f) {
        auto& s = o.addComponent<engine::AudioSource>();
        s.playOnAwake = false;
        s.clip = engine::AudioClipRef(tone(clip, seconds));
        return s;
    }
    void moveTo(Vec3 p) {
        player->transform().setPosition(p);
        world.frames(1);
    }
    void enter(engine::Component& b) { moveTo(b.gameObject().transform().position()); }
    void leave() { moveTo(kAway); }
    void tap(const char* button) {
        world.input().tapButton(button);
        world.frames(1);
    }

    int traced(const std::string& ev, const std::string& text) const {
        int n = 0;
        const std::string tag = "\"ev\":\"" + ev + "\"";
        const auto& lines = world.trace();
        for (std::size_t i = traceFrom; i < lines.size(); ++i)
            if (lines[i].find(tag) != std::string::npos && lines[i].find(text) != std::string::npos) ++n;
        return n;
    }
    int clipPlays(const std::string& object, const std::string& clip) const {
        return traced("clip.play", "\"object\":\"" + object + "\",\"clip\":\"" + clip + "\"");
    }
    int soundPlays(const std::string& object) const {
        return traced("sound.play", "\"object\":\"" + object + "\"");
    }
    int soundStops(const std::string& object) const {
        return traced("sound.stop", "\"object\":\"" + object + "\"");
    }
    /// The volumes of the one-shots of clip `clip` so far.
    std::vector<double> oneShotVolumes(const std::string& clip) const {
        std::vector<double> out;
        const std::string key = "\"clip\":\"" + clip + "\"", vol = "\"volume\":";
        const auto& lines = world.trace();
        for (std::size_t i = traceFrom; i < lines.size(); ++i) {
            const std::string& l = lines[i];
            if (l.find("\"ev\":\"sound.play\"") == std::string::npos || l.find(key) == std::string::npos)
                continue;
            const auto at = l.find(vol);
            if (at != std::string::npos) out.push_back(std::stod(l.substr(at + vol.size())));
        }
        return out;
    }
    static bool alive(const engine::Ref<GameObject>& r) { return r.get() != nullptr; }

    /// Steps frames until `cond` holds (at most `limit` seconds); returns the time it first held, or -1.
    template <class F>
    double until(F cond, double limit = 30) {
        const double end = world.time() + limit;
        while (world.time() < end) {
            if (cond()) return world.time();
            world.frames(1);
        }
        return cond() ? world.time() : -1;
    }
};

}  // namespace monsters_test
