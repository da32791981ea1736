// Curve evaluation, clip sampling onto objects, and event windows.
#include "engine/anim/clip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/color_target.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace engine {

// Names must match exactly. Two spellings give ClampForever, of which wrapModeName writes the
// shorter, and an unknown name gives nullopt rather than Default.
std::optional<WrapMode> wrapModeFromName(std::string_view s) {
    if (s == "once") return WrapMode::Once;
    if (s == "loop") return WrapMode::Loop;
    if (s == "clamp" || s == "clampForever") return WrapMode::ClampForever;
    if (s == "default") return WrapMode::Default;
    return std::nullopt;
}

const char* wrapModeName(WrapMode m) {
    switch (m) {
        case WrapMode::Once:
            return "once";
        case WrapMode::Loop:
            return "loop";
        case WrapMode::ClampForever:
            return "clamp";
        case WrapMode::Default:
            break;
    }
    return "default";
}

std::optional<CurveProperty> curvePropertyFromName(std::string_view s) {
    // "alpha" is a second name for "color.a"; both drive the same property.
    static const std::pair<std::string_view, CurveProperty> names[] = {
        {"position.x", CurveProperty::PositionX}, {"position.y", CurveProperty::PositionY},
        {"position.z", CurveProperty::PositionZ}, {"rotation.x", CurveProperty::RotationX},
        {"rotation.y", CurveProperty::RotationY}, {"rotation.z", CurveProperty::RotationZ},
        {"scale.x", CurveProperty::ScaleX},       {"scale.y", CurveProperty::ScaleY},
        {"scale.z", CurveProperty::ScaleZ},       {"color.r", CurveProperty::ColorR},
        {"color.g", CurveProperty::ColorG},       {"color.b", CurveProperty::ColorB},
        {"color.a", CurveProperty::ColorA},       {"alpha", CurveProperty::ColorA},
        {"active", CurveProperty::Active},
    };
    for (auto& [n, p] : names)
        if (n == s) return p;
    return std::nullopt;
}

float Curve::evaluate(float t) const {
    if (keys.empty()) return 0;
    // Outside its keys a curve holds the nearest end value, and a single key makes it constant. A
    // curve without keys gives 0.
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // First key after t; keys.size() >= 2 here.
    auto it =
        std::upper_bound(keys.begin(), keys.end(), t, [](float x, const Keyframe& k) { return x < k.time; });
    // The time lies strictly between the first and last key here, so i is at least 1 and both
    // neighbours exist. Two keys at the same time make a jump, and exactly at that time the later
    // one counts.
    const std::size_t i = static_cast<std::size_t>(it - keys.begin());
    const Keyframe& a = keys[i - 1];
    const Keyframe& b = keys[i];
    const float span = b.time - a.time;
    if (span <= 0) return b.value;
    // The share of the way from a to b: with keys at 2 and 4, time 2.5 gives 0.25.
    const float u = (t - a.time) / span;
    switch (interp) {
        case Interp::Step:
            return a.value;
        case Interp::Linear:
            return a.value + (b.value - a.value) * u;
        case Interp::Smooth: {
            // Hermite with tangents from the neighbours; flat at the ends so moves ease in and out.
            auto slope = [&](std::size_t k) -> float {
                if (k == 0 || k + 1 >= keys.size()) return 0.f;
                const float dt = keys[k + 1].time - keys[k - 1].time;
                return dt > 0 ? (keys[k + 1].value - keys[k - 1].value) / dt : 0.f;
            };
            // Slopes are per second while the polynomial runs over u from 0 to 1, so they are
            // scaled by the span. With keys (0,0), (1,2), (4,8) the slope at the middle key is 8/4
            // = 2, and its tangent over the last span is 2*3 = 6.
            const float m0 = slope(i - 1) * span, m1 = slope(i) * span;
            const float u2 = u * u, u3 = u2 * u;
            return (2 * u3 - 3 * u2 + 1) * a.value + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * b.value +
                   (u3 - u2) * m1;
        }
    }
    return a.value;
}

