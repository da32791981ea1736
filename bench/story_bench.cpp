// The headless runner playing the longest story sequence, P3After3Trigger, from "watch" to its continue
// button: 485.4 s of game time, 29,125 frames of 1/60 s. The scene is written to a temporary folder from
// the script's own field list (an object per object field, captions as UI texts on a canvas, the actors
// with their clips, an animator, music and the one-shot), then played by engine::runHeadless with an
// input script that opens the menu with "E" in the zone and presses "watch".
#include <benchmark/benchmark.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/runtime/runtime.h"
#include "game/register.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Both the input script and the frame count use this, so the two move together. It has to stay
// later than the "E" press at 0.5 s, which opens the menu that "watch" belongs to.
constexpr double kWatchAt = 1.0;  // seconds into the run
// Must cover the script's whole sequence: with a shorter value the run stops before the button is
// switched on and the benchmark reports an error.
constexpr double kLength = 485.4;

// Joins raw JSON text without escaping, so ids must not contain quotes or backslashes. `extra` has
// to begin with its own comma, while `components` is a comma-separated list without brackets.
// object("c1") gives {"id":"c1","name":"c1"}.
std::string object(const std::string& id, const std::string& extra = "", const std::string& components = "") {
    std::string s = R"({"id":")" + id + R"(","name":")" + id + "\"" + extra;
    if (!components.empty()) s += R"(,"components":[)" + components + "]";
    return s + "}";
}

// `clips` is a list of names already in quotes. `more` holds components placed before the
// Animation and must end with a comma, because the Animation follows it directly.
std::string actor(const std::string& id, const std::string& tag, const std::string& clips,
                  const std::string& more = "") {
    return object(id, R"(,"tag":")" + tag + "\"",
                  more + R"({"type":"Animation","clips":[)" + clips + R"(],"playAutomatically":false})");
}

/// Writes build.json, the scene and its libraries; returns the scene's name.
std::string writeStage(const fs::path& dir) {
    Registry reg;
    registerEngineTypes(reg);
    game::registerGameTypes(reg);
    const TypeInfo* type = reg.find("P3After3Trigger");
    // The empty name is the failure signal the benchmark tests for; no file has been written at
    // this point.
    if (!type) return "";

    std::ostringstream fields, objects, captions;
    bool firstField = true;
    // `value` goes in as raw JSON, so callers quote strings themselves: name button with value
    // "@button" in quotes becomes "button":"@button". The flag puts a comma before every field but
    // the first.
    auto addField = [&](const std::string& name, const std::string& value) {
        fields << (firstField ? "" : ",") << '"' << name << "\":" << value;
        firstField = false;
    };
    bool firstCaption = true;
    for (const FieldInfo& f : type->fields) {
        const std::string& n = f.name;
        if (f.kind == "object") {
            if (n.rfind("black", 0) == 0) continue;  // actors, found by tag at start
            addField(n, "\"@" + n + "\"");
            // Picks names such as c12 but not camera. The size test guards n[1], and the cast is
            // needed because isdigit is undefined for negative char values. Captions collect in a
            // stream of their own since they become children of the captions canvas.
            if (n[0] == 'c' && n.size() > 1 && std::isdigit(static_cast<unsigned char>(n[1]))) {
                captions
                    << (firstCaption ? "" : ",")
                    << object(n, "",
                              R"({"type":"RectTransform","anchoredPosition":[0,-300],"sizeDelta":[1000,60]},)"
                              R"({"type":"Text","text":"caption )" +
                                  n + R"(","fontSize":26,"alignment":"MiddleCenter"})");
                firstCaption = false;
            } else if (n.rfind("BGM", 0) == 0) {
                objects << object(n, "", R"({"type":"AudioSource","clip":"music","loop":true})") << ",";
            } else if (n == "button") {
                objects << object(n, "",
                                  R"({"type":"RectTransform","sizeDelta":[240,70]},{"type":"Image"},)"
                                  R"({"type":"Button"})")
                        << ",";
            } else if (n == "pic1" || n == "select") {
                objects << object(n, "", R"({"type":"Canvas"},{"type":"Image"})") << ",";
            } else {
                // Entries in `objects` end with a comma, unlike captions, which put theirs in
                // front. That works because the fade actor always follows this list, whereas the
                // captions close their array.
                objects << object(n) << ",";
            }
        } else if (f.kind == "component") {
            addField(n, "\"@" + n + "\"");
            objects << object(n, "", R"({"type":"Animator","controller":"ghost"})") << ",";
        } else if (f.kind == "audioclip") {
            addField(n, "\"shoot\"");
        }
    }

    // Each unnamed stream is destroyed at the end of its statement, which flushes and closes the
    // file.
    std::ofstream(dir / "build.json") << R"({"scenes":["p3after3"]})";
    // These names must match the ones given to the actors below, or an actor holds a clip that the
    // library lacks.
    std::ofstream(dir / "clips.json") << R"({"clips":{
        "wbw":{"curves":[{"property":"alpha","keys":[[0,0],[0.5,1],[1,0]]}]},
        "Camera2":{"curves":[{"property":"position.z","keys":[[0,0],[4,-6]]}]},
        "ghostKing":{"curves":[{"property":"position.y","keys":[[0,0],[4,2]]}]},
        "ghostKing2":{"curves":[{"property":"rotation.y","keys":[[0,0],[4,180]]}]},
        "oneEndingBG":{"wrap":"clamp","curves":[{"property":"alpha","keys":[[0,0],[3,1]]}]},
        "oneEndingPic":{"wrap":"clamp","curves":[{"property":"alpha","keys":[[0,0],[2,1]]}]},
        "oneEndingText":{"wrap":"clamp","curves":[{"property":"alpha","keys":[[0,0],[2,1]]}]}}})";
    // The states form a chain: Head alone does not leave sit, because the only way to head starts
    // at idle. No state names a clip, so the animator switches states without moving anything.
    std::ofstream(dir / "animators.json") << R"({"controllers":{"ghost":{
        "parameters":{"Idle":"bool","Head":"bool"},
        "states":[{"name":"sit"},{"name":"idle"},{"name":"head"}],
        "transitions":[{"from":"sit","to":"idle","when":["Idle"]},{"from":"idle","to":"head","when":["Head"]}]}}})";
    std::ofstream(dir / "sounds.json") << R"({"clips":{
        "shoot":{"synth":{"wave":"noise","length":0.8,"volume":0.5,"seed":3}},
        "music":{"synth":{"wave":"sine","freq":110,"length":4,"volume":0.2}}}})";

    // A named stream stays open until the function returns, so the scene file is complete only
    // once the caller has the name back.
    std::ofstream scene(dir / "p3after3.json");
    scene
        << R"({"scene":"p3after3","objects":[)"
        << object("player", R"(,"tag":"Player","position":[0,1.1,0])",
                  R"({"type":"CharacterController","radius":0.4,"height":1.8})")
        << "," << objects.str()
        << actor("fade", "a1", R"("wbw")", R"({"type":"Canvas","sortingOrder":1},{"type":"Image"},)") << ","
        << actor("camera2", "Camera2", R"("Camera2")") << ","
        << actor("king", "king", R"("ghostKing","ghostKing2")") << ","
        << actor("endingBG", "a2", R"("oneEndingBG")",
                 R"({"type":"Canvas","sortingOrder":2},{"type":"Image"},)")
        << "," << actor("endingPic", "a3", R"("oneEndingPic")", R"({"type":"Canvas"},{"type":"Image"},)")
        << ","
        << actor("endingText", "a4", R"("oneEndingText")",
                 R"({"type":"Canvas"},{"type":"Text","text":"The end"},)")
        << R"(,{"id":"captions","name":"captions","components":[{"type":"Canvas","sortingOrder":3}],"children":[)"
        << captions.str() << "]},"
        << object("trigger", "",
                  R"({"type":"BoxCollider","isTrigger":true,"size":[3,3,3]},{"type":"AudioSource"},)"
                  R"({"type":"P3After3Trigger","fields":{)" +
                      fields.str() + "}}")
        << "]}";
    // The file reads "0.5 press E" and then "1 press watch". It contains no walking, so the player
    // has to start inside the trigger's zone.
    std::ofstream(dir / "watch.input") << "0.5 press E\n" << kWatchAt << " press watch\n";
    return "p3after3";
}

