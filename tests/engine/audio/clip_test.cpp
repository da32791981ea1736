// Audio clips: synthesised tones and noise, WAV decoding (good and broken files), the sound library file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <thread>

#include "engine/audio/module.h"
#include "support/world.h"

using namespace engine;

namespace {

std::vector<std::uint8_t> wav(int format, int channels, int rate, int bits,
                              const std::vector<std::uint8_t>& data, bool withData = true) {
    std::vector<std::uint8_t> out;
    auto put = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
    };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    tag("RIFF");
    put(0, 4);  // size: the decoder does not need it
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(format, 2);
    put(channels, 2);
    put(rate, 4);
    put(rate * channels * bits / 8, 4);
    put(channels * bits / 8, 2);
    put(bits, 2);
    if (withData) {
        tag("data");
        put(std::uint32_t(data.size()), 4);
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

TEST(Synth, ToneHasItsLengthPeakAndEnvelope) {
    SynthParams s;
    s.freq = 440;
    s.length = 0.5f;
    s.volume = 0.5f;
    s.attack = 0.1f;
    s.release = 0.1f;
    s.sampleRate = 22050;
    const AudioClip c = synthesize("tone", s);
    EXPECT_NEAR(c.length(), 0.5, 1e-3);
    float peak = 0;
    for (float x : c.samples) peak = std::max(peak, std::abs(x));
    EXPECT_NEAR(peak, 0.5f, 0.02f);
    EXPECT_EQ(c.samples.front(), 0.f);             // attack starts from silence
    EXPECT_LT(std::abs(c.samples.back()), 0.01f);  // release ends in silence
    float early = 0;
    for (int i = 0; i < 200; ++i) early = std::max(early, std::abs(c.samples[i]));
    EXPECT_LT(early, 0.1f);  // still rising 9 ms into a 100 ms attack
}

TEST(Synth, NoiseIsRepeatableBySeed) {
    SynthParams s;
    s.wave = SynthParams::Wave::Noise;
    s.length = 0.1f;
    const AudioClip a = synthesize("a", s), b = synthesize("b", s);
    s.seed = 7;
    const AudioClip c = synthesize("c", s);
    EXPECT_EQ(a.samples, b.samples);
    EXPECT_NE(a.samples, c.samples);
}

// The plain per-sample formula of a synthesised clip (envelope, waveform, phase), kept as the reference the
// engine's faster loops must match bit for bit: the sounds do not change when the loops do.
std::vector<float> referenceSynth(const SynthParams& s) {
    const int rate = std::clamp(s.sampleRate, 8000, 96000);
    const double len = std::clamp(double(s.length), 0.0, 60.0);
    std::vector<float> out(static_cast<std::size_t>(std::llround(len * rate)));
    const double attack = std::max(0.f, s.attack), decay = std::max(0.f, s.decay),
                 release = std::max(0.f, s.release);
    const double sustain = std::clamp(double(s.sustain), 0.0, 1.0);
    double phase = 0;
    std::uint32_t rng = s.seed ? s.seed : 1;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / rate;
        double env = t < attack           ? t / attack
                     : t < attack + decay ? 1 - (1 - sustain) * (t - attack) / decay
                                          : sustain;
        if (release > 0) env *= std::min(1.0, (len - t) / release);
        double x = 0;
        switch (s.wave) {
            case SynthParams::Wave::Sine:
                x = std::sin(2 * std::numbers::pi * phase);
                break;
            case SynthParams::Wave::Square:
                x = phase < 0.5 ? 1 : -1;
                break;
            case SynthParams::Wave::Triangle:
                x = 4 * std::abs(phase - 0.5) - 1;
                break;
            case SynthParams::Wave::Saw:
                x = 2 * phase - 1;
                break;
            case SynthParams::Wave::Noise:
                rng = rng * 1664525u + 1013904223u;
                x = double(rng >> 8) / double(1u << 23) - 1.0;
                break;
        }
        const double f = s.freqEnd > 0 ? s.freq + (s.freqEnd - s.freq) * (t / std::max(len, 1e-9)) : s.freq;
        phase += f / rate;
        phase -= std::floor(phase);
        out[i] = static_cast<float>(std::clamp(x * env * s.volume, -1.0, 1.0));
    }
    return out;
}

TEST(Synth, EveryWaveMatchesThePerSampleFormulaBitForBit) {
    using W = SynthParams::Wave;
    struct Row {
        const char* what;
        float freq, freqEnd, length, attack, decay, release;
        int rate;
    };
    const Row rows[] = {
        {"plain tone", 220.5f, 0, 1.3f, 0.01f, 0.05f, 0.1f, 22050},
        {"a sweep up", 110, 880, 1.1f, 0.2f, 0.3f, 0.4f, 44100},
        {"a sweep down", 2000, 30, 0.9f, 0, 0, 0.5f, 8000},
        {"no release", 55, 0, 0.7f, 0.3f, 0.1f, 0, 22050},
        {"no attack nor decay", 440, 0, 0.6f, 0, 0, 0.2f, 48000},
        {"release longer than the clip", 330, 0, 0.5f, 0.1f, 0.1f, 3, 22050},
        {"attack longer than the clip", 330, 660, 0.5f, 2, 0.5f, 0.1f, 22050},
        {"a step past a whole cycle", 20000, 0, 0.2f, 0.01f, 0.01f, 0.05f, 8000},
        {"silent frequency", 0, 0, 0.3f, 0.01f, 0.05f, 0.1f, 22050},
        {"no length", 440, 0, 0, 0.01f, 0.05f, 0.1f, 22050},
    };
    for (W wave : {W::Sine, W::Square, W::Triangle, W::Saw, W::Noise})
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.what) + ", wave " + std::to_string(int(wave)));
            SynthParams s;
            s.wave = wave;
            s.freq = r.freq;
            s.freqEnd = r.freqEnd;
            s.length = r.length;
            s.attack = r.attack;
            s.decay = r.decay;
            s.release = r.release;
            s.sustain = 0.6f;
            s.volume = 0.8f;
            s.sampleRate = r.rate;
            s.seed = 9;
            const std::vector<float> want = referenceSynth(s);
            const AudioClip c = synthesize("x", s);
            ASSERT_EQ(c.samples.size(), want.size());
            if (!want.empty()) {
                EXPECT_EQ(std::memcmp(c.samples.data(), want.data(), want.size() * sizeof(float)), 0);
            }
        }
}

