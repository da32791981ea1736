/*
 * Runs a controller's state machine on one object: scripts set parameters, and advance tests the
 * transitions against them, moves the clocks, and samples the clip of the state to be shown.
 * ensure() must succeed before parameters, states or clips are touched, since it finds the
 * controller and fills the arrays that run parallel to it. States and parameters are handled as
 * indices into the controller, with -1 for none. While a transition runs, current_ is still the
 * old state and next_ the coming one; finishTransition makes the second the first.
 */
#include "engine/anim/animator.h"

#include <algorithm>

#include "engine/anim/module.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "fire_events.h"

namespace engine {

std::optional<int> AnimatorController::stateIndex(std::string_view n) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return std::nullopt;
}

std::optional<int> AnimatorController::paramIndex(std::string_view n) const {
    for (std::size_t i = 0; i < params.size(); ++i)
        if (params[i].name == n) return static_cast<int>(i);
    return std::nullopt;
}

namespace {
const char* typeWord(ParamType t) {
    switch (t) {
        case ParamType::Bool:
            return "bool";
        case ParamType::Trigger:
            return "trigger";
        case ParamType::Float:
            return "float";
        case ParamType::Int:
            return "int";
    }
    return "?";
}
}  // namespace

void Animator::describe(Describe& d) {
    d.field("controller", &Animator::controller)
        .field("speed", &Animator::speed)
        .op("SetTrigger", &Animator::SetTrigger)
        .op("Play", &Animator::Play);
}

void Animator::setController(std::shared_ptr<const AnimatorController> c) {
    ctrl_ = std::move(c);
    // Makes the next ensure() rebuild the parameters and clips, and the -1 makes the next step
    // start at the new entry state. A null controller falls back to the library lookup by the
    // controller field.
    resolved_ = false;
    current_ = -1;
    next_ = -1;
}

bool Animator::ensure() const {
    if (resolved_) return ctrl_ != nullptr;
    // Set before the lookup, so a failure is remembered too: the error is logged once and later
    // calls return false until setController is called.
    resolved_ = true;
    AnimSystem* sys = engine().service<AnimSystem>();
    if (!ctrl_ && sys) ctrl_ = sys->controllers().find(controller);
    if (!ctrl_) {
        log::error("Animator on '" + gameObject().name() + "': no controller '" + controller +
                   "' in the animator library");
        return false;
    }
    params_.clear();
    // Slot i holds the value of parameter i of the controller, starting from its initial value, so
    // an index from paramIndex fits both arrays.
    for (const auto& p : ctrl_->params) params_.push_back({p.type, p.initial});
    clips_.clear();
    for (const auto& s : ctrl_->states) {
        std::shared_ptr<const AnimClip> c = !s.clip.empty() && sys ? sys->clips().find(s.clip) : nullptr;
        if (!s.clip.empty() && !c)
            log::error("Animator on '" + gameObject().name() + "': state '" + s.name + "' plays clip '" +
                       s.clip + "', which is not in the clip library");
        // A null is stored as well for a state without a clip, to keep clips_ in step with the
        // state indices.
        clips_.push_back(std::move(c));
    }
    return true;
}

void Animator::awake() {
    if (!tracked_)
        if (AnimSystem* sys = engine().service<AnimSystem>()) sys->track(this), tracked_ = true;
    // Enters the entry state only when there is no state yet, because play() also calls awake and
    // must not be thrown back to the start.
    if (ensure() && current_ < 0 && !ctrl_->states.empty()) enter(ctrl_->entry, 0);
}

int Animator::param(std::string_view name, ParamType want, const char* what) const {
    if (!ensure()) return -1;
    auto i = ctrl_->paramIndex(name);
    // A parameter of another type is refused like an unknown one. The setters then change nothing
    // and the getters return false or 0; the message doubles as the key that keeps it from being
    // logged again.
    if (!i || params_[*i].type != want) {
        const std::string msg = "Animator on '" + gameObject().name() + "': " + what + " of " +
                                (i ? std::string("a ") + typeWord(params_[*i].type) + " parameter"
                                   : std::string("an unknown parameter")) +
                                " '" + std::string(name) + "' (controller '" + ctrl_->name + "')";
        log::errorOnce(msg, msg);
        return -1;
    }
    return *i;
}

void Animator::emitSet(std::string_view name, const Param& p) {
    Trace& t = engine().trace();
    if (!t.enabled()) return;
    const std::string obj = gameObject().name();
    switch (p.type) {
        case ParamType::Bool:
        case ParamType::Trigger:
            t.emit("animator.set", {{"object", obj}, {"param", name}, {"value", p.value != 0}});
            break;
        case ParamType::Float:
            t.emit("animator.set", {{"object", obj}, {"param", name}, {"value", p.value}});
            break;
        case ParamType::Int:
            t.emit("animator.set", {{"object", obj}, {"param", name}, {"value", int(p.value)}});
            break;
    }
}

