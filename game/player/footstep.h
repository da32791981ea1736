#pragma once
// A simple footstep loop: while the capsule is on the ground and moving faster than 2 units/s, its own
// audio source is kept playing.

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class CharacterController;
class Describe;
}  // namespace engine

namespace game {

class footstep final : public engine::Behaviour {
public:
    static constexpr float kMinSpeed = 2.f;

    void start() override;
    void update() override;
    static void describe(engine::Describe& d);

private:
    engine::Ref<engine::CharacterController> cc;
};

}  // namespace game
