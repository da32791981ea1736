#include "script_holds.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/input/input_script.h"
#include "engine/input/path_query.h"
#include "engine/input/touch_screen.h"

namespace engine::detail {
namespace {

constexpr float kDefaultRadius = 0.6f;
/// A walk that gets no nearer for this many seconds of game time is stuck.
constexpr double kStuckSeconds = 3.0;
/// Units nearer (along the path) that count as progress.
constexpr float kProgress = 0.1f;
/// A path corner this close is passed: head for the next one.
constexpr float kCornerReached = 0.15f;
/// Most degrees the look turns in one frame (a quick flick of the thumb).
constexpr float kMaxTurnPerFrame = 8.f;
/// A look ends once within this many degrees, or after this many seconds without getting nearer.
constexpr float kLookTolerance = 1.f;
constexpr double kLookSeconds = 3.0;
constexpr double kDefaultWaitSeconds = 60.0;
/// The least push of the on-screen stick a walk by touch makes: just outside the stick's dead zone.
constexpr float kTouchMinPace = 0.15f;

bool number(const std::string& s, double& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    if (b != e && *b == '+') ++b;
    auto r = std::from_chars(b, e, out);  // locale-independent
    return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}

float wrap180(float deg) {
    deg = std::fmod(deg + 180.f, 360.f);
    if (deg < 0) deg += 360.f;
    return deg - 180.f;
}
float yawOf(const Vec3& f) {
    return glm::degrees(std::atan2(f.x, f.z));
}
float pitchOf(const Vec3& f) {
    const float l = glm::length(f);
    return l > 1e-6f ? glm::degrees(std::asin(std::clamp(f.y / l, -1.f, 1.f))) : 0.f;
}
float flatDistance(const Vec3& a, const Vec3& b) {
    return glm::length(Vec2(a.x - b.x, a.z - b.z));
}
Vec3 flatDirection(const Vec3& v) {
    const Vec3 f(v.x, 0.f, v.z);
    const float l = glm::length(f);
    return l > 1e-6f ? f / l : Vec3(0.f);
}
double rounded(float v) {
    return std::round(double(v) * 1000.0) / 1000.0 + 0.0;  // + 0.0: no "-0" in a trace
}

/// Where a walk or look heads: a fixed point, or an object (scene-file id, else name) followed as it moves.
struct Target {
    std::string id;
    Vec3 point{0.f};
    std::string label() const {
        if (!id.empty()) return id;
        auto n = [](float v) {
            std::string s = std::to_string(rounded(v));
            s.erase(s.find_last_not_of('0') + 1);
            if (s.back() == '.') s.pop_back();
            return s;
        };
        return n(point.x) + " " + n(point.y) + " " + n(point.z);
    }
    std::optional<Vec3> resolve(Engine& e) const {
        if (id.empty()) return point;
        Scene* s = e.activeScene();
        GameObject* o = s ? s->findByFileId(id) : nullptr;
        if (!o && s) o = s->find(id);
        if (!o) return std::nullopt;
        return o->transform().position();
    }
};

/// TARGET is "X Y Z" or an id; what follows it goes to `rest`.
bool parseTarget(const std::vector<std::string>& a, Target& t, std::vector<std::string>& rest) {
    double x, y, z;
    if (a.size() >= 3 && number(a[0], x) && number(a[1], y) && number(a[2], z)) {
        t.point = Vec3(float(x), float(y), float(z));
        rest.assign(a.begin() + 3, a.end());
        return true;
    }
    if (a.empty() || number(a[0], x)) return false;  // a number starts a position or nothing
    t.id = a[0];
    rest.assign(a.begin() + 1, a.end());
    return true;
}

GameObject* findPlayer(Engine& e) {
    Scene* s = e.activeScene();
    return s ? s->findWithTag("Player") : nullptr;
}

/// The view the look turns: the active "MainCamera" inside the player, else the player itself.
const Transform& viewOf(Engine& e, GameObject& player) {
    if (Scene* s = e.activeScene())
        for (GameObject* cam : s->findAllWithTag("MainCamera"))
            for (const Transform* t = cam->transform().parent(); t; t = t->parent())
                if (t == &player.transform()) return cam->transform();
    return player.transform();
}

/// Turns the view by drags of the touch pad "Touchpad". How far a unit of drag turns the view is the
/// game's own setting: it is measured from how the view answered the previous frame's drag.
class LookServo {
public:
    explicit LookServo(bool byTouch) : byTouch_(byTouch) {}
    /// This frame's drag toward the errors (degrees; positive turns right / up).
    void drive(Engine& e, float yaw, float pitch, float yawErr, float pitchErr) {
        if (has_) {
            learn(gainYaw_, wrap180(yaw - lastYaw_), padX_);
            learn(gainPitch_, pitch - lastPitch_, padY_);
        }
        padX_ = pad(yawErr, gainYaw_);
        padY_ = pad(pitchErr, gainPitch_);
        lastYaw_ = yaw;
        lastPitch_ = pitch;
        has_ = true;
        if (padX_ == 0.f && padY_ == 0.f) return;
        if (byTouch_)
            touchLook(e, Vec2(padX_, padY_));
        else
            e.input().addTouchpad("Touchpad", Vec2(padX_, padY_));
    }

private:
    static void learn(float& gain, float turned, float pad) {
        if (std::abs(pad) < 0.02f) return;
        const float g = turned / pad;
        if (std::isfinite(g) && std::abs(g) > 0.5f && std::abs(g) < 200.f) gain = g;
    }
    static float pad(float err, float gain) {
        const float turn = std::clamp(err, -kMaxTurnPerFrame, kMaxTurnPerFrame);
        return std::abs(turn) < 0.05f ? 0.f : turn / gain;
    }
    float gainYaw_ = 10.f, gainPitch_ = 10.f;
    float padX_ = 0, padY_ = 0, lastYaw_ = 0, lastPitch_ = 0;
    bool has_ = false;
    bool byTouch_;
};

/// The movement: the axes, or the finger on the on-screen stick.
void move(Engine& e, bool byTouch, Vec2 v) {
    if (byTouch) {
        touchStick(e, v);
        return;
    }
    e.input().setAxis("Horizontal", v.x);
    e.input().setAxis("Vertical", v.y);
}

/// `walkto TARGET [RADIUS]`: the movement axes toward the next corner of the nav-mesh path, the look
/// turning to face the way; where the mesh ends short of the target it heads straight for it.
class Walk final : public ScriptHold {
public:
    Walk(Target t, float radius, int line, bool byTouch)
        : target_(std::move(t)), radius_(radius), line_(line), byTouch_(byTouch), look_(byTouch) {}