void Animator::setBool(std::string_view name, bool v) {
    const int i = param(name, ParamType::Bool, "setBool");
    if (i < 0 || (params_[i].value != 0) == v) return;
    params_[i].value = v ? 1.f : 0.f;
    emitSet(name, params_[i]);
}

bool Animator::getBool(std::string_view name) const {
    const int i = param(name, ParamType::Bool, "getBool");
    return i >= 0 && params_[i].value != 0;
}

void Animator::setTrigger(std::string_view name) {
    const int i = param(name, ParamType::Trigger, "setTrigger");
    // A trigger holds no count: setting it twice before a transition uses it still drives only one
    // transition.
    if (i < 0 || params_[i].value != 0) return;
    params_[i].value = 1;
    emitSet(name, params_[i]);
}

void Animator::resetTrigger(std::string_view name) {
    const int i = param(name, ParamType::Trigger, "resetTrigger");
    if (i < 0 || params_[i].value == 0) return;
    params_[i].value = 0;
    emitSet(name, params_[i]);
}

void Animator::setFloat(std::string_view name, float v) {
    const int i = param(name, ParamType::Float, "setFloat");
    if (i < 0 || params_[i].value == v) return;
    params_[i].value = v;
    emitSet(name, params_[i]);
}

float Animator::getFloat(std::string_view name) const {
    const int i = param(name, ParamType::Float, "getFloat");
    return i >= 0 ? params_[i].value : 0.f;
}

void Animator::setInteger(std::string_view name, int v) {
    const int i = param(name, ParamType::Int, "setInteger");
    if (i < 0 || int(params_[i].value) == v) return;
    params_[i].value = float(v);
    emitSet(name, params_[i]);
}

int Animator::getInteger(std::string_view name) const {
    const int i = param(name, ParamType::Int, "getInteger");
    return i >= 0 ? int(params_[i].value) : 0;
}

const std::string& Animator::currentStateName(int layer) const {
    // Static because the function returns a reference, which needs a string that outlives the
    // call. Any layer other than 0 gets this empty name.
    static const std::string none;
    if (layer != 0 || current_ < 0 || !ctrl_) return none;
    return ctrl_->states[current_].name;
}

float Animator::stateLength(int state) const {
    const auto& c = clips_[state];
    // A state without a clip, or with one of no length, counts as one second long. This avoids a
    // division by zero in normalizedTime and lets exit times work: 0.5 is reached after half a
    // second.
    return c && c->length > 0 ? c->length : 1.f;
}

float Animator::normalizedTime() const {
    if (current_ < 0) return 0;
    // Not wrapped, so it goes on rising while a clip loops: 5 seconds into a 2-second clip gives
    // 2.5.
    return float(time_ / stateLength(current_));
}

void Animator::enter(int state, double time) {
    current_ = state;
    time_ = time;
    // A fresh state does not move its clock on its first step, so its starting pose is shown and
    // events exactly at that time are due. Clearing next_ drops any transition under way.
    fresh_ = true;
    next_ = -1;
    Trace& t = engine().trace();
    if (t.enabled())
        t.emit("animator.state", {{"object", gameObject().name()}, {"state", ctrl_->states[state].name}});
}

void Animator::finishTransition() {
    const int to = next_;
    const double t = nextTime_;
    const bool fresh = nextFresh_;
    // The destination has been running during the transition, so its clock is handed over instead
    // of starting at 0. enter() marks the state fresh, hence its own flag is put back afterwards.
    enter(to, t);
    fresh_ = fresh;
}

void Animator::play(std::string_view state, std::optional<float> normalizedTime) {
    if (!ensure()) return;
    auto i = ctrl_->stateIndex(state);
    if (!i) {
        const std::string msg = "Animator on '" + gameObject().name() + "': no state '" + std::string(state) +
                                "' in controller '" + ctrl_->name + "'";
        log::errorOnce(msg, msg);
        return;
    }
    // Puts the animator in its entry state first if it has none, so that playing the entry state
    // is then recognised as already done and not entered twice.
    awake();
    // Asking for the current state leaves it running, unless a time is given or a transition is
    // leading away from it. A time is a fraction of the state's length: 0.25 of a 2-second clip
    // starts at 0.5 seconds.
    if (*i == current_ && next_ < 0 && !normalizedTime) return;
    enter(*i, normalizedTime ? double(*normalizedTime) * stateLength(*i) : 0.0);
}