// Must run before the clip is sampled: sampleClip needs curves of one path side by side, evaluate
// searches keys by time, and eventsBetween stops at the first late event. The stable sorts keep
// the given order among equals. The length only grows: a length of 2 stays with a last key at 1.5,
// but an event at 2.5 makes it 2.5.
void AnimClip::finish() {
    std::stable_sort(curves.begin(), curves.end(),
                     [](const Curve& a, const Curve& b) { return a.path < b.path; });
    std::stable_sort(events.begin(), events.end(),
                     [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    for (Curve& c : curves) {
        std::stable_sort(c.keys.begin(), c.keys.end(),
                         [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
        if (!c.keys.empty()) length = std::max(length, c.keys.back().time);
    }
    if (!events.empty()) length = std::max(length, events.back().time);
}

float wrapTime(const AnimClip& clip, WrapMode mode, double t) {
    if (t < 0) t = 0;
    const double len = clip.length;
    // Also keeps fmod from dividing by zero, which would give NaN.
    if (len <= 0) return 0;
    // On a clip of length 2, time 5 loops to 1, and time 2 is already 0 again. In the other modes
    // both stay at 2, the final pose.
    if (mode == WrapMode::Loop) return static_cast<float>(std::fmod(t, len));
    return static_cast<float>(std::min(t, len));
}

namespace {

// Walks down one name at a time: "Arm/Hand" looks for a child Arm, then for Hand among its
// children. The first child of that name is taken, without trying a namesake if the rest of the
// path then fails. An empty path gives the root.
GameObject* findPath(GameObject& root, std::string_view path) {
    GameObject* cur = &root;
    while (!path.empty() && cur) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        GameObject* next = nullptr;
        for (Transform* ch : cur->transform().children())
            if (ch->gameObject().name() == part) {
                next = &ch->gameObject();
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return cur;
}

ColorTarget* colorTargetOf(GameObject& o) {
    for (auto& c : o.components())
        if (auto* t = dynamic_cast<ColorTarget*>(c.get())) return t;
    return nullptr;
}

// Values of one path group, written to its object in one go.
struct Pending {
    // The property's enum value is both its bit here and its slot in v, so a value must stay below
    // 14. The bits tell a property set to 0 from one that has no curve.
    unsigned mask = 0;
    float v[14] = {};
    void set(CurveProperty p, float x) {
        mask |= 1u << unsigned(p);
        v[unsigned(p)] = x;
    }
    bool has(CurveProperty p) const { return mask & (1u << unsigned(p)); }
    // Relies on the x, y, z and r, g, b, a properties following one another in the enum, as apply3
    // does.
    bool any(CurveProperty first, int n) const {
        for (int i = 0; i < n; ++i)
            if (has(CurveProperty(unsigned(first) + unsigned(i)))) return true;
        return false;
    }
    void apply3(CurveProperty first, Vec3& out) const {
        for (int i = 0; i < 3; ++i)
            if (has(CurveProperty(unsigned(first) + unsigned(i)))) out[i] = v[unsigned(first) + unsigned(i)];
    }
};

void write(GameObject& o, const Pending& p, Vec3& euler) {
    Transform& t = o.transform();
    if (p.any(CurveProperty::PositionX, 3)) {
        // Starts from the present position, so a curve for y alone leaves x and z as they are.
        Vec3 pos = t.localPosition();
        p.apply3(CurveProperty::PositionX, pos);
        t.setLocalPosition(pos);
    }
    if (p.any(CurveProperty::RotationX, 3)) {
        // Works on the angles kept with the target, not on the transform's present ones. An axis
        // without a curve is therefore written back as it was when the target was found, undoing a
        // turn made by a script since.
        p.apply3(CurveProperty::RotationX, euler);
        t.setLocalEulerAngles(euler);
    }
    if (p.any(CurveProperty::ScaleX, 3)) {
        Vec3 s = t.localScale();
        p.apply3(CurveProperty::ScaleX, s);
        t.setLocalScale(s);
    }
    if (p.any(CurveProperty::ColorR, 4)) {
        if (ColorTarget* ct = colorTargetOf(o)) {
            Color c = ct->color();
            if (p.has(CurveProperty::ColorR)) c.r = p.v[unsigned(CurveProperty::ColorR)];
            if (p.has(CurveProperty::ColorG)) c.g = p.v[unsigned(CurveProperty::ColorG)];
            if (p.has(CurveProperty::ColorB)) c.b = p.v[unsigned(CurveProperty::ColorB)];
            if (p.has(CurveProperty::ColorA)) c.a = p.v[unsigned(CurveProperty::ColorA)];
            ct->setColor(c);
        }
    }
    if (p.has(CurveProperty::Active)) {
        // A curve yields numbers, so 0.5 and above means active. setActive is called only on a
        // change, not on each sample.
        const bool on = p.v[unsigned(CurveProperty::Active)] >= 0.5f;
        if (o.activeSelf() != on) o.setActive(on);
    }
}

}  // namespace

void sampleClip(const AnimClip& clip, GameObject& root, float t, std::vector<ClipTarget>& cache) {
    // Numbers the runs of curves that share a path, and each run has its own cache slot. A cache
    // therefore fits one clip only and must be emptied before it is used with another.
    std::size_t group = 0;
    for (std::size_t i = 0; i < clip.curves.size(); ++group) {
        const std::string& path = clip.curves[i].path;
        Pending p;
        for (; i < clip.curves.size() && clip.curves[i].path == path; ++i)
            p.set(clip.curves[i].property, clip.curves[i].evaluate(t));
        if (cache.size() <= group) cache.resize(group + 1);
        ClipTarget& ct = cache[group];
        GameObject* target = ct.object.get();
        // Empty on the first sample and again once the object is destroyed, so the path is then
        // looked up anew. A path that leads nowhere is searched again on each sample and starts
        // working when such a child appears.
        if (!target) {
            target = path.empty() ? &root : findPath(root, path);
            if (!target) continue;  // a missing child is skipped, like a curve with no target
            ct.object = target;
            ct.euler = target->transform().localEulerAngles();
        }
        write(*target, p, ct.euler);
    }
}

// The window leaves out its start and includes its end, so back-to-back steps report an event
// once: one at 0.5 falls in 0.2 to 0.5 and not in 0.5 to 0.8. includeFrom adds the start, without
// which an event at time 0 would be missed. The pointers lead into the clip, which must outlive
// them.
void eventsBetween(const AnimClip& clip, float from, float to, bool includeFrom,
                   std::vector<const ClipEvent*>& out) {
    for (const ClipEvent& e : clip.events) {
        if (e.time > to) break;
        if (e.time > from || (includeFrom && e.time >= from)) out.push_back(&e);
    }
}

}  // namespace engine
