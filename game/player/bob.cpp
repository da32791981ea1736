/*
 * Turns movement and elapsed time into camera offsets and view angles, and reads and writes the
 * tuning values as scene data. The head bob is advanced by calls that pass speed and time, while
 * the landing dip and the view kick are routines that do one step per frame and keep their result
 * in a member. setUp has to run first for the bob and the kick, because both work relative to a
 * stored rest value. The field traits at the end fill a copy and assign it only when the whole
 * object has been read.
 */
#include "game/player/bob.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace game {

// Finds the first key at or after t and interpolates from the one before it. With the default
// keys, t = 1.25 lies between (1, 0) and (1.5, -1) and gives -0.5. Two keys at the same time make
// a jump: exactly at that time the earlier key's value is returned.
float BobCurve::evaluate(float t) const {
    if (keys.empty()) return 0.f;
    if (t <= keys.front().x) return keys.front().y;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const engine::Vec2 a = keys[i - 1], b = keys[i];
        if (t <= b.x) return b.x > a.x ? a.y + (b.y - a.y) * (t - a.x) / (b.x - a.x) : b.y;
    }
    return keys.back().y;
}

void HeadBob::setUp(const engine::Transform& camera, float stepInterval) {
    // Whatever offset the camera has at this moment becomes part of the rest position, so call
    // this before any bob is applied.
    rest_ = camera.localPosition();
    interval_ = stepInterval;
    cycleX_ = cycleY_ = 0;
}

engine::Vec3 HeadBob::positionFor(float speed, float dt) {
    const float period = curve.length();
    // A zero interval or an empty curve would give no cycle to follow: the camera stays at rest.
    if (interval_ <= 0.f || period <= 0.f) return rest_;
    // One interval of distance moves the cycle by 1 unit of curve time, not by a whole curve. At
    // speed 10, dt 0.02 and interval 5 the advance is 0.04, so the default curve of length 2
    // repeats sideways after 10 units of distance, and vertically, at rate 2, after 5.
    const float advance = speed * dt / interval_;
    cycleX_ = std::fmod(cycleX_ + advance, period);
    cycleY_ = std::fmod(cycleY_ + advance * verticalRate, period);
    // fmod keeps the sign of its first argument, so a negative speed or rate can leave -0.3, which
    // becomes 1.7 for a period of 2.
    if (cycleX_ < 0) cycleX_ += period;
    if (cycleY_ < 0) cycleY_ += period;
    return rest_ + engine::Vec3(curve.evaluate(cycleX_) * horizontalAmount,
                                curve.evaluate(cycleY_) * verticalAmount, 0.f);
}

engine::Routine JumpBob::bobCycle(const engine::Time& time) {
    // Down, then back up, each over `duration` of scaled time (frozen while the game is paused).
    for (int leg = 0; leg < 2; ++leg) {
        float t = 0;
        // With duration 0.2 and amount 0.1, t = 0.05 gives 0.025 on the way down and 0.075 on the
        // way up. A zero duration skips the loop, so the division never sees it.
        while (t < duration) {
            const float k = t / duration;
            offset_ = leg == 0 ? amount * k : amount * (1.f - k);
            co_await engine::nextFrame();
            t += time.deltaTime;
        }
        // The last frame usually oversteps the duration, so the end value is set exactly before
        // the next leg.
        offset_ = leg == 0 ? amount : 0.f;
    }
    offset_ = 0;
}

void FovKick::setUp(float cameraFieldOfView) {
    rest_ = current_ = cameraFieldOfView;
    setUp_ = true;
}

engine::Routine FovKick::kickUp(const engine::Time& time, std::function<void(float)> apply) {
    // Starting from the current value, not from rest, lets a kick take over from an unfinished one
    // without a jump in the view. The default increase leads from 60 to 63, passing 61.5 after
    // half a second.
    const float from = current_, to = rest_ + increase;
    float t = 0;
    while (t < timeToIncrease) {
        current_ = from + (to - from) * (t / timeToIncrease);
        apply(current_);
        co_await engine::nextFrame();
        t += time.deltaTime;
    }
    current_ = to;
    apply(current_);
}

