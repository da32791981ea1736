#pragma once
// State-machine animators. A controller (from the animator library, animators.json beside the scene files)
// has parameters (bool, trigger, float, int), states that play clips, and transitions between them with
// conditions, taken at once or after an exit time, from one state or from any state. The Animator
// component runs one controller on its object, in the frame's animation phase.
//
//   animator->setBool("run", false);
//   animator->setBool("dis", true);
//   if (animator->currentStateName() == "dissapear") ...

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/anim/clip.h"
#include "engine/core/component.h"

namespace engine {

enum class ParamType : std::uint8_t { Bool, Trigger, Float, Int };

struct AnimatorParamDef {
    /// The name the set and get calls use.
    std::string name;
    /// Default Bool.
    ParamType type = ParamType::Bool;
    /// Initial value (bools and triggers: 0 or 1).
    float initial = 0;
};

struct AnimatorCondition {
    enum class Op : std::uint8_t { If, IfNot, Greater, Less, Equals, NotEqual };
    int param = 0;  ///< index into the controller's parameters
    /// If/IfNot: the value is nonzero/zero; the others compare it with `threshold`.
    Op op = Op::If;
    /// For Greater, Less, Equals and NotEqual (ints compare as floats).
    float threshold = 0;
};

struct AnimatorTransition {
    /// `from` for a transition tried from every state.
    static constexpr int kAnyState = -1;
    int from = kAnyState;  ///< state index, or kAnyState
    /// Index of the destination state.
    int to = 0;
    /// All must hold. Triggers used here are consumed when the transition is taken.
    std::vector<AnimatorCondition> conditions;
    /// Normalized time of the source state from which the transition may be taken (none = any time).
    std::optional<float> exitTime;
    /// Seconds the move takes; the source stays the current state until it is over.
    float duration = 0;
    /// Any-state transitions only: may re-enter the state it leads to.
    bool toSelf = false;
};

struct AnimatorStateDef {
    /// The name play() and currentStateName() use.
    std::string name;
    std::string clip;  ///< clip library name ("" = an empty state, 1 second long for exit times)
    /// Multiplies the state's clock (with Animator::speed).
    float speed = 1;
};

struct AnimatorController {
    /// The library name Animator::controller gives.
    std::string name;
    /// Parameters in declaration order; conditions index them.
    std::vector<AnimatorParamDef> params;
    /// States in declaration order; transitions index them.
    std::vector<AnimatorStateDef> states;
    /// Index of the state entered on awake.
    int entry = 0;
    /// In evaluation order: any-state transitions are tried before those of the current state.
    std::vector<AnimatorTransition> transitions;

    /// Index of the state named `name`; nullopt when there is none.
    std::optional<int> stateIndex(std::string_view name) const;
    /// Index of the parameter named `name`; nullopt when there is none.
    std::optional<int> paramIndex(std::string_view name) const;
};

/// Every controller by name. Files: animators.json and animators/*.json in the scenes folder.
class ControllerLibrary {
public:
    /// The controller named `name`; nullptr when unknown.
    std::shared_ptr<const AnimatorController> find(std::string_view name) const;
    /// Adds `c` under its name, replacing one of the same name.
    void add(AnimatorController c);
    /// How many controllers are loaded.
    std::size_t size() const { return controllers_.size(); }
    /// Every controller name, sorted.
    std::vector<std::string> names() const;
    /// Reads one file; broken controllers are reported in `errors` and skipped, and so is a name another
    /// file already defined (the first one is kept).
    bool loadFile(const std::string& path, std::vector<std::string>* errors);
    /// Reads <dir>/animators.json, then <dir>/animators/*.json in name order, through the asset layer.
    void loadFolder(const std::string& dir, std::vector<std::string>* errors);

private:
    std::unordered_map<std::string, std::shared_ptr<const AnimatorController>> controllers_;
    std::unordered_map<std::string, std::string> files_;  // the file each loaded controller came from
};

class Animator : public Component {
public:
    /// Registers the scene fields and the SetTrigger and Play operations.
    static void describe(Describe& d);

    /// Controller name in the animator library (scene field).
    std::string controller;
    /// Multiplies the frame time.
    float speed = 1;

    /// Sets a bool parameter; an unknown name or one of another type is logged once and ignored.
    void setBool(std::string_view name, bool v);
    /// A bool parameter's value; false for an unknown name (logged once).
    bool getBool(std::string_view name) const;
    /// Latches the trigger until a transition that tests it is taken, or resetTrigger.
    void setTrigger(std::string_view name);
    /// Clears a latched trigger.
    void resetTrigger(std::string_view name);
    /// Sets a float parameter.
    void setFloat(std::string_view name, float v);
    /// A float parameter's value; 0 for an unknown name (logged once).
    float getFloat(std::string_view name) const;
    /// Sets an int parameter.
    void setInteger(std::string_view name, int v);
    /// An int parameter's value; 0 for an unknown name (logged once).
    int getInteger(std::string_view name) const;

    /// Jumps to the named state. A state that is already current goes on untouched unless
    /// `normalizedTime` is given, which restarts it there.
    void play(std::string_view state, std::optional<float> normalizedTime = std::nullopt);
    /// The current state's name on `layer` (only layer 0 exists; "" without a controller).
    const std::string& currentStateName(int layer = 0) const;
    /// Whether `state` is the current state's name.
    bool isInState(std::string_view state) const { return currentStateName() == state; }
    /// Seconds in the current state / its length.
    float normalizedTime() const;
    /// Whether a timed transition is under way (the source is still the current state).
    bool inTransition() const { return next_ >= 0; }
    /// Uses a controller built in code.
    void setController(std::shared_ptr<const AnimatorController> c);

    /// Operations for UI buttons and clip events: "SetTrigger" (a parameter), "Play" (a state).
    /// setTrigger under its operation name.
    void SetTrigger(std::string name) { setTrigger(name); }
    /// play(state) under its operation name.
    void Play(std::string state) { play(state); }

    /// Finds the controller (logged when missing) and enters its entry state.
    void awake() override;

    // Engine internals: one evaluation of the transitions, then the clocks advance and clips sample.
    void advance(float dt);

private:
    struct Param {
        ParamType type;
        float value;
    };
    bool ensure() const;
    int param(std::string_view name, ParamType want, const char* what) const;
    void enter(int state, double time);
    void finishTransition();
    bool conditionsHold(const AnimatorTransition& t) const;
    float stateLength(int state) const;
    void sampleState(int state, double from, double to, bool fresh);
    void emitSet(std::string_view name, const Param& p);

    mutable std::shared_ptr<const AnimatorController> ctrl_;
    mutable std::vector<Param> params_;
    mutable std::vector<std::shared_ptr<const AnimClip>> clips_;
    mutable bool resolved_ = false;
    int current_ = -1;
    double time_ = 0;
    bool fresh_ = false;
    int next_ = -1;
    double nextTime_ = 0;
    double transitionLeft_ = 0;
    bool nextFresh_ = false;
    std::vector<ClipTarget> targets_;
    int shown_ = -1;
    bool tracked_ = false;
};

}  // namespace engine