    bool step(Engine& e, double) override {
        const double now = e.time().time;  // game time: a stopped clock makes no walk stuck
        if (!started_) lastProgress_ = now, started_ = true;
        const std::optional<Vec3> goal = target_.resolve(e);
        if (!goal) {
            log::error("input script line " + std::to_string(line_) + ": no object '" + target_.id +
                       "' to walk to");
            move(e, byTouch_, Vec2(0));
            return true;
        }
        GameObject* player = findPlayer(e);
        if (!player) return now - lastProgress_ > kStuckSeconds ? end(e, "walk.stuck", nullptr) : false;
        const Vec3 p = player->transform().position();
        const float toGoal = flatDistance(p, *goal);
        if (toGoal <= radius_) return end(e, "walk.arrive", &p);

        Vec3 aim = *goal;
        float left = toGoal;
        std::vector<Vec3> path;
        if (const PathQuery* q = e.service<PathQuery>()) path = q->findPath(p, *goal);
        if (path.size() >= 2) {
            bool aimed = false;
            left = flatDistance(path.back(), *goal);
            Vec3 prev = p;
            for (std::size_t i = 1; i < path.size(); ++i) {
                if (!aimed && flatDistance(p, path[i]) > kCornerReached) aim = path[i], aimed = true;
                left += flatDistance(prev, path[i]);
                prev = path[i];
            }
            if (!aimed) aim = *goal;  // at the mesh's end: straight on
        }
        if (left < best_ - kProgress) best_ = left, lastProgress_ = now;
        if (now - lastProgress_ > kStuckSeconds) return end(e, "walk.stuck", &p);

        const Transform& body = player->transform();
        const Vec3 dir = flatDirection(aim - p);
        const Vec3 fwd = flatDirection(body.forward());
        const Vec3 right = flatDirection(body.right());
        // How far a push of the stick carried the player in the last frame: the game's own speed, which
        // the script does not know (a walk at 3 units/s, a run at 15).
        if (lastPace_ > 0.f) {
            const float moved = flatDistance(p, lastPos_);
            if (moved > 1e-4f) stride_ = moved / lastPace_;
        }
        // Ease into the last half unit, and near the spot push the stick no further than its distance:
        // at a run one frame's stride is wider than a small radius, which a full push would step over.
        // A finger on the stick stays outside its dead zone.
        float pace = std::clamp(toGoal / 0.5f, 0.5f, 1.f);
        if (stride_ > 0.f) pace = std::clamp(toGoal / stride_, byTouch_ ? kTouchMinPace : 0.05f, pace);
        lastPos_ = p;
        lastPace_ = pace;
        move(e, byTouch_, Vec2(glm::dot(dir, right), glm::dot(dir, fwd)) * pace);
        if (glm::length(dir) > 0.f) look_.drive(e, yawOf(fwd), 0.f, wrap180(yawOf(dir) - yawOf(fwd)), 0.f);
        return false;
    }

private:
    bool end(Engine& e, const char* ev, const Vec3* at) {
        move(e, byTouch_, Vec2(0));
        const std::string label = target_.label();
        const Vec3 p = at ? *at : Vec3(0.f);
        if (e.trace().enabled()) {
            if (at)
                e.trace().emit(
                    ev, {{"target", label}, {"x", rounded(p.x)}, {"y", rounded(p.y)}, {"z", rounded(p.z)}});
            else
                e.trace().emit(ev, {{"target", label}});
        }
        if (std::string_view(ev) == "walk.stuck")
            log::warn("input script line " + std::to_string(line_) + ": the walk to " + label + " is stuck" +
                      (at ? " at " + std::to_string(rounded(p.x)) + " " + std::to_string(rounded(p.y)) + " " +
                                std::to_string(rounded(p.z))
                          : std::string(" (no player)")));
        return true;
    }