TEST(Wav, DecodesEverySupportedSampleFormat) {
    struct Row {
        const char* what;
        int format, channels, bits;
        std::vector<std::uint8_t> data;
        std::vector<float> want;
    } rows[] = {
        {"16-bit mono", 1, 1, 16, {0x00, 0x40, 0x00, 0xC0}, {0.5f, -0.5f}},
        {"8-bit mono", 1, 1, 8, {128, 255, 0}, {0.f, 127.f / 128, -1.f}},
        {"16-bit stereo", 1, 2, 16, {0x00, 0x40, 0x00, 0x00}, {0.5f, 0.f}},
        {"24-bit mono", 1, 1, 24, {0x00, 0x00, 0x40}, {0.5f}},
        {"float mono", 3, 1, 32, {}, {0.25f}},
    };
    float q = 0.25f;
    rows[4].data.resize(4);
    std::memcpy(rows[4].data.data(), &q, 4);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::string err;
        auto c = decodeWav("x", wav(r.format, r.channels, 8000, r.bits, r.data), &err);
        ASSERT_TRUE(c) << err;
        EXPECT_EQ(c->channels, r.channels);
        EXPECT_EQ(c->sampleRate, 8000);
        ASSERT_EQ(c->samples.size(), r.want.size());
        for (std::size_t i = 0; i < r.want.size(); ++i) EXPECT_NEAR(c->samples[i], r.want[i], 1e-4);
    }
}

TEST(Wav, BrokenFilesAreRefusedWithAReason) {
    auto good = wav(1, 1, 8000, 16, {0, 0, 1, 0});
    auto truncatedHeader = good;
    truncatedHeader.resize(20);
    auto riffOnly = std::vector<std::uint8_t>{'R', 'I', 'F', 'F'};
    struct Row {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    } rows[] = {
        {"empty", {}, "not a RIFF/WAVE"},
        {"riff only", riffOnly, "not a RIFF/WAVE"},
        {"header cut", truncatedHeader, "runs past the end"},
        {"no data chunk", wav(1, 1, 8000, 16, {}, false), "no data chunk"},
        {"adpcm", wav(2, 1, 8000, 4, {0, 0}), "unsupported sample format"},
        {"no channels", wav(1, 0, 8000, 16, {0, 0}), "unsupported channel count"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::string err;
        EXPECT_FALSE(decodeWav("x", r.bytes, &err));
        EXPECT_NE(err.find(r.reason), std::string::npos) << err;
    }
    // A data chunk cut short keeps the samples that are there.
    auto cut = good;
    cut.resize(cut.size() - 2);
    std::string err;
    auto c = decodeWav("x", cut, &err);
    ASSERT_TRUE(c) << err;
    EXPECT_EQ(c->frames(), 1u);
}

TEST(SoundLibrary, ReadsClipsAndMixersAndReportsBrokenEntries) {
    testing_support::TempDir dir;
    std::ofstream(dir.path() + "/sounds.json") << R"({"clips": {
        "ok": {"synth": {"wave": "square", "freq": 100, "length": 0.2}},
        "loud": {"synth": {"volume": 3}},
        "both": {"synth": {}, "wav": "x.wav"},
        "missing": {"wav": "nowhere.wav"},
        "wave": {"synth": {"wave": "organ"}}
      },
      "mixers": {"M": {"groups": [{"name": "Master"}, {"name": "Music", "parent": "Nope"}],
                       "exposed": {"MasterVolume": "Master", "Ghost": "Nowhere"}}}})";
    // A second file may not take a name the first one defined: the first definition stays.
    std::filesystem::create_directories(dir.path() + "/sounds");
    std::ofstream(dir.path() + "/sounds/level.json") << R"({"clips": {
        "ok": {"synth": {"length": 3}}, "new": {"synth": {"length": 1}}}})";
    AudioSystem sys(false);
    sys.loadLibraries(dir.path());
    EXPECT_EQ(sys.clipCount(), 2u);
    ASSERT_NE(sys.clip("ok"), nullptr);
    EXPECT_NEAR(sys.clip("ok")->length(), 0.2, 1e-3);
    ASSERT_NE(sys.clip("new"), nullptr);
    const std::string all = testing::PrintToString(sys.libraryErrors());
    for (const char* part :
         {"/clips/loud/synth/volume", "/clips/both", "/clips/missing/wav", "/clips/wave/synth/wave",
          "level.json: /clips/ok: clip 'ok' is already defined in", "/mixers/M/groups/1/parent",
          "/mixers/M/exposed/Ghost"})
        EXPECT_NE(all.find(part), std::string::npos) << part;
    ASSERT_NE(sys.mixer("M"), nullptr);
    EXPECT_TRUE(sys.mixer("M")->getFloat("MasterVolume"));
    EXPECT_STREQ(sys.backendName(), "null");
}

