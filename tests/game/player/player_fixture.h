#pragma once
// Small worlds for the player tests: a floor, the player's capsule with its camera child, audio source and
// one of the controllers, and helpers that hold axes, tap buttons and drag the touch pad.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/common/shared_statics.h"
#include "game/player/first_person_controller.h"
#include "game/register.h"
#include "support/game_scene.h"
#include "support/world.h"

namespace player_test {

using engine::GameObject;
using engine::Vec3;

inline engine::AudioClipRef clip(const std::string& name) {
    return engine::AudioClipRef(testing_support::synthClip(name, 0.05f));
}

struct PlayerScene : testing_support::GameScene {
    GameObject& box(const std::string& name, Vec3 pos, Vec3 size) {
        GameObject& o = scene->createObject(name);
        o.transform().setPosition(pos);
        o.addComponent<engine::BoxCollider>().setSize(size);
        return o;
    }
    GameObject& floor() { return box("Floor", {0, -0.5f, 0}, {200, 1, 200}); }

    /// The player standing at `feet`: capsule 0.4 × 1.8, camera child at (0, 0.8, 0), an audio source and
    /// controller C with plain editor values (run speed from wherever C takes it).
    template <class C = game::FirstPersonControllerNonNameSpace>
    C& player(Vec3 feet = {0, 0, 0}) {
        GameObject& o = scene->createObject("Player");
        o.setTag("Player");
        o.transform().setPosition(feet + Vec3(0, 0.9f + 0.08f, 0));
        auto& cc = o.addComponent<engine::CharacterController>();
        cc.setRadius(0.4f);
        cc.setHeight(1.8f);
        auto& src = o.addComponent<engine::AudioSource>();
        src.playOnAwake = false;
        GameObject& cam = scene->createObject("FirstPersonCharacter");
        cam.transform().setParent(&o.transform(), false);
        cam.transform().setLocalPosition({0, 0.8f, 0});
        C& c = o.addComponent<C>();
        c.m_WalkSpeed = 3;
        c.m_RunstepLenghten = 0.7f;
        c.m_JumpSpeed = 6;
        c.m_StickToGroundForce = 10;
        c.m_GravityMultiplier = 2;
        c.m_StepInterval = 5;
        c.m_FootstepSounds = {clip("step0"), clip("step1"), clip("step2"), clip("step3")};
        c.m_JumpSound = clip("jump");
        c.m_LandSound = clip("land");
        return c;
    }
    static GameObject& cameraOf(engine::Component& c) {
        return c.transform().children().front()->gameObject();
    }
    static engine::CharacterController& capsule(engine::Component& c) {
        return *c.gameObject().getComponent<engine::CharacterController>();
    }

    /// Lets the capsule settle on the floor.
    void settle() { world.seconds(0.5); }
    void axes(float h, float v) {
        world.input().setAxis("Horizontal", h);
        world.input().setAxis("Vertical", v);
    }
    void tap(const char* button) { world.input().tapButton(button); }

    /// Clip names of the "sound.play" trace lines of `object`, in order.
    std::vector<std::string> sounds(const std::string& object = "Player") const {
        std::vector<std::string> out;
        for (const std::string& l : world.events("sound.play")) {
            if (l.find("\"object\":\"" + object + "\"") == std::string::npos) continue;
            const auto at = l.find("\"clip\":\"");
            if (at == std::string::npos) continue;
            const auto from = at + 8;
            out.push_back(l.substr(from, l.find('"', from) - from));
        }
        return out;
    }
};

}  // namespace player_test
