/*
 * Plays a text script of timed commands as player input. parse checks each line and fixes the
 * running order, so later steps can rely on well-formed arguments. apply, called with the current
 * time, runs the commands that are due: instant ones go to applyInstant, while a holding verb
 * occupies hold_ and keeps back what follows until it is finished. Verbs that touch the screen go
 * through TouchScreen, and after "touchonly" those that bypass the screen are refused.
 */
#include "engine/input/input_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/assets/assets.h"
#include "engine/core/engine.h"
#include "engine/input/touch_screen.h"
#include "script_holds.h"
#include "script_probe.h"

namespace engine {
namespace {
// A verb and the exact number of arguments it takes. The count -1 equals no real count, so such a
// verb needs its own check in parse ahead of the general one.
struct VerbRow {
    std::string_view verb;
    int args;
};
constexpr VerbRow kVerbs[] = {
    {"press", 1},        {"hold", 1},     {"release", 1}, {"key", 1},      {"keyhold", 1},  {"keyrelease", 1},
    {"axis", 2},         {"touchpad", 2}, {"mouse", 1},   {"click", 1},    {"teleport", 4}, {"quit", 0},
    {"walkto", -1},      {"lookat", -1},  {"wait", -1},   {"probe", -1},   {"tap", -1},     {"touchhold", 1},
    {"touchrelease", 1}, {"stick", 2},    {"swipe", 2},   {"touchonly", 0}};

// What a player cannot do with fingers on the screen: refused once a script plays by touch only.
bool bypassesTheScreen(std::string_view v) {
    // A new verb that sets input directly must be added here, or touch-only scripts would accept
    // it.
    return v == "press" || v == "hold" || v == "release" || v == "key" || v == "keyhold" ||
           v == "keyrelease" || v == "axis" || v == "touchpad" || v == "mouse" || v == "click" ||
           v == "teleport";
}

// A finite number (from_chars also reads "nan" and "inf", which no time or value may be).
bool parseNumber(const std::string& s, double& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto r = std::from_chars(b, e, out);  // locale-independent
    // The whole word must be used up, so "1.5x" is refused rather than read as 1.5.
    return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}

bool isKeyVerb(std::string_view v) {
    return v == "key" || v == "keyhold" || v == "keyrelease";
}
}  // namespace

InputScript::InputScript() = default;
InputScript::~InputScript() = default;
InputScript::InputScript(InputScript&&) noexcept = default;
InputScript& InputScript::operator=(InputScript&&) noexcept = default;

// Reads lines of the form "time verb arguments" and stops at the first bad one, with its line
// number in the error. Blank lines and text after '#' are skipped but still counted, so the number
// matches the source text.
std::optional<InputScript> InputScript::parse(const std::string& text, std::string* error) {
    InputScript script;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& what) -> std::optional<InputScript> {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + what;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream ls(line);
        std::vector<std::string> words;
        for (std::string w; ls >> w;) words.push_back(w);
        if (words.empty()) continue;
        InputCommand cmd;
        cmd.line = lineNo;
        // "+1.5" means 1.5 seconds after the previous command ran. A lone "+" is not taken as
        // relative and then fails as a number.
        cmd.relative = words[0].size() > 1 && words[0][0] == '+';
        if (!parseNumber(cmd.relative ? words[0].substr(1) : words[0], cmd.time) || cmd.time < 0)
            return fail("'" + words[0] + "' is not a time in seconds");
        if (words.size() < 2) return fail("missing verb after the time");
        cmd.verb = words[1];
        auto row =
            std::find_if(std::begin(kVerbs), std::end(kVerbs), [&](auto& r) { return r.verb == cmd.verb; });
        if (row == std::end(kVerbs)) return fail("unknown verb '" + cmd.verb + "'");
        cmd.args.assign(words.begin() + 2, words.end());
        // The label's words are joined with single spaces, so a run of spaces in the script
        // becomes one. This and the key case below come before the count check, which expects one
        // argument.
        if (cmd.verb == "click" && cmd.args.size() > 1) {  // a GUI label may contain spaces
            std::string joined = cmd.args[0];
            for (std::size_t i = 1; i < cmd.args.size(); ++i) joined += " " + cmd.args[i];
            cmd.args = {joined};
        }
        if (isKeyVerb(cmd.verb) && cmd.args.size() == 2)
            cmd.args = {cmd.args[0] + " " + cmd.args[1]};  // "left shift"
        if (detail::isHoldVerb(cmd.verb)) {
            if (std::string why = detail::checkHoldArgs(cmd.verb, cmd.args); !why.empty()) return fail(why);
        } else if (cmd.verb == "probe") {
            if (cmd.args.empty()) return fail("'probe' takes an object id and field names");
            // The count in the message leaves out the word "static" itself.
            if (cmd.args[0] == "static" && cmd.args.size() != 2)
                return fail("'probe static' takes one name, got " + std::to_string(cmd.args.size() - 1));
        } else if (static_cast<int>(cmd.args.size()) != row->args)
            return fail("'" + cmd.verb + "' takes " + std::to_string(row->args) + " argument(s), got " +
                        std::to_string(cmd.args.size()));
        if (isKeyVerb(cmd.verb) && keyFromName(cmd.args[0]) == Key::Unknown)
            return fail("unknown key '" + cmd.args[0] + "'");
        // Values are parsed here just to be checked; the text is kept and applyInstant parses it
        // again.
        double tmp;
        if (cmd.verb == "axis" && !parseNumber(cmd.args[1], tmp)) return fail("axis value is not a number");
        if ((cmd.verb == "touchpad" || cmd.verb == "swipe" || cmd.verb == "stick") &&
            (!parseNumber(cmd.args[0], tmp) || !parseNumber(cmd.args[1], tmp)))
            return fail(cmd.verb == "touchpad" ? "touchpad drag is not two numbers"
                                               : "'" + cmd.verb + "' takes two numbers");
        // The range is tested before the cast to int, which therefore sees a small number. 1.5
        // fails as it differs from int(1.5).
        if (cmd.verb == "mouse" && (!parseNumber(cmd.args[0], tmp) || tmp < 0 || tmp > 2 || tmp != int(tmp)))
            return fail("mouse button must be 0, 1 or 2");
        if (cmd.verb == "teleport")
            for (int i = 1; i < 4; ++i)
                if (!parseNumber(cmd.args[i], tmp)) return fail("teleport position is not three numbers");
        script.commands_.push_back(std::move(cmd));
    }
    // Sorted by time between the places that fix the order: after a holding verb and at a `+S` line.
    auto& cs = script.commands_;
    for (std::size_t begin = 0; begin < cs.size();) {
        std::size_t end = begin + 1;
        while (end < cs.size() && !cs[end].relative && !detail::isHoldVerb(cs[end - 1].verb)) ++end;
        // A relative line stays at the head of its stretch and the rest is sorted behind it: times
        // 3, 1, +2, 5, 4 become 1, 3, +2, 4, 5. The sort is stable, so commands with equal times
        // keep their written order.
        std::stable_sort(cs.begin() + begin + (cs[begin].relative ? 1 : 0), cs.begin() + end,
                         [](const InputCommand& a, const InputCommand& b) { return a.time < b.time; });
        begin = end;
    }
    return script;
}

