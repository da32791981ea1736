/*
 * Moves a first-person player: input becomes velocity, velocity becomes a move of the character
 * controller, and the result drives footsteps, camera bob and pushes on other bodies. update runs
 * per frame and handles what must not be missed or lag, namely the jump press, landing and looking
 * around. fixedUpdate runs per physics step and does the moving, then the step cycle and the
 * camera. The two share m_Jump, m_Jumping and m_MoveDir: update records the jump request,
 * fixedUpdate spends it, and update ends the jump on landing. start has to run before either,
 * since it fetches the components they dereference.
 */
#include "game/player/first_person_controller.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/components.h"
#include "game/common/named_input.h"

namespace game {
namespace {

using engine::Vec2;
using engine::Vec3;

// The normal need not have unit length, because the projection divides by its squared length. A
// zero normal returns v unchanged, which is what fixedUpdate relies on when no ground is found.
Vec3 projectOnPlane(const Vec3& v, const Vec3& normal) {
    const float n2 = glm::dot(normal, normal);
    if (n2 < 1e-12f) return v;
    return v - normal * (glm::dot(v, normal) / n2);
}

// Unit vector along v, or zero for a (near) zero vector.
Vec3 normalizedOrZero(const Vec3& v) {
    const float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec3(0.f);
}

// Footstep picks: the same seed in every controller, so headless runs repeat exactly.
std::minstd_rand& footstepRandom() {
    // One generator is shared by all controllers, so a pick made by one shifts the sequence for
    // the others.
    static std::minstd_rand rng(0x5eed);
    return rng;
}

}  // namespace

// Tries the tag across the whole scene, then the player's direct children: one with a camera
// component, one with the expected name, and finally the first child. The result is null only for
// a player with no children and no tagged object, and start dereferences it unchecked.
engine::GameObject* findMainCamera(engine::GameObject& player) {
    if (engine::GameObject* tagged = player.scene().findWithTag("MainCamera")) return tagged;
    const auto& children = player.transform().children();
    for (engine::Transform* c : children)
        if (c->gameObject().getComponent<engine::render::Camera>()) return &c->gameObject();
    for (engine::Transform* c : children)
        if (c->gameObject().name() == "FirstPersonCharacter") return &c->gameObject();
    return children.empty() ? nullptr : &children.front()->gameObject();
}

void FirstPersonBase::awake() {
    myTransform = &gameObject();
    cameraTransform = findMainCamera(gameObject());
}

void FirstPersonBase::start() {
    m_CharacterController = gameObject().getComponent<engine::CharacterController>();
    m_Camera = findMainCamera(gameObject());
    m_OriginalCameraPosition = m_Camera->transform().localPosition();
    const auto* lens = m_Camera->getComponent<engine::render::Camera>();
    // A camera object without a camera component falls back to the kick's own default rest value.
    m_FovKick.setUp(lens ? lens->fieldOfView : m_FovKick.restFieldOfView());
    m_HeadBob.setUp(m_Camera->transform(), m_StepInterval);
    m_Jumping = false;
    m_StepCycle = 0;
    // With both counters at zero, the first bit of walking already exceeds the threshold and plays
    // a footstep at once.
    m_NextStep = 0;
    m_AudioSource = gameObject().getComponent<engine::AudioSource>();
}

void FirstPersonBase::update() {
    // A jump request stays set until a physics step uses it (also across airborne frames).
    if (!m_Jump) m_Jump = input().getButtonDown(inputs::Jump.name);

    const bool grounded = m_CharacterController->isGrounded();
    if (!m_PreviouslyGrounded && grounded) {
        startRoutine(m_JumpBob.bobCycle(time()));
        m_AudioSource->clip = m_LandSound;
        m_AudioSource->play();
        // Leaves half a unit of step cycle before the next footstep, so it does not sound on top
        // of the landing clip.
        m_NextStep = m_StepCycle + .5f;
        m_MoveDir.y = 0;
        m_Jumping = false;
    }
    // Walked off an edge: no vertical speed carried into the fall.
    if (!grounded && !m_Jumping && m_PreviouslyGrounded) m_MoveDir.y = 0;
    m_PreviouslyGrounded = grounded;

    const Vec2 look = input().getTouchpad(inputs::Touchpad);
    PlayerRotation(look.x, look.y);
}

// Turning sideways rotates the whole body, so the movement direction follows, while looking up and
// down tilts only the camera. The clamped sum is what gets stored, so input beyond the limit is
// not saved up and reversing takes effect immediately.
void FirstPersonBase::PlayerRotation(float horizontal, float vertical) {
    myTransform->transform().rotate(Vec3(0.f, horizontal * kLookDegreesPerUnit, 0.f));
    rotation = std::clamp(rotation + vertical * kLookDegreesPerUnit, -kPitchLimit, kPitchLimit);
    engine::Transform& cam = cameraTransform->transform();
    cam.setLocalEulerAngles(Vec3(-rotation, cam.localEulerAngles().y, 0.f));
}

// Scales the speed term of the step cycle while running: with a factor of 0.7, a run speed of 10
// counts as 7, and footsteps come less often than the raw speed would give.
float FirstPersonBase::stepSpeed(float speed) const {
    return speed * (m_IsWalking ? 1.f : m_RunstepLenghten);
}

void FirstPersonBase::fixedUpdate() {
    const float dt = time().fixedDeltaTime;
    engine::CharacterController& cc = *m_CharacterController;

    m_Input = Vec2(input().getAxis(inputs::Horizontal), input().getAxis(inputs::Vertical));
    const float speed = m_IsWalking ? m_WalkSpeed : runSpeed();
    if (glm::dot(m_Input, m_Input) > 1.f) m_Input = glm::normalize(m_Input);

    const engine::Transform& me = transform();
    Vec3 desiredMove = me.forward() * m_Input.y + me.right() * m_Input.x;

    // Keep the move along the ground under the capsule.
    Vec3 groundNormal(0.f);
    // Triggers are ignored so that an invisible volume underfoot is not taken for ground.
    if (auto hit = engine::PhysicsWorld::of(engine()).sphereCast(
            me.position(), cc.radius(), Vec3(0.f, -1.f, 0.f), cc.height() / 2.f, engine::kAllLayers,
            engine::QueryTriggers::Ignore))
        groundNormal = hit->normal;
    // Normalizing discards the input's strength, so a half-pressed axis still moves at full speed.
    // On a slope with normal (-0.6, 0.8, 0), a move along x becomes (0.8, 0.6, 0); at speed 5 the
    // horizontal part is 4, and the vertical part is dropped because m_MoveDir.y is set separately
    // below.
    desiredMove = normalizedOrZero(projectOnPlane(desiredMove, groundNormal));

    m_MoveDir.x = desiredMove.x * speed;
    m_MoveDir.z = desiredMove.z * speed;

    if (cc.isGrounded()) {
        // A constant downward speed keeps the capsule pressed to the ground; a jump in the same
        // step replaces it.
        m_MoveDir.y = -m_StickToGroundForce;
        if (m_Jump) {
            m_MoveDir.y = m_JumpSpeed;
            m_Jump = false;
            m_Jumping = true;
            m_AudioSource->clip = m_JumpSound;
            m_AudioSource->play();
        }
    } else {
        // Falling speed builds up over steps: gravity of -9.81 with a multiplier of 2 and dt 0.02
        // adds about -0.39 each time.
        m_MoveDir += engine::PhysicsWorld::of(engine()).gravity() * m_GravityMultiplier * dt;
    }
    m_CollisionFlags = cc.move(m_MoveDir * dt);

    // Both calls read the controller's velocity and ground state, so they come after the move.
    progressStepCycle(speed, dt);
    updateCameraPosition(speed, dt);
}

void FirstPersonBase::progressStepCycle(float speed, float dt) {
    const Vec3 v = m_CharacterController->velocity();
    // Needs both real movement and input, so being carried along or pushing against a wall without
    // moving adds nothing. Walking at 5 with dt 0.02 adds (5 + 5) * 0.02 = 0.2 per step, so an
    // interval of 5 means a footstep about every half second.
    if (glm::dot(v, v) > 0.f && (m_Input.x != 0.f || m_Input.y != 0.f))
        m_StepCycle += (glm::length(v) + stepSpeed(speed)) * dt;
    if (!(m_StepCycle > m_NextStep)) return;
    // Moved on before the ground check in playFootStepAudio, so a footstep that falls due in the
    // air is skipped, not postponed.
    m_NextStep = m_StepCycle + m_StepInterval;
    playFootStepAudio();
}

void FirstPersonBase::playFootStepAudio() {
    if (!m_CharacterController->isGrounded()) return;
    const std::size_t n = m_FootstepSounds.size();
    if (n == 0) return;
    // Pick from 1..n-1 so the clip played last (kept at 0) is not repeated; a single clip just plays.
    std::size_t pick = 0;
    // The n > 1 test also protects n - 2, which would wrap around to a huge unsigned value for a
    // single clip.
    if (n > 1) pick = 1 + std::uniform_int_distribution<std::size_t>(0, n - 2)(footstepRandom());
    const engine::AudioClipRef clip = m_FootstepSounds[pick];
    m_AudioSource->clip = clip;
    m_AudioSource->playOneShot(clip);
    // Swaps the picked clip with the one at 0: from [a, b, c], picking index 2 plays c and leaves
    // [c, b, a]. The copy in clip is needed because its slot is overwritten first.
    m_FootstepSounds[pick] = m_FootstepSounds[0];
    m_FootstepSounds[0] = clip;
}

void FirstPersonBase::updateCameraPosition(float speed, float dt) {
    if (!m_UseHeadBob) return;
    engine::Transform& cam = m_Camera->transform();
    const Vec3 v = m_CharacterController->velocity();
    Vec3 pos;
    if (glm::length(v) > 0.f && m_CharacterController->isGrounded()) {
        pos = m_HeadBob.positionFor(glm::length(v) + stepSpeed(speed), dt);
    } else {
        pos = cam.localPosition();
        // Height is rebuilt from the original position each step. Otherwise the dip subtracted
        // below would pile up on the height left by the previous step.
        pos.y = m_OriginalCameraPosition.y;
    }
    pos.y -= m_JumpBob.offset();
    cam.setLocalPosition(pos);
}

void FirstPersonBase::onControllerColliderHit(const engine::ControllerHit& hit) {
    // Standing on a body (the last move touched only below) never pushes it.
    if (m_CollisionFlags == engine::CollisionBelow) return;
    engine::Rigidbody* body = hit.collider ? hit.collider->attachedRigidbody() : nullptr;
    if (!body || body->isKinematic()) return;
    // The capsule's velocity of this move as asked for: the displacement it achieved is next to zero
    // against the body it walks into, which would never push it.
    const float dt = time().fixedDeltaTime;
    // Length of the requested move over the step time gives its speed: 0.1 in 0.02 seconds is 5,
    // which makes an impulse of 0.5 after the factor below.
    const Vec3 velocity = dt > 0 ? hit.moveDirection * (hit.moveLength / dt) : Vec3(0.f);
    body->addForceAtPosition(velocity * 0.1f, hit.point, engine::ForceMode::Impulse);
}

void FirstPersonBase::describeShared(engine::Describe& d) {
    d.field("myTransform", &FirstPersonBase::myTransform)
        .field("cameraTransform", &FirstPersonBase::cameraTransform)
        .field("rotation", &FirstPersonBase::rotation)
        .field("m_IsWalking", &FirstPersonBase::m_IsWalking)
        .field("m_WalkSpeed", &FirstPersonBase::m_WalkSpeed);
}

void FirstPersonControllerNonNameSpace::describe(engine::Describe& d) {
    describeShared(d);
    describeTail(d);
}

void FirstPersonController::describe(engine::Describe& d) {
    describeShared(d);
    // The shared fields are split in two so that the run speed is declared between the walk speed
    // and the rest.
    d.field("m_RunSpeed", &FirstPersonController::m_RunSpeed);
    describeTail(d);
}

void FirstPersonBase::describeTail(engine::Describe& d) {
    // Includes running state as well as settings. start overwrites the camera, the components, the
    // step counters and m_Jumping, but leaves m_Jump, m_MoveDir and m_PreviouslyGrounded as they
    // were given.
    d.field("m_RunstepLenghten", &FirstPersonBase::m_RunstepLenghten)
        .field("m_JumpSpeed", &FirstPersonBase::m_JumpSpeed)
        .field("m_StickToGroundForce", &FirstPersonBase::m_StickToGroundForce)
        .field("m_GravityMultiplier", &FirstPersonBase::m_GravityMultiplier)
        .field("m_UseFovKick", &FirstPersonBase::m_UseFovKick)
        .field("m_FovKick", &FirstPersonBase::m_FovKick)
        .field("m_UseHeadBob", &FirstPersonBase::m_UseHeadBob)
        .field("m_HeadBob", &FirstPersonBase::m_HeadBob)
        .field("m_JumpBob", &FirstPersonBase::m_JumpBob)
        .field("m_StepInterval", &FirstPersonBase::m_StepInterval)
        .field("m_FootstepSounds", &FirstPersonBase::m_FootstepSounds)
        .field("m_JumpSound", &FirstPersonBase::m_JumpSound)
        .field("m_LandSound", &FirstPersonBase::m_LandSound)
        .field("m_Camera", &FirstPersonBase::m_Camera)
        .field("m_Jump", &FirstPersonBase::m_Jump)
        .field("m_Input", &FirstPersonBase::m_Input)
        .field("m_MoveDir", &FirstPersonBase::m_MoveDir)
        .field("m_CharacterController", &FirstPersonBase::m_CharacterController)
        .field("m_CollisionFlags", &FirstPersonBase::m_CollisionFlags)
        .field("m_PreviouslyGrounded", &FirstPersonBase::m_PreviouslyGrounded)
        .field("m_OriginalCameraPosition", &FirstPersonBase::m_OriginalCameraPosition)
        .field("m_StepCycle", &FirstPersonBase::m_StepCycle)
        .field("m_NextStep", &FirstPersonBase::m_NextStep)
        .field("m_Jumping", &FirstPersonBase::m_Jumping)
        .field("m_AudioSource", &FirstPersonBase::m_AudioSource);
}

}  // namespace game