// Owns the temporary folder for the whole benchmark. It must outlive every Runtime that reads from
// it, and its destructor deletes everything the runs left there.
struct Stage {
    fs::path dir;
    std::string scene;
    Stage() {
        // The process id keeps two benchmarks running at the same time out of each other's folder.
        dir = fs::temp_directory_path() / ("wf-story-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        scene = writeStage(dir);
    }
    ~Stage() {
        // The error_code overload reports a failed removal instead of throwing, which would end
        // the program from inside a destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

void BM_P3After3TriggerFromWatchToContinueButton(benchmark::State& state) {
    log::setConsole(false);
    Stage stage;
    if (stage.scene.empty()) {
        state.SkipWithError("P3After3Trigger is not registered");
        return;
    }
    HeadlessOptions h;
    h.scene = stage.scene;
    h.inputPath = (stage.dir / "watch.input").string();
    // "watch" goes down in frame 61; the last step falls 485.4 s later and the button comes the frame after.
    const long watchFrame = static_cast<long>(kWatchAt * 60) + 1;
    // Adding 0.5 rounds before the cast truncates, so a product just under 29,124 does not lose a
    // frame. The total is 61 + 29,124 + 1 = 29,186 frames.
    h.frames = watchFrame + static_cast<long>(kLength * 60 + 0.5) + 1;
    for (auto _ : state) {
        // Each iteration builds a new Runtime so the story starts from the beginning, and building
        // it is kept out of the measured time.
        state.PauseTiming();
        RuntimeOptions o;
        o.scenesDir = stage.dir.string();
        o.prefsDir = stage.dir.string();
        o.dataDir = stage.dir.string();
        // The registry filled in writeStage was local to it, so this runtime needs the game types
        // registered again to create the trigger from the scene.
        o.registerTypes = game::registerGameTypes;
        auto rt = std::make_unique<Runtime>(o);
        state.ResumeTiming();

        const int rc = runHeadless(*rt, h);

        state.PauseTiming();
        Scene* s = rt->engine().activeScene();
        GameObject* button = s ? s->findByFileId("button") : nullptr;
        // Guards against timing a run that stalled: a missing scene or button, or one still
        // switched off, means the sequence did not reach its end.
        if (rc != 0 || !button || !button->activeSelf()) {
            state.SkipWithError("the run did not end on the continue button");
            break;
        }
        // Destroys the runtime while the clock is stopped. Left to the end of the loop body, its
        // teardown would be timed.
        rt.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = static_cast<double>(*h.frames);
    state.counters["game_s"] = static_cast<double>(*h.frames) / 60.0;
}
// The count is fixed at five because a single iteration already plays 29,186 frames.
BENCHMARK(BM_P3After3TriggerFromWatchToContinueButton)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