std::optional<InputScript> InputScript::load(const std::string& path, std::string* error) {
    auto text = assets::read(path);
    if (!text) {
        if (error) *error = "cannot open input script '" + path + "'";
        return std::nullopt;
    }
    auto s = parse(*text, error);
    if (!s && error) *error = path + ": " + *error;
    return s;
}

// Runs what is due at now and returns at the first command that is not, so several commands may
// run in one call. It continues from next_, so commands that have run are not repeated.
void InputScript::apply(Engine& e, double now) {
    // The controls follow the scene's list (a cutscene hides them, a button that goes lets go).
    if (touched_)
        if (auto* ts = e.service<TouchScreen>()) ts->refresh();
    if (hold_) {
        // While a hold is unfinished nothing after it runs, even commands whose time has passed;
        // they follow once it ends.
        if (!hold_->step(e, now)) return;
        hold_.reset();
        // A following relative line counts from the end of the hold: if it ends at 7.2, "+0.5" is
        // due at 7.7.
        lastRan_ = now;
    }
    while (next_ < commands_.size()) {
        const InputCommand& c = commands_[next_];
        // The small margin lets a command run when rounding puts now just short of its time.
        if ((c.relative ? lastRan_ + c.time : c.time) > now + 1e-9) break;
        // Moved on before the command runs, so one that is refused or starts a hold is not taken
        // again.
        ++next_;
        const std::string& a0 = c.args.empty() ? std::string() : c.args[0];
        if (e.trace().enabled()) e.trace().emit("input", {{"verb", c.verb}, {"arg", a0}});
        // Takes the time of this call, not the time written in the script, so a late command also
        // shifts the relative ones after it.
        lastRan_ = now;
        if (touchOnly_ && bypassesTheScreen(c.verb)) {
            log::error("input script line " + std::to_string(c.line) + ": '" + c.verb +
                       "' is not a touch on the screen; this script plays by touch only");
            continue;
        }
        if (c.verb == "tap") touched_ = true;
        if (detail::isHoldVerb(c.verb)) {
            hold_ = detail::startHold(e, c, touchOnly_);
            // The first step is taken at once. A hold that is already complete lets the loop go on
            // to the next command in the same call.
            if (!hold_->step(e, now)) return;
            hold_.reset();
            continue;
        }
        applyInstant(e, c);
    }
}

