#pragma once
// Small worlds built in code for the scene-flow tests: the player's capsule, trigger boxes carrying a
// behaviour made by its registered name (so the registration list is exercised too), fade panels holding
// clips, plain objects, and the moves and presses that drive them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/anim/clip.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "game/common/shared_statics.h"
#include "game/register.h"
#include "support/game_scene.h"
#include "support/world.h"

namespace flow_test {

using engine::GameObject;
using engine::Vec3;

inline const Vec3 kAway{0, 1.1f, -40};
inline const Vec3 kInside{0, 1, 0};

/// A clip of one second that holds its last frame (a fade as the panels play it), with no events.
inline std::shared_ptr<const engine::AnimClip> holdClip(std::string_view name, float length = 1.f) {
    auto c = std::make_shared<engine::AnimClip>();
    c->name = std::string(name);
    c->length = length;
    c->wrap = engine::WrapMode::ClampForever;
    return c;
}

struct FlowScene : testing_support::GameScene {
    GameObject* player = nullptr;

    /// Table tests call SetUp again for each row: the trace and the error count start from there.
    std::size_t traceFrom = 0;
    int errorsFrom = 0;

    void SetUp() override {
        traceFrom = world.trace().size();
        errorsFrom = world.errors();
        GameScene::SetUp();
        player = &testing_support::addPlayer(*scene, kAway);
    }

    engine::Registry& registry() { return world.runtime().registry(); }

    /// A plain object (a prompt, a key, an overlay), on or off.
    GameObject& obj(const std::string& name, bool active = true, const std::string& tag = "") {
        GameObject& o = scene->createObject(name);
        if (!tag.empty()) o.setTag(tag);
        o.setActive(active);
        return o;
    }
    /// A fade panel: an object with the tag and an Animation holding `clips`.
    engine::Animation& panel(const std::string& tag, std::initializer_list<std::string_view> clips) {
        GameObject& o = obj("Panel_" + tag, true, tag);
        auto& a = o.addComponent<engine::Animation>();
        a.playAutomatically = false;
        for (std::string_view c : clips) a.addClip(holdClip(c));
        return a;
    }
    /// The registered behaviour `type` on a new object (a trigger box of 2 units at `pos` when `zone`).
    engine::Component& make(const std::string& type, bool zone = true, Vec3 pos = kInside) {
        GameObject& o = scene->createObject(type);
        o.transform().setPosition(zone ? pos : Vec3{0, -50, 0});
        if (zone) {
            auto& b = o.addComponent<engine::BoxCollider>();
            b.setSize({2, 2, 2});
            b.setTrigger(true);
        }
        const engine::TypeInfo* t = registry().find(type);
        EXPECT_NE(t, nullptr) << type << " is not registered";
        if (!t) return o.addComponent<engine::Animation>();
        auto c = t->make();
        c->setTypeInfo(t);
        return o.attach(std::move(c), t->hooks);
    }
    /// Sets a field by its scene-file name, as a scene file would.
    void set(engine::Component& c, const std::string& field, GameObject& target) {
        set(c, field, engine::Value::object(&target));
    }
    void set(engine::Component& c, const std::string& field, const engine::Value& v) {
        const engine::FieldInfo* f = c.typeInfo()->field(field);
        ASSERT_NE(f, nullptr) << c.typeName() << " has no field " << field;
        std::string err;
        ASSERT_TRUE(f->set(c, v, &err)) << err;
    }
    /// A field's value by its scene-file name.
    engine::Value get(const engine::Component& c, const std::string& field) {
        const engine::FieldInfo* f = c.typeInfo()->field(field);
        EXPECT_NE(f, nullptr) << c.typeName() << " has no field " << field;
        return f ? f->get(c) : engine::Value{};
    }
    bool flag(const engine::Component& c, const std::string& field) { return get(c, field).b; }
    /// Names of the type's fields in declaration order.
    std::vector<std::string> fieldNames(const std::string& type) {
        std::vector<std::string> out;
        if (const engine::TypeInfo* t = registry().find(type))
            for (auto& f : t->fields) out.push_back(f.name);
        return out;
    }
    /// Calls an operation by name on the component's object, as a clip event or a UI button does (an
    /// exception is caught and logged); false when nothing there has it.
    bool call(engine::Component& c, const std::string& op, const engine::Value& arg = {}) {
        return registry().sendMessage(c.gameObject(), op, arg) > 0;
    }

    void enter() { moveTo(kInside); }
    void leave() { moveTo(kAway); }
    void moveTo(Vec3 p) {
        player->transform().setPosition(p);
        world.frames(1);
    }
    /// Errors logged since SetUp.
    int errors() const { return world.errors() - errorsFrom; }
    /// Scenes asked for so far (every load-by-name request, in order).
    std::vector<std::string> requests() {
        std::vector<std::string> out;
        for (std::size_t i = traceFrom; i < world.trace().size(); ++i) {
            const std::string& line = world.trace()[i];
            if (line.find("\"ev\":\"scene.request\"") == std::string::npos) continue;
            const auto at = line.find("\"name\":\"");
            if (at == std::string::npos) continue;
            const auto from = at + 8;
            out.push_back(line.substr(from, line.find('"', from) - from));
        }
        return out;
    }
};

}  // namespace flow_test
