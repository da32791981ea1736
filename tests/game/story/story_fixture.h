#pragma once
// A stage for the story sequences, built in code: the player's capsule, the script made by its registered
// name on a trigger box, one object per object field (named after the field), animators, sounds and
// tagged actors holding their clips. Timelines are checked as tables of (time since the routine started,
// what must be true), stepped headless at 1/60 s and read off the world and the trace.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/anim/clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/module.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/render/components.h"
#include "engine/ui/components.h"
#include "game/common/shared_statics.h"
#include "game/register.h"
#include "support/game_scene.h"
#include "support/world.h"

namespace story_test {

using engine::GameObject;
using engine::Vec3;

inline const Vec3 kAway{0, 1.1f, -40};

/// An actor: the tag the script looks for and the clips its legacy animation holds.
struct Actor {
    std::string tag;
    std::vector<std::string> clips;
};

/// What one row of a timeline table checks.
enum class What {
    On,          ///< the object named `name` is switched on
    Off,         ///< ... switched off
    Clip,        ///< the actor tagged `name` started clip `detail` in exactly this frame
    Scene,       ///< the scene `name` was requested in exactly this frame
    Param,       ///< the animator field `name` set bool `detail` to `value` in exactly this frame
    Sound,       ///< a one-shot of clip `detail` started on the script's own audio source in this frame
    Played,      ///< the audio source of the object named `name` started its clip in this frame
    Destroyed,   ///< the object named `name` was destroyed at the end of exactly this frame
    Particles,   ///< the particle system of the object named `name` started in this frame
    RunSpeed,    ///< the shared run speed is `number`
    Controller,  ///< the player's FirstPersonController is enabled (`value`)
    Cursor,      ///< the pointer is visible and unlocked (`value`)
};

/// One row: at `at` seconds after the routine started (plus `frames` frames: 1 for a flagged step,
/// -1 for "just before"), `what` holds. For the events (Clip, Scene, Param, Sound, Played, Destroyed,
/// Particles)
/// `value` false means the event does not happen in that frame.
struct Row {
    double at;
    int frames;
    What what;
    std::string name;
    std::string detail = {};
    bool value = true;
    double number = 0;
};

/// The object `name` switches on (or off) at the routine's own step at `at`: off (on) one frame before.
inline std::vector<Row> edge(double at, int frames, const std::string& name, bool on) {
    return {{at, frames - 1, on ? What::Off : What::On, name}, {at, frames, on ? What::On : What::Off, name}};
}
/// A caption shown by the routine at `from` and hidden at `to`.
inline std::vector<Row> caption(const std::string& name, double from, double to) {
    std::vector<Row> r = edge(from, 0, name, true);
    for (Row& x : edge(to, 0, name, false)) r.push_back(x);
    return r;
}
/// "next caption in turn" from `start`: each caption is hidden when the next is shown.
inline std::vector<Row> captions(double start, std::initializer_list<std::pair<const char*, double>> run) {
    std::vector<Row> r;
    double t = start;
    for (auto& [name, secs] : run) {
        for (Row& x : caption(name, t, t + secs)) r.push_back(x);
        t += secs;
    }
    return r;
}
inline std::vector<Row> join(std::initializer_list<std::vector<Row>> parts) {
    std::vector<Row> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct StoryStage : ::testing::Test {
    testing_support::TempDir data;
    testing_support::World world{testing_support::WorldOptions{"", game::registerGameTypes, data.path()}};
    engine::Scene* scene = nullptr;
    GameObject* player = nullptr;
    engine::Component* script = nullptr;
    /// The frame in which the routine started (its step 0).
    std::int64_t startFrame = -1;

    void SetUp() override {
        game::resetSharedStatics();
        scene = &world.emptyScene();
        player = &testing_support::addPlayer(*scene, kAway);
        player->addComponent<engine::AudioSource>().playOnAwake = false;
        GameObject& cam = scene->createObject("FirstPersonCharacter");
        cam.transform().setParent(&player->transform(), false);
        cam.transform().setLocalPosition({0, 0.8f, 0});
        addByName(*player, "FirstPersonController");
        // A floor for the controller to stand on, wherever the player is put.
        GameObject& floor = scene->createObject("floor");
        floor.transform().setPosition({0, -0.5f, 0});
        floor.addComponent<engine::BoxCollider>().setSize({200, 1, 200});
        auto* audio = world.engine().service<engine::AudioSystem>();
        for (const char* n : {"bombAC", "shootAC", "boom", "ding"})
            audio->addClip(*testing_support::synthClip(n, 0.2f));
    }
    void TearDown() override {
        if (HasFailure())
            for (auto& [level, text] : world.logs())
                if (level == engine::LogLevel::Error) std::cerr << "  logged error: " << text << "\n";
        game::resetSharedStatics();
    }

    engine::Component& addByName(GameObject& o, const std::string& type) {
        const engine::Registry& reg = *world.engine().registry();
        const engine::TypeInfo* t = reg.find(type);
        EXPECT_NE(t, nullptr) << type << " is not registered";
        auto c = reg.make(type);
        c->setTypeInfo(t);
        return o.attach(std::move(c), t->hooks);
    }

    /// Builds the script: a trigger box at the origin carrying `type` and an audio source, an object per
    /// object field (named after it, on), an animator per animator field, sounds for clip fields, and
    /// the actors. Then runs the first frame (the script's start).
    engine::Component& stage(const std::string& type, const std::vector<Actor>& actors) {
        GameObject& o = scene->createObject(type);
        auto& box = o.addComponent<engine::BoxCollider>();
        box.setSize({2, 2, 2});
        box.setTrigger(true);
        auto& own = o.addComponent<engine::AudioSource>();
        own.playOnAwake = false;
        own.clip = engine::AudioClipRef(std::string("ding"));
        script = &addByName(o, type);
        for (const engine::FieldInfo& f : script->typeInfo()->fields) {
            if (f.kind == "object") {
                GameObject* target = f.name == "Player" ? player : &scene->createObject(f.name);
                EXPECT_TRUE(f.set(*script, engine::Value::object(target), nullptr)) << f.name;
            } else if (f.kind == "audioclip") {
                EXPECT_TRUE(f.set(*script, engine::Value::string(f.name), nullptr)) << f.name;
            } else if (f.kind == "component") {
                GameObject& holder = scene->createObject(f.name);
                componentFor(holder, f.name);
                EXPECT_TRUE(f.set(*script, engine::Value::object(&holder), nullptr)) << f.name;
            }
        }
        for (const Actor& a : actors) actor(a);
        world.frames(1);
        return *script;
    }
    /// The component an editor would give a component field of this name.
    void componentFor(GameObject& holder, const std::string& field) {
        if (field.rfind("animator", 0) == 0) {
            auto c = std::make_shared<engine::AnimatorController>();
            c->name = field;
            for (const char* p : {"notCry", "Idle", "idle", "Head", "back", "scary", "surprise"})
                c->params.push_back({p, engine::ParamType::Bool, 0});
            c->params.push_back({"sleep", engine::ParamType::Bool, 1});
            c->states = {{"Idle", "", 1}};
            holder.setActive(false);  // wakes once its controller is set
            holder.addComponent<engine::Animator>().setController(c);
            holder.setActive(true);
        } else if (field == "muzzleflash") {
            holder.addComponent<engine::render::ParticleSystem>();
        } else if (field == "Titles") {
            holder.addComponent<engine::ui::Text>();
        } else {
            auto& s = holder.addComponent<engine::AudioSource>();
            s.playOnAwake = false;
            s.clip = engine::AudioClipRef(std::string("ding"));
        }
    }
    /// An object tagged `a.tag`, named "actor <tag>", whose legacy animation holds the clips (1 s each).
    GameObject& actor(const Actor& a) {
        GameObject& o = scene->createObject("actor " + a.tag);
        o.setTag(a.tag);
        auto& anim = o.addComponent<engine::Animation>();
        anim.playAutomatically = false;
        for (const std::string& n : a.clips) {
            auto c = std::make_shared<engine::AnimClip>();
            c->name = n;
            c->length = 1;
            anim.addClip(c, n);
        }
        return o;
    }

    /// An object of the scene by name, active or not (nullptr when there is none).
    GameObject* named(const std::string& name) const {
        for (auto& o : scene->objects())
            if (o->name() == name) return o.get();
        return nullptr;
    }
    bool on(const std::string& name) const {
        GameObject* o = named(name);
        EXPECT_NE(o, nullptr) << "no object " << name;
        return o && o->activeSelf();
    }

    void enter() {
        player->transform().setPosition(script->gameObject().transform().position());
        world.frames(1);
    }
    void leave() {
        player->transform().setPosition(kAway);
        world.frames(1);
    }
    /// Taps a virtual button and steps the frame that sees it.
    void tap(const char* button) {
        world.input().tapButton(button);
        world.frames(1);
    }
    std::int64_t frame() { return world.engine().time().frameCount; }
    /// Marks the frame just stepped as the one in which the routine started.
    void started() { startFrame = frame(); }
    /// The frame `at` seconds (plus `frames`) after the routine started.
    std::int64_t frameOf(double at, int frames = 0) const {
        return startFrame + static_cast<std::int64_t>(std::ceil(at * 60.0 - 1e-6)) + frames;
    }
    void runTo(std::int64_t f) {
        while (frame() < f) world.frames(1);
    }

    /// Trace lines of event `ev` in frame `f` that contain `text`.
    int tracedAt(std::int64_t f, const std::string& ev, const std::string& text) const {
        const std::string head = "{\"frame\":" + std::to_string(f) + ",";
        const std::string evs = "\"ev\":\"" + ev + "\"";
        int n = 0;
        for (const std::string& l : world.trace())
            if (l.rfind(head, 0) == 0 && l.find(evs) != std::string::npos &&
                l.find(text) != std::string::npos)
                ++n;
        return n;
    }
    /// Every trace line of event `ev` that contains `text`, at any frame.
    int traced(const std::string& ev, const std::string& text) const {
        int n = 0;
        for (const std::string& l : world.events(ev))
            if (l.find(text) != std::string::npos) ++n;
        return n;
    }
    bool controllerEnabled() const {
        for (auto& c : player->components())
            if (std::string(c->typeName()) == "FirstPersonController") return c->enabled();
        return false;
    }

    /// Checks one row in the current frame.
    void check(const Row& r) {
        const std::int64_t f = frame();
        const std::string where = "at " + std::to_string(r.at) + " s" +
                                  (r.frames ? " " + std::to_string(r.frames) + " frame(s)" : "") +
                                  " (frame " + std::to_string(f - startFrame) + " of the routine): ";
        const std::string scriptName = script->gameObject().name();
        switch (r.what) {
            case What::On:
                EXPECT_TRUE(on(r.name)) << where << r.name << " should be on";
                break;
            case What::Off:
                EXPECT_FALSE(on(r.name)) << where << r.name << " should be off";
                break;
            case What::Clip:
                EXPECT_EQ(tracedAt(f, "clip.play",
                                   "\"object\":\"actor " + r.name + "\",\"clip\":\"" + r.detail + "\""),
                          r.value ? 1 : 0)
                    << where << "actor " << r.name << " should start " << r.detail;
                break;
            case What::Scene:
                EXPECT_EQ(tracedAt(f, "scene.request", "\"name\":\"" + r.name + "\""), r.value ? 1 : 0)
                    << where << "scene " << r.name << " should be requested";
                break;
            case What::Param:
                EXPECT_EQ(tracedAt(f, "animator.set",
                                   "\"object\":\"" + r.name + "\",\"param\":\"" + r.detail +
                                       "\",\"value\":" + (r.value ? "true" : "false")),
                          1)
                    << where << r.name << "." << r.detail << " should be set to " << r.value;
                break;
            case What::Sound:
                EXPECT_EQ(tracedAt(f, "sound.play",
                                   "\"object\":\"" + scriptName + "\",\"clip\":\"" + r.detail +
                                       "\",\"oneShot\":true"),
                          r.value ? 1 : 0)
                    << where << "one-shot " << r.detail << " should start";
                break;
            case What::Played:
                EXPECT_EQ(tracedAt(f, "sound.play", "\"object\":\"" + r.name + "\""), r.value ? 1 : 0)
                    << where << r.name << " should start playing";
                break;
            case What::Destroyed:
                EXPECT_EQ(tracedAt(f, "object.destroyed", "\"name\":\"" + r.name + "\""), r.value ? 1 : 0)
                    << where << r.name << " should be destroyed";
                break;
            case What::Particles:
                EXPECT_EQ(tracedAt(f, "particles.play", "\"object\":\"" + r.name + "\""), r.value ? 1 : 0)
                    << where << r.name << " should start emitting";
                break;
            case What::RunSpeed:
                EXPECT_FLOAT_EQ(game::SharedRunSpeed::m_RunSpeed, float(r.number)) << where << "run speed";
                break;
            case What::Controller:
                EXPECT_EQ(controllerEnabled(), r.value) << where << "first-person controller enabled";
                break;
            case What::Cursor:
                EXPECT_EQ(world.engine().cursorVisible && !world.engine().cursorLocked, r.value)
                    << where << "pointer shown and unlocked";
                break;
        }
    }
    /// Steps through the table in time order, checking each row in its frame.
    void play(std::vector<Row> rows) {
        ASSERT_GE(startFrame, 0) << "the routine has not been started";
        std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
            return frameOf(a.at, a.frames) < frameOf(b.at, b.frames);
        });
        for (const Row& r : rows) {
            const std::int64_t f = frameOf(r.at, r.frames);
            ASSERT_GE(f, frame()) << "row at " << r.at << " lies before the current frame";
            runTo(f);
            check(r);
        }
    }
};

}  // namespace story_test
