#pragma once
// Small fighting grounds built in code: a weapon (by its registered name) on an object with its animator,
// audio source, muzzle flash, muzzle point and ammunition texts, aimed down +Z at a target box, and the
// presses and steps that drive it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/render/components.h"
#include "engine/ui/components.h"
#include "game/combat/enemy_health.h"
#include "game/combat/weapons.h"
#include "game/common/shared_statics.h"
#include "game/register.h"
#include "support/game_scene.h"
#include "support/world.h"

namespace combat_test {

using engine::GameObject;
using engine::Vec3;

/// A short synthesised clip with a name the trace shows.
inline engine::AudioClipRef clip(const std::string& name) {
    return engine::AudioClipRef(testing_support::synthClip(name, 0.1f));
}

struct CombatScene : testing_support::GameScene {
    GameObject& obj(const std::string& name, Vec3 pos = {0, 0, 0}, bool active = true) {
        GameObject& o = scene->createObject(name);
        o.transform().setPosition(pos);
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
    static bool setField(engine::Component& c, const std::string& name, const engine::Value& v) {
        const engine::FieldInfo* f = c.typeInfo()->field(name);
        return f && f->set(c, v, nullptr);
    }
    static bool hasField(const engine::Component& c, const std::string& name) {
        return c.typeInfo()->field(name) != nullptr;
    }

    /// A solid box of 2 units at `pos`, tagged `tag`; with `health` it carries that health member, its
    /// own audio source and burst, and a fresh object "<name>.<field>" for every object field it has.
    GameObject& target(const std::string& name, Vec3 pos, const std::string& tag,
                       const std::string& health = "") {
        GameObject& o = obj(name, pos, false);
        o.setTag(tag);
        o.addComponent<engine::BoxCollider>().setSize({2, 2, 2});
        if (!health.empty()) {
            o.addComponent<engine::AudioSource>().playOnAwake = false;
            o.addComponent<engine::render::ParticleSystem>().playOnAwake = false;
            auto& h = static_cast<game::EnemyHealthFamily&>(addByName(o, health));
            setField(h, "muzzleflash", engine::Value::object(&o));
            for (const engine::FieldInfo& f : h.typeInfo()->fields)
                if (f.kind == "object") setField(h, f.name, engine::Value::object(&obj(name + "." + f.name)));
            h.shootAC = clip("die");
            h.dieAC = clip("die");
            h.appAC = clip("appear");
        }
        o.setActive(true);
        return o;
    }
    game::EnemyHealthFamily& health(const std::string& name) {
        return *scene->find(name)->getComponent<game::EnemyHealthFamily>();
    }
    /// The extra object "<enemy>.<field>".
    GameObject& extra(const std::string& enemy, const std::string& field) {
        for (const auto& o : scene->objects())
            if (o->name() == enemy + "." + field) return *o;
        ADD_FAILURE() << "no object " << enemy << "." << field;
        return obj("missing");
    }

    /// The weapon registered as `member`, at the origin aiming down +Z, with everything it uses.
    game::WeaponFamily& weapon(const std::string& member, float range = 50) {
        GameObject& w = obj("Weapon", {0, 0, 0}, false);
        auto c = std::make_shared<engine::AnimatorController>();
        c->name = "weapon";
        c->params = {{"shoot", engine::ParamType::Trigger, 0}, {"reload", engine::ParamType::Trigger, 0}};
        c->states = {{"Idle", "", 1}, {"Shoot", "", 1}, {"Reload", "", 1}};
        // The triggers are consumed at once, so every "shoot" and "reload" shows in the trace.
        c->transitions = {{engine::AnimatorTransition::kAnyState, 1, {{0}}, std::nullopt, 0, true},
                          {engine::AnimatorTransition::kAnyState, 2, {{1}}, std::nullopt, 0, true}};
        w.addComponent<engine::Animator>().setController(c);
        w.addComponent<engine::AudioSource>().playOnAwake = false;
        GameObject& flash = obj("Flash");
        flash.transform().setParent(&w.transform());
        flash.addComponent<engine::render::ParticleSystem>();
        GameObject& muzzle = obj("Muzzle");
        muzzle.transform().setParent(&w.transform());
        currentText = &obj("current").addComponent<engine::ui::Text>();
        carryText = &obj("carry").addComponent<engine::ui::Text>();

        engine::Component& c0 = addByName(w, member);
        auto& wf = static_cast<game::WeaponFamily&>(c0);
        setField(c0, "shootPoint", engine::Value::object(&muzzle));
        setField(c0, "muzzleflash", engine::Value::object(&flash));
        setField(c0, "current", engine::Value::object(&currentText->gameObject()));
        setField(c0, "carry", engine::Value::object(&carryText->gameObject()));
        setField(c0, "weaponRange", engine::Value::number(range));
        wf.shootAC = clip("shot");
        wf.dryFireAC = clip("click");
        wf.reloadAC = clip("reload");
        flashSystem = flash.getComponent<engine::render::ParticleSystem>();
        w.setActive(true);
        return wf;
    }

    /// Presses "E" once and steps the frame that sees it.
    void fire() { tap("E"); }
    void fire(int times) {
        for (int i = 0; i < times; ++i) fire();
    }
    void tap(const char* button) {
        world.input().tapButton(button);
        world.frames(1);
    }

    int traced(const std::string& ev, const std::string& text) const {
        int n = 0;
        for (const std::string& l : world.events(ev))
            if (l.find(text) != std::string::npos) ++n;
        return n;
    }
    int sounds(const std::string& clipName) const {
        return traced("sound.play", "\"clip\":\"" + clipName + "\"");
    }
    int triggers(const std::string& param) const {
        return traced("animator.set", "\"param\":\"" + param + "\",\"value\":true");
    }
    int logCount(const std::string& text) const {
        int n = 0;
        for (const auto& [level, line] : world.logs())
            if (line == text) ++n;
        return n;
    }

    /// The error lines of the log, one per line (for failure messages).
    std::string errorLines() const {
        std::string out;
        for (const auto& [level, line] : world.logs())
            if (level == engine::LogLevel::Error) out += line + "\n";
        return out;
    }

    engine::ui::Text* currentText = nullptr;
    engine::ui::Text* carryText = nullptr;
    engine::render::ParticleSystem* flashSystem = nullptr;
};

/// Each weapon member and the health member its hits damage.
struct Pairing {
    const char* weapon;
    const char* health;
    bool gun;
};
inline const Pairing kPairings[] = {
    {"Gun", "EnemyHealth", true},
    {"GunAfter", "EnemyHealth_After", true},
    {"Fan", "EnemyHealth_Past3", false},
    {"Fan_After2", "EnemyHealth_Past3_After2", false},
    {"Fan_Floor1", "EnemyHealth_Floor1_After", false},
};

}  // namespace combat_test