    Target target_;
    float radius_;
    int line_;
    bool started_ = false;
    double lastProgress_ = 0;
    float best_ = 1e30f;
    bool byTouch_;
    Vec3 lastPos_{0.f};
    float lastPace_ = 0.f;  ///< how far the stick was pushed last frame (0: not yet)
    float stride_ = 0.f;    ///< units a full push moved the player in one frame (0: not measured yet)
    LookServo look_;
};

/// `lookat TARGET`: drags the touch pad until the view faces the target.
class Look final : public ScriptHold {
public:
    Look(Target t, int line, bool byTouch) : target_(std::move(t)), line_(line), look_(byTouch) {}

    bool step(Engine& e, double) override {
        const double now = e.time().time;
        if (!started_) lastProgress_ = now, started_ = true;
        const std::optional<Vec3> goal = target_.resolve(e);
        GameObject* player = findPlayer(e);
        if (!goal || !player) {
            log::error("input script line " + std::to_string(line_) + ": " +
                       (goal ? std::string("no object tagged \"Player\" to turn")
                             : "no object '" + target_.id + "' to look at"));
            return true;
        }
        const Transform& view = viewOf(e, *player);
        const bool pitches = &view != &player->transform();
        const Vec3 f = view.forward();
        const Vec3 d = *goal - view.position();
        const float yawErr = wrap180(yawOf(d) - yawOf(f));
        const float pitchErr = pitches ? pitchOf(d) - pitchOf(f) : 0.f;
        const float err = std::max(std::abs(yawErr), std::abs(pitchErr));
        if (err <= kLookTolerance) return end(e, "look.arrive", yawErr, pitchErr);
        if (err < best_ - 0.5f) best_ = err, lastProgress_ = now;
        if (now - lastProgress_ > kLookSeconds) {
            log::warn("input script line " + std::to_string(line_) + ": the view does not turn to " +
                      target_.label());
            return end(e, "look.stuck", yawErr, pitchErr);
        }
        look_.drive(e, yawOf(f), pitchOf(f), yawErr, pitchErr);
        return false;
    }

private:
    bool end(Engine& e, const char* ev, float yawErr, float pitchErr) {
        if (e.trace().enabled())
            e.trace().emit(
                ev, {{"target", target_.label()}, {"yaw", rounded(yawErr)}, {"pitch", rounded(pitchErr)}});
        return true;
    }
    Target target_;
    int line_;
    bool started_ = false;
    double lastProgress_ = 0;
    float best_ = 1e30f;
    LookServo look_;
};

/// `tap CONTROL`: a finger on the on-screen control for one frame, lifted before the next.
class Tap final : public ScriptHold {
public:
    Tap(std::string control, int line) : control_(std::move(control)), line_(line) {}

