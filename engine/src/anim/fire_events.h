#pragma once
// Shared by Animation and Animator: which events a step of a clip's clock passes, and calling them.
#include <vector>

#include "engine/anim/clip.h"

namespace engine::anim_detail {

/// Events passed when the clock goes from `from` to `to` (unwrapped seconds) under `mode`; `fresh` means
/// the clip has just started, so events at its very start are due too.
void dueEvents(const AnimClip& c, WrapMode mode, double from, double to, bool fresh,
               std::vector<const ClipEvent*>& out);

/// Calls the event's operation on every behaviour of `o` that has it; logs when none has.
void fireEvent(GameObject& o, const AnimClip& c, const ClipEvent& e);

}  // namespace engine::anim_detail