// All conditions must hold, so a transition without conditions passes. Triggers are only read
// here; advance clears them once the transition is really taken.
bool Animator::conditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        const float v = params_[c.param].value;
        bool ok = false;
        switch (c.op) {
            case AnimatorCondition::Op::If:
                ok = v != 0;
                break;
            case AnimatorCondition::Op::IfNot:
                ok = v == 0;
                break;
            case AnimatorCondition::Op::Greater:
                ok = v > c.threshold;
                break;
            case AnimatorCondition::Op::Less:
                ok = v < c.threshold;
                break;
            case AnimatorCondition::Op::Equals:
                ok = v == c.threshold;
                break;
            case AnimatorCondition::Op::NotEqual:
                ok = v != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::sampleState(int state, double from, double to, bool fresh) {
    // Held by its own pointer because an event may change the controller and so rebuild clips_. A
    // state without a clip writes nothing, leaving the object in its last pose.
    const std::shared_ptr<const AnimClip> c = clips_[state];
    if (!c) return;
    if (state != shown_) targets_.clear(), shown_ = state;  // the cache is per clip
    // Only Loop repeats. A Once clip holds its last pose here, since a state lasts until a
    // transition or play() leaves it.
    const WrapMode mode = c->wrap == WrapMode::Loop ? WrapMode::Loop : WrapMode::ClampForever;
    sampleClip(*c, gameObject(), wrapTime(*c, mode, to), targets_);
    std::vector<const ClipEvent*> due;
    anim_detail::dueEvents(*c, mode, from, to, fresh, due);
    for (const ClipEvent* e : due) anim_detail::fireEvent(gameObject(), *c, *e);
}

void Animator::advance(float dt) {
    if (!isActiveAndEnabled() || !ensure() || ctrl_->states.empty()) return;
    if (current_ < 0) enter(ctrl_->entry, 0);
    // Transitions are judged on the state as the last step left it; at most one starts per step.
    if (next_ < 0) {
        // The first pass looks at the transitions from any state and the second at those from the
        // current one, so the former win whatever their place in the list.
        for (int pass = 0; pass < 2 && next_ < 0; ++pass) {
            bool taken = false;
            for (const AnimatorTransition& t : ctrl_->transitions) {
                const bool any = t.from == AnimatorTransition::kAnyState;
                if (pass == 0 ? !any : t.from != current_) continue;
                // Without this, a condition that stays true, such as a bool, would enter the same
                // state again on each step and hold it at its start.
                if (any && t.to == current_ && !t.toSelf) continue;
                // The unwrapped time is compared, so on a looping clip an exit time of 0.9 stays
                // reached after the first round.
                if (t.exitTime && normalizedTime() < *t.exitTime) continue;
                if (!conditionsHold(t)) continue;
                // Triggers are used up only by the transition that is taken; a candidate that
                // failed a test above leaves them set for others.
                for (const AnimatorCondition& c : t.conditions)
                    if (params_[c.param].type == ParamType::Trigger && params_[c.param].value != 0) {
                        params_[c.param].value = 0;
                        emitSet(ctrl_->params[c.param].name, params_[c.param]);
                    }
                // With a duration the current state stays in place while the next one runs;
                // without one the switch is made at once, and this same step samples the new
                // state.
                if (t.duration > 0) {
                    next_ = t.to;
                    nextTime_ = 0;
                    nextFresh_ = true;
                    transitionLeft_ = t.duration;
                } else {
                    enter(t.to, 0);
                }
                taken = true;
                break;
            }
            if (taken) break;
        }
    }
    // The animator's speed scales both state clocks and the transition. At speed 2 and dt 0.1 a
    // step is 0.2, so a transition of 0.3 ends on its second step, the one it starts on included.
    const double step = double(dt) * speed;
    const double from = time_;
    const bool fresh = fresh_;
    // Cleared before sampling, because an event fired there may call play(), and the fresh mark
    // that sets has to last until the next step.
    fresh_ = false;
    if (!fresh) time_ += step * ctrl_->states[current_].speed;
    if (next_ < 0) {
        sampleState(current_, from, time_, fresh);
        return;
    }
    // Moving to the next state: both clocks run, the destination is what is shown.
    const double nfrom = nextTime_;
    const bool nfresh = nextFresh_;
    nextFresh_ = false;
    if (!nfresh) nextTime_ += step * ctrl_->states[next_].speed;
    transitionLeft_ -= step;
    // Noted now because finishTransition resets next_ to -1.
    const int shown = next_;
    if (transitionLeft_ <= 0) {
        finishTransition();
        fresh_ = false;
    }
    sampleState(shown, nfrom, shown == current_ ? time_ : nextTime_, nfresh);
}

}  // namespace engine
