/*
 * Walks, jumps and turns a rigid-body player. update() latches the jump press, fixedUpdate()
 * probes the ground, sets the velocity and consumes the latch, and lateUpdate() turns the body and
 * camera toward bodyTarget_ and camTarget_. The targets are kept apart from the transforms, so
 * smoothing does not eat into the accumulated look. start() must run first, since it fetches the
 * body and seeds both targets.
 */
#include "game/player/rigid_first_person.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/common/named_input.h"
#include "game/player/first_person_controller.h"

namespace game {
namespace {

using engine::Quat;
using engine::Vec3;

// Pitch (degrees) of a rotation about the local X axis only.
float pitchOf(const Quat& q) {
    // For a turn by t about X, x is sin(t/2) and w is cos(t/2). With x = 0.5 and w = 0.866, atan2
    // gives 30 degrees, doubled to 60.
    return glm::degrees(2.f * std::atan2(q.x, q.w));
}
Quat pitchRotation(float deg) {
    return glm::angleAxis(glm::radians(deg), Vec3(1.f, 0.f, 0.f));
}

}  // namespace

void RigidFirstPerson::start() {
    body_ = gameObject().getComponent<engine::Rigidbody>();
    capsule_ = gameObject().getComponent<engine::CapsuleCollider>();
    if (!cam) cam = findMainCamera(gameObject());
    bodyTarget_ = transform().localRotation();
    camTarget_ = cam->transform().localRotation();
}

void RigidFirstPerson::update() {
    // The press is reported for one frame, which may have no physics step, so it is held here
    // until the next fixedUpdate().
    if (input().getButtonDown(inputs::Jump.name)) jump_ = true;
}

void RigidFirstPerson::lateUpdate() {
    // After every update, so the look input set this frame (by touchFPS) is used this frame.
    look(time().deltaTime);
}

void RigidFirstPerson::look(float dt) {
    // Positive x turns right; positive y looks up (a negative pitch about X).
    bodyTarget_ =
        bodyTarget_ * glm::angleAxis(glm::radians(lookInput.x * horizontalSensitivity), Vec3(0, 1, 0));
    camTarget_ = camTarget_ * pitchRotation(-lookInput.y * verticalSensitivity);
    // The clamp rebuilds the target as a pure pitch. With the default limits, a target at 85
    // degrees and lookInput.y of -5 at sensitivity 2 reaches 95 and is cut to 90, so reversing the
    // drag responds at once.
    if (clampPitch) camTarget_ = pitchRotation(std::clamp(pitchOf(camTarget_), minimumPitch, maximumPitch));

    engine::Transform& camT = cam->transform();
    if (smooth) {
        // The share of the remaining angle covered this frame: smoothTime 5 at dt 0.02 gives 0.1.
        // The upper limit of 1 stops a long frame from overshooting the target.
        const float k = std::clamp(smoothTime * dt, 0.f, 1.f);
        transform().setLocalRotation(glm::slerp(transform().localRotation(), bodyTarget_, k));
        camT.setLocalRotation(glm::slerp(camT.localRotation(), camTarget_, k));
    } else {
        transform().setLocalRotation(bodyTarget_);
        camT.setLocalRotation(camTarget_);
    }
}

void RigidFirstPerson::fixedUpdate() {
    engine::Rigidbody& body = *body_;
    auto& world = engine::PhysicsWorld::of(engine());

    // Standing: a slightly smaller sphere swept from the capsule's centre reaches the ground.
    const float radius = capsule_ ? capsule_->radius() : 0.5f;
    // Without a capsule the probe assumes one of radius 0.5 and height 2.
    const float half = capsule_ ? capsule_->height() / 2.f : 1.f;
    const Vec3 centre = transform().position() + (capsule_ ? capsule_->center() : Vec3(0.f));
    Vec3 groundNormal(0, 1, 0);
    grounded_ = false;
    // The sweep length puts the sphere's lowest point groundCheckDistance below the capsule's
    // bottom. For radius 0.5 and half height 1 it is 1 - 0.45 + 0.05 = 0.6, and 0.6 + 0.45 reaches
    // 1.05 below the centre.
    if (auto hit = world.sphereCast(centre, radius * 0.9f, Vec3(0, -1, 0),
                                    half - radius * 0.9f + groundCheckDistance, engine::kAllLayers,
                                    engine::QueryTriggers::Ignore)) {
        grounded_ = true;
        groundNormal = hit->normal;
    }

    const float x = input().getAxis(inputs::Horizontal), y = input().getAxis(inputs::Vertical);
    Vec3 v = body.velocity();
    // In the air the velocity is left as it is, so the axes steer only while standing.
    if (grounded_) {
        Vec3 move = transform().forward() * (y * (y >= 0 ? forwardSpeed : backwardSpeed)) +
                    transform().right() * (x * strafeSpeed);
        // Takes out the part of the move that points into or out of the ground. On a 45 degree
        // slope a level move of 8 becomes 4 across and 4 up or down; only the x and z parts are
        // used, and v.y stays as the physics left it.
        move -= groundNormal * glm::dot(move, groundNormal);
        v.x = move.x;
        v.z = move.z;
        if (jump_) {
            // Clearing the vertical speed makes each jump start from the same state. The velocity
            // must be set before the impulse is added, or it would overwrite the jump.
            v.y = 0;
            body.setVelocity(v);
            body.addForce(Vec3(0, jumpForce, 0), engine::ForceMode::Impulse);
        } else {
            body.setVelocity(v);
        }
    }
    // Cleared even in the air, so a press made while falling does not fire on landing.
    jump_ = false;
    // The player stays upright: only the look turns the body.
    body.setAngularVelocity(Vec3(0.f));
}

void RigidFirstPerson::describe(engine::Describe& d) {
    d.field("cam", &RigidFirstPerson::cam)
        .field("forwardSpeed", &RigidFirstPerson::forwardSpeed)
        .field("backwardSpeed", &RigidFirstPerson::backwardSpeed)
        .field("strafeSpeed", &RigidFirstPerson::strafeSpeed)
        .field("jumpForce", &RigidFirstPerson::jumpForce)
        .field("groundCheckDistance", &RigidFirstPerson::groundCheckDistance)
        .field("horizontalSensitivity", &RigidFirstPerson::horizontalSensitivity)
        .field("verticalSensitivity", &RigidFirstPerson::verticalSensitivity)
        .field("clampPitch", &RigidFirstPerson::clampPitch)
        .field("minimumPitch", &RigidFirstPerson::minimumPitch)
        .field("maximumPitch", &RigidFirstPerson::maximumPitch)
        .field("smooth", &RigidFirstPerson::smooth)
        .field("smoothTime", &RigidFirstPerson::smoothTime)
        .field("lookInput", &RigidFirstPerson::lookInput);
}

}  // namespace game