    bool step(Engine& e, double) override {
        TouchScreen* ts = e.service<TouchScreen>();
        if (down_) {
            if (ts) ts->fingerUp(kTapFinger);
            return true;
        }
        const std::optional<Vec2> at = ts ? ts->controlCentre(control_) : std::nullopt;
        if (!at) {
            log::error("input script line " + std::to_string(line_) + ": no on-screen control '" + control_ +
                       "' to tap");
            return true;
        }
        ts->fingerDown(kTapFinger, *at);
        down_ = true;
        return false;
    }

private:
    static constexpr int kTapFinger = 200;  // clear of the fingers `touchhold` keeps down
    std::string control_;
    int line_;
    bool down_ = false;
};

/// Whether a trace line's FIELD holds VALUE (strings compared as written, numbers by value).
bool fieldIs(const std::string& line, const std::string& key, const std::string& value) {
    const std::string k = "\"" + key + "\":";
    for (std::size_t at = line.find(k); at != std::string::npos; at = line.find(k, at + 1)) {
        std::size_t v = at + k.size();
        if (v < line.size() && line[v] == '"') {
            const std::size_t close = line.find('"', v + 1);
            if (close != std::string::npos && line.compare(v + 1, close - v - 1, value) == 0) return true;
            continue;
        }
        const std::size_t stop = line.find_first_of(",}", v);
        const std::string raw = line.substr(v, stop == std::string::npos ? std::string::npos : stop - v);
        double a, b;
        if (raw == value || (number(raw, a) && number(value, b) && a == b)) return true;
    }
    return false;
}

struct WaitSpec {
    std::string event;
    std::vector<std::pair<std::string, std::string>> fields;
    double timeout = kDefaultWaitSeconds;
};

/// EVENT [FIELD=VALUE]... [timeout=S]; a word without '=' continues the value before it ("label=Try again").
std::string parseWait(const std::vector<std::string>& a, WaitSpec& w) {
    if (a.empty()) return "'wait' needs an event name";
    w.event = a[0];
    for (std::size_t i = 1; i < a.size(); ++i) {
        const std::size_t eq = a[i].find('=');
        if (eq == std::string::npos) {
            if (w.fields.empty()) return "'" + a[i] + "' is not FIELD=VALUE";
            w.fields.back().second += " " + a[i];
            continue;
        }
        if (eq == 0) return "'" + a[i] + "' has no field name";
        w.fields.emplace_back(a[i].substr(0, eq), a[i].substr(eq + 1));
    }
    for (auto it = w.fields.begin(); it != w.fields.end(); ++it)
        if (it->first == "timeout") {
            if (!number(it->second, w.timeout) || w.timeout <= 0)
                return "wait timeout is not a positive number";
            w.fields.erase(it);
            break;
        }
    return "";
}

/// `wait EVENT [FIELD=VALUE]... [timeout=S]`: holds until a trace event matches (an error line when
/// none came within the timeout, 60 s unless told).
class Wait final : public ScriptHold {
public:
    Wait(WaitSpec w, int line) : spec_(std::move(w)), line_(line) {}