engine::Routine FovKick::kickDown(const engine::Time& time, std::function<void(float)> apply) {
    const float from = current_, to = rest_;
    float t = 0;
    while (t < timeToDecrease) {
        current_ = from + (to - from) * (t / timeToDecrease);
        apply(current_);
        co_await engine::nextFrame();
        t += time.deltaTime;
    }
    // Lands exactly on the rest value; with a zero time this is the only value applied.
    current_ = to;
    apply(current_);
}

}  // namespace game

namespace engine {
namespace {

bool needObject(const Value& v, std::string* err) {
    if (v.kind == Value::Kind::Object) return true;
    if (err) *err = "expected an object of parameters";
    return false;
}

// Reads the float member `key` when present; false (with the reason) when it is not a number.
bool readFloat(const Value& v, const char* key, float& out, std::string* err) {
    const Value* m = v.member(key);
    // A missing key is no error: the caller's existing value stays, so a scene object may list
    // only the parameters it changes.
    if (!m) return true;
    if (m->kind != Value::Kind::Number) {
        if (err) *err = std::string("'") + key + "' is not a number";
        return false;
    }
    out = static_cast<float>(m->n);
    return true;
}

Value objectOf(std::vector<std::pair<std::string, Value>> members) {
    Value v;
    v.kind = Value::Kind::Object;
    v.members = std::move(members);
    return v;
}

}  // namespace

bool FieldTraits<game::HeadBob>::set(game::HeadBob& dst, const Value& v, std::string* err) {
    if (!needObject(v, err)) return false;
    // Working on a copy leaves dst untouched when a later member fails. The copy also carries the
    // rest position and cycle, so new parameters do not reset a bob in progress.
    game::HeadBob b = dst;
    if (!readFloat(v, "horizontalAmount", b.horizontalAmount, err) ||
        !readFloat(v, "verticalAmount", b.verticalAmount, err) ||
        !readFloat(v, "verticalRate", b.verticalRate, err))
        return false;
    if (const Value* c = v.member("curve")) {
        std::vector<Vec2> keys;
        if (!FieldTraits<std::vector<Vec2>>::set(keys, *c, err)) return false;
        // evaluate scans forward and relies on this order. Equal times pass, and so does an empty
        // list, for which positionFor returns the rest position.
        if (!std::is_sorted(keys.begin(), keys.end(), [](Vec2 a, Vec2 b) { return a.x < b.x; })) {
            if (err) *err = "'curve' keys must be in time order";
            return false;
        }
        b.curve.keys = std::move(keys);
    }
    dst = b;
    return true;
}
Value FieldTraits<game::HeadBob>::get(const game::HeadBob& src) {
    return objectOf({{"horizontalAmount", Value::number(src.horizontalAmount)},
                     {"verticalAmount", Value::number(src.verticalAmount)},
                     {"verticalRate", Value::number(src.verticalRate)},
                     {"curve", FieldTraits<std::vector<Vec2>>::get(src.curve.keys)}});
}

bool FieldTraits<game::JumpBob>::set(game::JumpBob& dst, const Value& v, std::string* err) {
    if (!needObject(v, err)) return false;
    game::JumpBob b = dst;
    if (!readFloat(v, "duration", b.duration, err) || !readFloat(v, "amount", b.amount, err)) return false;
    dst = b;
    return true;
}
Value FieldTraits<game::JumpBob>::get(const game::JumpBob& src) {
    return objectOf({{"duration", Value::number(src.duration)}, {"amount", Value::number(src.amount)}});
}

bool FieldTraits<game::FovKick>::set(game::FovKick& dst, const Value& v, std::string* err) {
    if (!needObject(v, err)) return false;
    game::FovKick b = dst;
    if (!readFloat(v, "increase", b.increase, err) ||
        !readFloat(v, "timeToIncrease", b.timeToIncrease, err) ||
        !readFloat(v, "timeToDecrease", b.timeToDecrease, err))
        return false;
    dst = b;
    return true;
}
Value FieldTraits<game::FovKick>::get(const game::FovKick& src) {
    // Only the parameters are written, under the names that set reads; the rest and current view
    // values stay out.
    return objectOf({{"increase", Value::number(src.increase)},
                     {"timeToIncrease", Value::number(src.timeToIncrease)},
                     {"timeToDecrease", Value::number(src.timeToDecrease)}});
}

}  // namespace engine
