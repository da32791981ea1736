#pragma once
// Small pieces every scene-flow script uses: finding a fade panel by tag, loading a catalogue scene,
// switching editor-set objects, and removing an object from the scene once.

#include <string_view>

#include "engine/anim/animation.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace game::flow {

/// Finds the active object tagged `tag` into `panel` and takes its legacy animation into `anim`. With no
/// such object `panel` stays empty and taking the animation throws MissingReference, so the script's
/// start stops there (the engine logs it) and every later clip request fails the same way.
void findFadePanel(const engine::Component& self, std::string_view tag,
                   engine::Ref<engine::GameObject>& panel, engine::Ref<engine::Animation>& anim);

/// Asks a legacy animation (a fade panel's) for `clip`; a clip already playing goes on untouched. An empty
/// animation reference throws MissingReference.
void playClip(const engine::Ref<engine::Animation>& anim, std::string_view clip);

/// Requests the named scene for the end of this frame (the rest of the caller still runs).
void load(engine::Component& self, std::string_view scene);

/// Switches an editor-set object on or off; an empty or destroyed reference throws MissingReference.
void setActive(const engine::Ref<engine::GameObject>& o, bool on);

/// Removes `o` from the scene at the end of the frame and remembers it in `removed`; once removed it is
/// skipped, so a later press of the same exit goes on to its clip. An empty reference throws.
void removeOnce(engine::Component& self, const engine::Ref<engine::GameObject>& o, bool& removed);

}  // namespace game::flow