    bool step(Engine& e, double now) override {
        if (!id_) {
            start_ = now;
            auto seen = seen_;
            const WaitSpec spec = spec_;
            id_ = e.trace().listen([seen, spec](const std::string& l) {
                if (*seen || !fieldIs(l, "ev", spec.event)) return;
                for (const auto& [k, v] : spec.fields)
                    if (!fieldIs(l, k, v)) return;
                *seen = true;
            });
        }
        if (*seen_) {
            e.trace().unlisten(id_);
            return true;
        }
        if (now - start_ + 1e-9 >= spec_.timeout) {
            e.trace().unlisten(id_);
            log::error("input script line " + std::to_string(line_) + ": no '" + spec_.event +
                       "' event within " + std::to_string(int(std::ceil(spec_.timeout))) + " s");
            return true;
        }
        return false;
    }

private:
    WaitSpec spec_;
    int line_;
    int id_ = 0;
    double start_ = 0;
    std::shared_ptr<bool> seen_ = std::make_shared<bool>(false);
};

}  // namespace

bool isHoldVerb(const std::string& verb) {
    return verb == "walkto" || verb == "lookat" || verb == "wait" || verb == "tap";
}

bool touchStick(Engine& e, Vec2 v) {
    TouchScreen* ts = e.service<TouchScreen>();
    if (!ts) return false;
    if (v == Vec2(0)) {
        ts->fingerUp(kStickFinger);
        return true;
    }
    const std::optional<Vec2> c = ts->controlCentre("stick");
    if (!c) return false;
    if (glm::length(v) > 1.f) v /= glm::length(v);
    ts->fingerDown(kStickFinger, *c + Vec2(v.x, -v.y) * ts->stickRadius());  // screen y runs down
    return true;
}

bool touchLook(Engine& e, Vec2 pad) {
    TouchScreen* ts = e.service<TouchScreen>();
    const std::optional<Vec2> p = ts ? ts->padPoint() : std::nullopt;
    if (!p || !(ts->lookPerPixel() > 0)) return false;
    ts->fingerDown(kPadFinger, *p);
    ts->fingerMove(kPadFinger, *p + Vec2(pad.x, -pad.y) / ts->lookPerPixel());
    ts->fingerUp(kPadFinger);
    return true;
}

std::string checkHoldArgs(const std::string& verb, const std::vector<std::string>& args) {
    if (verb == "wait") {
        WaitSpec w;
        return parseWait(args, w);
    }
    if (verb == "tap") return args.size() == 1 ? "" : "'tap' takes one on-screen control name";
    Target t;
    std::vector<std::string> rest;
    if (!parseTarget(args, t, rest)) return "'" + verb + "' needs a target: an id or X Y Z";
    if (verb == "lookat") return rest.empty() ? "" : "'lookat' takes a target only";
    double r;
    if (rest.size() > 1) return "'walkto' takes a target and a radius";
    if (rest.size() == 1 && (!number(rest[0], r) || r <= 0)) return "walk radius is not a positive number";
    return "";
}

std::unique_ptr<ScriptHold> startHold(Engine&, const InputCommand& c, bool byTouch) {
    if (c.verb == "wait") {
        WaitSpec w;
        parseWait(c.args, w);
        return std::make_unique<Wait>(std::move(w), c.line);
    }
    if (c.verb == "tap") return std::make_unique<Tap>(c.args[0], c.line);
    Target t;
    std::vector<std::string> rest;
    parseTarget(c.args, t, rest);
    if (c.verb == "lookat") return std::make_unique<Look>(std::move(t), c.line, byTouch);
    double r = kDefaultRadius;
    if (!rest.empty()) number(rest[0], r);
    return std::make_unique<Walk>(std::move(t), float(r), c.line, byTouch);
}

}  // namespace engine::detail
