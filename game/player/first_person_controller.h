#pragma once
// The player's character-capsule controllers. FirstPersonControllerNonNameSpace and FirstPersonController
// behave the same; they differ only in where the run speed lives: the first uses the shared static
// m_RunSpeed (8 at program start, rewritten by story and monster scripts), the second its own field.
//
// Every physics step the capsule moves from the axes "Horizontal"/"Vertical" (kept on slopes and the
// ground, gravity while airborne) and jumps on "Jump"; every frame the touch pad "Touchpad" turns the
// body (yaw) and the camera (pitch, clamped to ±60°), 12 degrees per unit of pad value per frame.

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/physics/character_controller.h"
#include "game/common/shared_statics.h"
#include "game/player/bob.h"

namespace engine {
class AudioSource;
class Describe;
}  // namespace engine

namespace game {

/// The camera the controllers look through: the active object tagged "MainCamera", else the first child
/// of `player` with a Camera, else its child named "FirstPersonCharacter", else its first child; nullptr
/// when there is none.
engine::GameObject* findMainCamera(engine::GameObject& player);

/// The logic of both controllers; runSpeed() says which run speed applies.
class FirstPersonBase : public engine::Behaviour {
public:
    /// Degrees of turn per unit of touch-pad value, per frame.
    static constexpr float kLookDegreesPerUnit = 12.f;
    static constexpr float kPitchLimit = 60.f;

    // Fields, in declaration order (editor-set ones have no built-in value of their own).
    engine::Ref<engine::GameObject> myTransform;      // own object (turned by the look)
    engine::Ref<engine::GameObject> cameraTransform;  // the camera object (pitched by the look)
    float rotation = 0;                               // accumulated pitch, -60..60
    bool m_IsWalking = false;
    float m_WalkSpeed = 0;
    float m_RunstepLenghten = 0;
    float m_JumpSpeed = 0;
    float m_StickToGroundForce = 0;
    float m_GravityMultiplier = 0;
    bool m_UseFovKick = false;
    FovKick m_FovKick;
    bool m_UseHeadBob = false;
    HeadBob m_HeadBob;
    JumpBob m_JumpBob;
    float m_StepInterval = 0;
    std::vector<engine::AudioClipRef> m_FootstepSounds;
    engine::AudioClipRef m_JumpSound;
    engine::AudioClipRef m_LandSound;
    engine::Ref<engine::GameObject> m_Camera;
    bool m_Jump = false;
    engine::Vec2 m_Input{0.f};
    engine::Vec3 m_MoveDir{0.f};
    engine::Ref<engine::CharacterController> m_CharacterController;
    /// engine::CollisionFlags bits of the last move.
    int m_CollisionFlags = engine::CollisionNone;
    bool m_PreviouslyGrounded = false;
    engine::Vec3 m_OriginalCameraPosition{0.f};
    float m_StepCycle = 0;
    float m_NextStep = 0;
    bool m_Jumping = false;
    engine::Ref<engine::AudioSource> m_AudioSource;

    void awake() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onControllerColliderHit(const engine::ControllerHit& hit) override;

    /// The look step: yaw the body by `horizontal` × 12°, pitch the camera by `vertical` × 12° (clamped).
    void PlayerRotation(float horizontal, float vertical);

    /// The speed used while not walking.
    virtual float runSpeed() const = 0;

protected:
    /// The fields both controllers share, for their describe(): those before m_RunSpeed and after it.
    static void describeShared(engine::Describe& d);
    static void describeTail(engine::Describe& d);

private:
    float stepSpeed(float speed) const;
    void progressStepCycle(float speed, float dt);
    void playFootStepAudio();
    void updateCameraPosition(float speed, float dt);
    void playOn(const engine::AudioClipRef& clip);
};

/// The controller of most scenes: its run speed is the shared static m_RunSpeed.
class FirstPersonControllerNonNameSpace final : public FirstPersonBase, public SharedRunSpeed {
public:
    float runSpeed() const override { return m_RunSpeed; }
    static void describe(engine::Describe& d);
};

/// The controller that the pause canvas and two story sequences switch off and on; its run speed is
/// its own editor field.
class FirstPersonController final : public FirstPersonBase {
public:
    float m_RunSpeed = 0;
    float runSpeed() const override { return m_RunSpeed; }
    static void describe(engine::Describe& d);
};

}  // namespace game