void InputScript::applyInstant(Engine& e, const InputCommand& c) {
    Input& in = e.input();
    {
        // Verbs without arguments get an empty string here, so the shared name can be read before
        // the verb is known.
        const std::string& a0 = c.args.empty() ? std::string() : c.args[0];
        double x = 0, y = 0, z = 0;
        if (c.verb == "press")
            in.tapButton(a0);
        else if (c.verb == "hold")
            in.setButton(a0, true);
        else if (c.verb == "release")
            in.setButton(a0, false);
        else if (c.verb == "key")
            in.tapKey(keyFromName(a0));
        else if (c.verb == "keyhold")
            in.setKey(keyFromName(a0), true);
        else if (c.verb == "keyrelease")
            in.setKey(keyFromName(a0), false);
        else if (c.verb == "axis") {
            // The result is not looked at, here and below, because parse has already refused text
            // that is not a number.
            parseNumber(c.args[1], x);
            in.setAxis(a0, static_cast<float>(x));
        } else if (c.verb == "touchpad") {
            parseNumber(c.args[0], x);
            parseNumber(c.args[1], y);
            in.addTouchpad("Touchpad", Vec2(x, y));
        } else if (c.verb == "mouse") {
            parseNumber(a0, x);
            in.tapMouseButton(static_cast<int>(x));
        } else if (c.verb == "click") {
            in.click(a0);
        } else if (c.verb == "teleport") {
            parseNumber(c.args[1], x);
            parseNumber(c.args[2], y);
            parseNumber(c.args[3], z);
            Scene* s = e.activeScene();
            // The id is tried first and also finds inactive objects; the fallback by name or path
            // finds active ones.
            GameObject* o = s ? s->findByFileId(a0) : nullptr;
            if (!o && s) o = s->find(a0);
            if (o)
                o->transform().setPosition(Vec3(x, y, z));
            else
                log::error("input script line " + std::to_string(c.line) + ": no object '" + a0 +
                           "' to teleport");
        } else if (c.verb == "touchonly") {
            // Takes effect from this point in the script: direct input verbs that ran earlier are
            // unaffected, later ones are logged and skipped.
            touchOnly_ = true;
            touched_ = true;
        } else if (c.verb == "touchhold" || c.verb == "touchrelease") {
            touchControl(e, c);
        } else if (c.verb == "stick") {
            parseNumber(c.args[0], x);
            parseNumber(c.args[1], y);
            touched_ = true;
            if (!detail::touchStick(e, Vec2(x, y)))
                log::error("input script line " + std::to_string(c.line) + ": no on-screen stick to hold");
        } else if (c.verb == "swipe") {
            parseNumber(c.args[0], x);
            parseNumber(c.args[1], y);
            touched_ = true;
            TouchScreen* ts = e.service<TouchScreen>();
            // Turns pixels into look units: at 0.1 per pixel, a swipe of 100 moves the look by 10.
            // Without a touch screen it is 0, which the test below reports as an error.
            const float per = ts ? ts->lookPerPixel() : 0.f;
            // DX DY in pixels, y up as the look reads it.
            if (!(per > 0) || !detail::touchLook(e, Vec2(x, y) * per))
                log::error("input script line " + std::to_string(c.line) +
                           ": no on-screen look pad to swipe");
        } else if (c.verb == "quit") {
            e.quit();
        } else if (c.verb == "probe") {
            // Reads state into the trace and sends no input, which is why it stays allowed in
            // touch-only scripts.
            detail::traceProbe(e, c);
        }
    }
}

// Each held control has its own finger, numbered by its place in heldControls_. A released place
// is emptied, not erased, so the others keep their numbers: hold A and B, release A, hold C, and C
// takes A's finger while B's is unchanged.
void InputScript::touchControl(Engine& e, const InputCommand& c) {
    touched_ = true;
    const std::string& name = c.args[0];
    auto it = std::find(heldControls_.begin(), heldControls_.end(), name);
    TouchScreen* ts = e.service<TouchScreen>();
    if (c.verb == "touchrelease") {
        // Releasing a control that is not held does nothing and logs nothing.
        if (it == heldControls_.end()) return;
        if (ts) ts->fingerUp(detail::kFirstButtonFinger + static_cast<int>(it - heldControls_.begin()));
        *it = std::string();  // the finger is free again
        return;
    }
    // Without a touch screen, or when the control has no centre on it, the hold is refused before
    // a finger is assigned.
    const std::optional<Vec2> at = ts ? ts->controlCentre(name) : std::nullopt;
    if (!at) {
        log::error("input script line " + std::to_string(c.line) + ": no on-screen control '" + name +
                   "' to hold");
        return;
    }
    if (it != heldControls_.end()) return;  // held already
    // Takes the first free place, and adds one at the end if there is none.
    it = std::find(heldControls_.begin(), heldControls_.end(), std::string());
    if (it == heldControls_.end()) it = heldControls_.insert(heldControls_.end(), std::string());
    *it = name;
    // Uses the same number that the release works out from the place, so the finger that goes down
    // is the one lifted later.
    ts->fingerDown(detail::kFirstButtonFinger + static_cast<int>(it - heldControls_.begin()), *at);
}

}  // namespace engine
