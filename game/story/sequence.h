#pragma once
// Base of the story sequences: the actions their steps take (each one skips an unset or destroyed
// reference, so a missing actor or object makes its step do nothing and the sequence goes on), the
// actor lookup by tag, the select menu ("E" in the zone toggles it; "watch" and "exit") and the names of
// the ending screen's clips. The timelines and flag pairs themselves come from game/common/sequencer.h.

#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/common/named_input.h"
#include "game/common/sequencer.h"
#include "game/common/zone.h"

namespace game {

/// The ending screen: the background actor plays kEndingBG, a later step plays kEndingPic and kEndingText
/// on the picture and text actors in the same frame, and a last step shows the continue button.
inline constexpr std::string_view kEndingBG = "oneEndingBG";
inline constexpr std::string_view kEndingPic = "oneEndingPic";
inline constexpr std::string_view kEndingText = "oneEndingText";

/// Common ground of every story sequence script.
class Sequence : public Zone {
public:
    /// Switch an object on / off (skipped when the reference is unset or dead).
    static void on(const engine::Ref<engine::GameObject>& o) { setActiveIfSet(o, true); }
    static void off(const engine::Ref<engine::GameObject>& o) { setActiveIfSet(o, false); }
    static void on(std::initializer_list<engine::Ref<engine::GameObject>> objects);
    static void off(std::initializer_list<engine::Ref<engine::GameObject>> objects);
    /// Plays a legacy clip on an actor (nothing when the actor was not found).
    static void play(const engine::Ref<engine::Animation>& actor, std::string_view clip);
    /// Sets a bool parameter of an animator (nothing when the animator is unset).
    static void setBool(const engine::Ref<engine::Animator>& animator, std::string_view param, bool value);
    /// Plays a clip once on an audio source (nothing when either is unset).
    static void oneShot(const engine::Ref<engine::AudioSource>& source, const engine::AudioClipRef& clip);
    /// Plays an audio source's own clip from its start.
    static void playSource(const engine::Ref<engine::AudioSource>& source);
    /// Enables or disables the `FirstPersonController` behaviour of the player object.
    static void setController(const engine::Ref<engine::GameObject>& player, bool enabled);
    /// Sets the shared run speed of the first-person controller.
    static void setRunSpeed(float speed);
    /// Destroys an object at the end of the frame (nothing when it is already gone).
    void destroyObject(const engine::Ref<engine::GameObject>& o);
    /// Requests the named scene at the end of the frame.
    void loadScene(const std::string& name);

protected:
    explicit Sequence(ZoneKind kind = ZoneKind::Immediate) : Zone(kind) {}

    /// Finds the first active object tagged `tag` and its legacy animation component; both stay empty
    /// when there is none.
    void findActor(std::string_view tag, engine::Ref<engine::GameObject>& object,
                   engine::Ref<engine::Animation>& animation);
    /// The audio source on the script's own object.
    engine::Ref<engine::AudioSource> ownAudioSource() const;
    /// Whether the virtual button went down this frame.
    bool wentDown(const VirtualButton& b) const { return b.pressed().fired(input()); }
};

/// The select menu of a sequence whose panel "E" toggles inside its zone. The four tests run in this
/// order, every frame, before the flag pairs:
///   1. "E" went down and the zone flag is set: flip the toggle; show `select` when it became true,
///      hide it when it became false;
///   2. "exit" went down: hide `select`, then the skip;
///   3. "watch" went down: hide `select` and the extra objects, set the watch flag;
///   4. the watch flag is set and the started flag is not: start the routine.
/// Nothing here stops a running routine: "exit" or the menu opened again during the cutscene leave it be.
template <class T>
struct SelectMenu {
    engine::Ref<engine::GameObject> T::*select;
    bool T::*toggle;
    bool T::*zone;
    bool T::*watch;
    bool T::*started;
    /// The extra objects "watch" hides (may be null).
    void (*watchHides)(T&);
    /// What "exit" does after hiding `select`.
    void (*exit)(T&);
    engine::Routine (T::*routine)();
};

template <class T>
void runSelectMenu(T& self, const SelectMenu<T>& m) {
    const engine::Input& in = self.input();
    // Inside the zone, until the sequence is watched, the action button opens and closes the menu.
    offerAction(self, self.*(m.zone) && !(self.*(m.watch))
                          ? std::optional(ZoneAction{inputs::E.pressed(), "action.listen"})
                          : std::nullopt);
    if (inputs::E.pressed().fired(in) && self.*(m.zone)) {
        self.*(m.toggle) = !(self.*(m.toggle));
        setActiveIfSet(self.*(m.select), self.*(m.toggle));
    }
    if (inputs::exit.pressed().fired(in)) {
        setActiveIfSet(self.*(m.select), false);
        m.exit(self);
    }
    if (inputs::watch.pressed().fired(in)) {
        setActiveIfSet(self.*(m.select), false);
        if (m.watchHides) m.watchHides(self);
        self.*(m.watch) = true;
    }
    if (self.*(m.watch) && !(self.*(m.started))) self.startRoutine((self.*(m.routine))());
}

}  // namespace game
