#pragma once
// The cutscene sequencer: a timed routine walks a table of steps (waits, caption switches, raised
// flags) and the per-frame handler performs each flagged step once through its flag pair. Because the
// engine resumes routines after the frame's updates, a flagged step takes effect on the frame after the
// routine raised it, while the routine's own caption switches take effect at once.
//
//   // the steps, read against the script's timeline: number, At (s), what the routine does, wait (s)
//   static const Timeline<Intro> t = Timeline<Intro>()
//       .step(0, 0.0, {setStarted(&Intro::z)}, 1.0)
//       .step(1, 1.0, {raise(&Intro::a), show(&Intro::c1)}, 5.0)
//       .run(2, 3, 6.0, 11.0, {&Intro::c2, &Intro::c3}, 5.0)   // next caption in turn, 5 s each
//       .last(4, 16.0, {hide(&Intro::c3)});
//   engine::Routine Intro::anime() { return playTimeline(*this, t); }
//
//   // the flagged steps, in the order they are tested every frame
//   static const FlagPair<Intro> pairs[] = {{&Intro::a, &Intro::b, [](Intro& s) { s.p1->setActive(true); }}};
//   void Intro::update() { runPairs(*this, pairs); }
//
// The At column is never used for scheduling: each step waits its own seconds after the previous one, so
// At is the running sum of the waits. Timeline::check() compares the two, so a mistyped wait shows up.

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"

namespace engine {
class Component;
}

namespace game {

/// Traces "story.start" / "story.end" with the name of the sequence's object.
void traceStory(const engine::Component& script, const char* ev);

/// One flagged step: when `reached` and `pending` are both set, `step` runs and `pending` is cleared.
template <class T>
struct FlagPair {
    bool T::*reached;
    bool T::*pending;
    void (*step)(T&);
};

/// Tests the pairs in their order; each pair whose two flags are set runs its step once. A step that
/// throws (a missing reference) leaves its pending flag set, so it is tried again next frame.
template <class T>
void runPairs(T& self, std::span<const FlagPair<T>> pairs) {
    for (const FlagPair<T>& p : pairs)
        if (self.*(p.reached) && self.*(p.pending)) {
            p.step(self);
            self.*(p.pending) = false;
        }
}
template <class T, std::size_t N>
void runPairs(T& self, const FlagPair<T> (&pairs)[N]) {
    runPairs(self, std::span<const FlagPair<T>>(pairs, N));
}

/// Switches an object on or off when the reference is set; an unset or destroyed one is skipped.
inline void setActiveIfSet(const engine::Ref<engine::GameObject>& o, bool on) {
    if (engine::GameObject* g = o.get()) g->setActive(on);
}

/// One thing a timeline step does at once, inside the routine.
template <class T>
struct Act {
    enum class Kind : std::uint8_t {
        Started,  ///< set the started flag
        Raise,    ///< set a "reached" flag
        Show,     ///< switch an object on (it becomes the caption shown)
        Hide,     ///< switch an object off
        Next,     ///< hide the caption shown, show this one
        Destroy,  ///< destroy an object at the end of the frame (an overlay that is done)
    };
    Kind kind;
    bool T::*flag = nullptr;
    engine::Ref<engine::GameObject> T::*object = nullptr;
};

template <class T>
Act<T> setStarted(bool T::*flag) {
    return {Act<T>::Kind::Started, flag, nullptr};
}
template <class T>
Act<T> raise(bool T::*flag) {
    return {Act<T>::Kind::Raise, flag, nullptr};
}
template <class T>
Act<T> show(engine::Ref<engine::GameObject> T::*o) {
    return {Act<T>::Kind::Show, nullptr, o};
}
template <class T>
Act<T> hide(engine::Ref<engine::GameObject> T::*o) {
    return {Act<T>::Kind::Hide, nullptr, o};
}
template <class T>
Act<T> next(engine::Ref<engine::GameObject> T::*o) {
    return {Act<T>::Kind::Next, nullptr, o};
}
template <class T>
Act<T> destroy(engine::Ref<engine::GameObject> T::*o) {
    return {Act<T>::Kind::Destroy, nullptr, o};
}

/// One step of a timeline: what the routine does, then how long it waits before the next step.
template <class T>
struct Step {
    static constexpr double kNoTime = std::numeric_limits<double>::quiet_NaN();
    /// The step's number in the table.
    int number = 0;
    /// When the step falls due, in seconds from the start, as the table gives it (kNoTime inside a run).
    double at = kNoTime;
    std::vector<Act<T>> acts;
    /// Seconds to wait after this step (unused for the last step: the routine ends there).
    double wait = 0;
};

/// What Timeline::check() found: the step count, the time of the last step, and every row whose At does
/// not match the sum of the waits before it (or whose number is out of order).
struct TimelineReport {
    int steps = 0;
    double length = 0;
    std::vector<std::string> problems;
};

/// A caption of a run and how long it stays up.
template <class T>
struct Shown {
    engine::Ref<engine::GameObject> T::*caption;
    double seconds;
};

/// The steps of one routine, in order, built row by row like the table they come from.
template <class T>
class Timeline {
public:
    using Object = engine::Ref<engine::GameObject> T::*;

