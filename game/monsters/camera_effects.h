#pragma once
// The player camera's two image effects, shared by every scare that blurs or darkens the view. They sit
// on the object named "FirstPersonCharacter"; several scripts write them every frame and the last write
// of a frame wins.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/render/components.h"

namespace game {

inline constexpr const char* kPlayerCameraName = "FirstPersonCharacter";

/// The effect of type T on the active object named "FirstPersonCharacter" of `from`'s scene, or an
/// empty reference (using it later throws MissingReference, which stops that handler for the frame).
template <class T>
engine::Ref<T> playerCameraEffect(const engine::Component& from) {
    if (engine::GameObject* cam = from.scene().find(kPlayerCameraName)) return cam->getComponent<T>();
    return {};
}

/// The own component of type T on `from`'s object (an audio source, an agent), or an empty reference.
template <class T>
engine::Ref<T> own(const engine::Component& from) {
    return from.gameObject().getComponent<T>();
}

}  // namespace game