// Library clips are synthesised when first asked for: the same samples as synthesising at once, made
// once and then shared.
TEST(SoundLibrary, SynthesisedClipsAreMadeOnFirstUseAndShared) {
    testing_support::TempDir dir;
    std::ofstream(dir.path() + "/sounds.json") << R"({"clips": {
        "hiss": {"synth": {"wave": "noise", "length": 0.25, "volume": 0.4, "seed": 9}}}})";
    AudioSystem sys(false);
    sys.loadLibraries(dir.path());
    EXPECT_EQ(sys.clipCount(), 1u);
    auto first = sys.clip("hiss");
    ASSERT_NE(first, nullptr);
    SynthParams p;
    p.wave = SynthParams::Wave::Noise;
    p.length = 0.25f;
    p.volume = 0.4f;
    p.seed = 9;
    EXPECT_EQ(first->samples, synthesize("hiss", p).samples);
    EXPECT_EQ(sys.clip("hiss"), first);
    EXPECT_EQ(sys.clipCount(), 1u);
    EXPECT_EQ(sys.clip("nothing"), nullptr);
}

// Waits (at most 30 s of wall time, a guard against a hang, not a speed check) until the worker made `n`.
bool workerMade(const AudioSystem& sys, int n) {
    for (int i = 0; i < 3000 && sys.madeAhead() < n; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return sys.madeAhead() >= n;
}

SynthParams tone(float freq, float length) {
    SynthParams p;
    p.wave = SynthParams::Wave::Triangle;
    p.freq = freq;
    p.length = length;
    return p;
}

// The synthesised clips a scene's components name are made on a worker when it loads; the frame that
// plays one gets the same samples as making it there, and clips the scene does not name are left to
// first use.
TEST(SoundLibrary, ClipsASceneNamesAreMadeAheadWithTheSameSamples) {
    testing_support::TempDir dir;
    std::ofstream(dir.path() + "/sounds.json") << R"({"clips": {
        "drone": {"synth": {"wave": "triangle", "freq": 55, "length": 2}},
        "bell": {"synth": {"wave": "sine", "freq": 880, "length": 1}},
        "unused": {"synth": {"wave": "saw", "freq": 110, "length": 1}}}})";
    std::ofstream(dir.path() + "/build.json") << R"({"scenes": ["s"]})";
    std::ofstream(dir.path() + "/s.json") << R"({"scene": "s", "objects": [
        {"id": "a", "name": "A", "components": [{"type": "AudioSource", "clip": "drone", "playOnAwake": false}]},
        {"id": "b", "name": "B", "active": false,
         "components": [{"type": "AudioSource", "clip": "bell", "playOnAwake": false}]}]})";
    testing_support::World w({.scenesDir = dir.path()});
    ASSERT_TRUE(w.load("s"));
    auto& sys = *w.engine().service<AudioSystem>();
    ASSERT_TRUE(workerMade(sys, 2));  // the inactive object's clip too: it may be shown later
    EXPECT_EQ(sys.clipCount(), 3u);
    auto drone = sys.clip("drone");
    ASSERT_NE(drone, nullptr);
    EXPECT_EQ(drone->samples, synthesize("drone", tone(55, 2)).samples);
    EXPECT_EQ(sys.clip("drone"), drone);
    auto unused = sys.clip("unused");
    ASSERT_NE(unused, nullptr);
    EXPECT_EQ(sys.madeAhead(), 2);  // made here, on first use
    EXPECT_EQ(sys.clipCount(), 3u);
}