    /// One row: step `number` at `at` seconds does `acts`, then waits `wait` seconds.
    Timeline&& step(int number, double at, std::initializer_list<Act<T>> acts, double wait) && {
        steps_.push_back(Step<T>{number, at, acts, wait});
        return std::move(*this);
    }
    /// The last row: the routine ends after it.
    Timeline&& last(int number, double at, std::initializer_list<Act<T>> acts) && {
        steps_.push_back(Step<T>{number, at, acts, 0.0});
        return std::move(*this);
    }
    /// Steps `first`..`lastStep`: "next caption in turn", each shown for `wait` seconds.
    Timeline&& run(int first, int lastStep, double atFirst, double atLast,
                   std::initializer_list<Object> captions, double wait) && {
        std::vector<Shown<T>> each;
        for (Object c : captions) each.push_back({c, wait});
        return std::move(*this).runOf(first, lastStep, atFirst, atLast, each);
    }
    /// Steps `first`..`lastStep`: "next caption in turn", each shown for its own seconds.
    Timeline&& run(int first, int lastStep, double atFirst, double atLast,
                   std::initializer_list<Shown<T>> captions) && {
        return std::move(*this).runOf(first, lastStep, atFirst, atLast, std::vector<Shown<T>>(captions));
    }
    /// Steps `first`..`lastStep`: "captions with blanks", each shown for its seconds, hidden, then
    /// `blank` seconds with nothing shown (two steps per caption).
    Timeline&& blanks(int first, int lastStep, double atFirst, double atLast,
                      std::initializer_list<Shown<T>> captions, double blank) && {
        int n = first;
        for (const Shown<T>& c : captions) {
            steps_.push_back(
                Step<T>{n, n == first ? atFirst : Step<T>::kNoTime, {show(c.caption)}, c.seconds});
            ++n;
            steps_.push_back(Step<T>{n, n == lastStep ? atLast : Step<T>::kNoTime, {hide(c.caption)}, blank});
            ++n;
        }
        return std::move(*this);
    }

    const std::vector<Step<T>>& steps() const { return steps_; }

    /// Adds up the waits step by step and compares every given At and step number with it.
    TimelineReport check() const {
        TimelineReport r;
        r.steps = static_cast<int>(steps_.size());
        double sum = 0;
        for (std::size_t i = 0; i < steps_.size(); ++i) {
            const Step<T>& s = steps_[i];
            if (s.number != static_cast<int>(i))
                r.problems.push_back("step " + std::to_string(i) + " is numbered " +
                                     std::to_string(s.number));
            if (!std::isnan(s.at) && std::abs(s.at - sum) > 1e-6)
                r.problems.push_back("step " + std::to_string(s.number) + " is given at " +
                                     std::to_string(s.at) + " s but falls due at " + std::to_string(sum) +
                                     " s");
            r.length = sum;
            if (i + 1 < steps_.size()) sum += s.wait;
        }
        return r;
    }

private:
    Timeline&& runOf(int first, int lastStep, double atFirst, double atLast,
                     const std::vector<Shown<T>>& each) && {
        int n = first;
        for (const Shown<T>& c : each) {
            const double at = n == first ? atFirst : n == lastStep ? atLast : Step<T>::kNoTime;
            steps_.push_back(Step<T>{n, at, {next(c.caption)}, c.seconds});
            ++n;
        }
        return std::move(*this);  // a run of the wrong length shows up as a misnumbered next row
    }
    std::vector<Step<T>> steps_;
};

/// Does one act of a step at once; `shown` is the caption the timeline shows now (a "next" hides it).
template <class T>
void applyAct(T& self, const Act<T>& a, engine::Ref<engine::GameObject> T::*& shown) {
    switch (a.kind) {
        case Act<T>::Kind::Started:
            if constexpr (std::is_base_of_v<engine::Component, T>)
                if (!(self.*(a.flag))) traceStory(self, "story.start");
            self.*(a.flag) = true;
            break;
        case Act<T>::Kind::Raise:
            self.*(a.flag) = true;
            break;
        case Act<T>::Kind::Show:
            setActiveIfSet(self.*(a.object), true);
            shown = a.object;
            break;
        case Act<T>::Kind::Hide:
            setActiveIfSet(self.*(a.object), false);
            if (shown == a.object) shown = nullptr;
            break;
        case Act<T>::Kind::Next:
            if (shown) setActiveIfSet(self.*shown, false);
            setActiveIfSet(self.*(a.object), true);
            shown = a.object;
            break;
        case Act<T>::Kind::Destroy:
            if (engine::GameObject* g = (self.*(a.object)).get()) g->scene().destroy(*g);
            if (shown == a.object) shown = nullptr;
            break;
    }
}

/// The routine that walks `t`: each step's acts at once, then its wait in scaled seconds. The first step
/// runs inside the call that starts the routine; the routine ends after the last step. Setting the
/// started flag and the end are traced ("story.start", "story.end") when T is a component. `from` starts
/// the walk at that step (a skipped sequence goes on from there), with `shown` the caption up then.
template <class T>
engine::Routine playTimeline(T& self, const Timeline<T>& t, std::size_t from = 0,
                             engine::Ref<engine::GameObject> T::*shown = nullptr) {
    const std::vector<Step<T>>& steps = t.steps();
    for (std::size_t i = from; i < steps.size(); ++i) {
        for (const Act<T>& a : steps[i].acts) applyAct(self, a, shown);
        if (i + 1 < steps.size()) co_await engine::seconds(steps[i].wait);
    }
    if constexpr (std::is_base_of_v<engine::Component, T>) traceStory(self, "story.end");
}

/// Does the acts of every step before `upTo` at once, in order, without waiting: a skip brings the
/// timeline to that step's state whatever step it had reached (the acts end in the same state however
/// often they are done). Returns the caption shown then, for playTimeline to go on from `upTo`.
template <class T>
engine::Ref<engine::GameObject> T::*catchUp(T& self, const Timeline<T>& t, std::size_t upTo) {
    engine::Ref<engine::GameObject> T::*shown = nullptr;
    const std::vector<Step<T>>& steps = t.steps();
    for (std::size_t i = 0; i < upTo && i < steps.size(); ++i)
        for (const Act<T>& a : steps[i].acts) applyAct(self, a, shown);
    return shown;
}

}  // namespace game