// The director of the fixture below: on awake, while the scene is still being built, it waits for the
// worker to make every clip the scene names (they were handed over when the file was read); at start it
// turns the music on, as a level's behaviour turns on its music right after the load.
class MusicDirector : public Behaviour {
public:
    Ref<GameObject> music;
    static inline int madeAtAwake = -1;
    static void describe(Describe& d) { d.field("music", &MusicDirector::music); }
    void awake() override {
        const auto* sys = gameObject().scene().engine().service<AudioSystem>();
        workerMade(*sys, 3);
        madeAtAwake = sys->madeAhead();
    }
    void start() override { music->setActive(true); }
};

// The clips a scene file names go to the worker as soon as the file is read, before its objects are
// built: the clip an enabled source plays on awake first, then the rest shortest first, so the long
// music the director turns on at start is made before the first frame, once, with the same samples.
TEST(SoundLibrary, ClipsASceneFileNamesAreMadeWhileItsObjectsAreBuilt) {
    testing_support::TempDir dir;
    std::ofstream(dir.path() + "/sounds.json") << R"({"clips": {
        "dread": {"synth": {"wave": "triangle", "freq": 55, "freqEnd": 52, "length": 8}},
        "hum": {"synth": {"wave": "triangle", "freq": 110, "length": 2}},
        "tick": {"synth": {"wave": "triangle", "freq": 880, "length": 0.1}}}})";
    std::ofstream(dir.path() + "/build.json") << R"({"scenes": ["s"]})";
    std::ofstream(dir.path() + "/s.json") << R"({"scene": "s", "objects": [
        {"id": "director", "components": [{"type": "MusicDirector", "music": "@music"}]},
        {"id": "music", "active": false, "components": [{"type": "AudioSource", "clip": "dread", "loop": true}]},
        {"id": "steps", "components": [{"type": "AudioSource", "clip": "tick", "playOnAwake": false}]},
        {"id": "humming", "components": [{"type": "AudioSource", "clip": "hum"}]}]})";
    MusicDirector::madeAtAwake = -1;
    testing_support::World w({.scenesDir = dir.path(),
                              .registerTypes = [](Registry& r) { r.add<MusicDirector>("MusicDirector"); }});
    ASSERT_TRUE(w.load("s"));
    auto& sys = *w.engine().service<AudioSystem>();
    EXPECT_EQ(MusicDirector::madeAtAwake, 3) << "the worker had the clips before the objects awoke";
    EXPECT_EQ(sys.madeAheadNames(), (std::vector<std::string>{"hum", "tick", "dread"}));
    w.frames(1);
    auto* music = w.scene().findByFileId("music")->getComponent<AudioSource>();
    ASSERT_TRUE(music->isPlaying());
    auto dread = sys.clip("dread");
    ASSERT_NE(dread, nullptr);
    SynthParams p = tone(55, 8);
    p.freqEnd = 52;
    EXPECT_EQ(dread->samples, synthesize("dread", p).samples);
    EXPECT_EQ(sys.madeAhead(), 3) << "each clip made once, by the worker";
    EXPECT_EQ(w.errors(), 0);
}

// Asking for a clip before the worker reaches it makes it at once, and a clip whose parameters are
// replaced after it was queued has the new ones; a system with a long queue still closes.
TEST(SoundLibrary, AClipAskedForOrReplacedBeforeTheWorkerReachesItIsRight) {
    AudioSystem sys(false);
    for (const char* n : {"a", "b", "c", "d"}) sys.addSynthClip(n, tone(200, 3));
    sys.makeAhead({"a", "b", "c", "d", "not-a-clip"});
    sys.addSynthClip("c", tone(300, 0.5f));
    auto d = sys.clip("d");
    auto c = sys.clip("c");
    ASSERT_NE(d, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(d->samples, synthesize("d", tone(200, 3)).samples);
    EXPECT_EQ(c->samples, synthesize("c", tone(300, 0.5f)).samples);
    EXPECT_EQ(sys.clip("a")->samples, synthesize("a", tone(200, 3)).samples);
    EXPECT_EQ(sys.clip("not-a-clip"), nullptr);
    {
        AudioSystem closing(false);
        for (int i = 0; i < 8; ++i) closing.addSynthClip("long" + std::to_string(i), tone(100, 30));
        closing.makeAhead({"long0", "long1", "long2", "long3", "long4", "long5", "long6", "long7"});
    }
}

}  // namespace
