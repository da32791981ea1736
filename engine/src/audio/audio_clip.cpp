// Synthesised clips and WAV decoding.
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <numbers>

#include "engine/assets/assets.h"
#include "engine/audio/module.h"

namespace engine {

namespace {
// One waveform, with or without a sweep, as its own loop: the parameters stay in registers (the output
// could alias them otherwise), the phase step without a sweep is divided once, and the release's division
// is left out before the release, where it would give at least 1. Each sample is bit for bit the one the
// per-sample formula gives, only cheaper: a clip first played before the worker made it is made in a frame.
template <SynthParams::Wave W, bool Sweep>
void render(std::vector<float>& out, int rate, const SynthParams& s, double len) {
    // Negative times count as 0. A stage of length 0 is then never entered, which also keeps its
    // division from having a zero divisor.
    const double attack = std::max(0.f, s.attack), decay = std::max(0.f, s.decay),
                 release = std::max(0.f, s.release);
    const double sustain = std::clamp(double(s.sustain), 0.0, 1.0);
    const double volume = s.volume;
    const float freq = s.freq, freqEnd = s.freqEnd;
    // Phase is counted in cycles, not radians: 441 Hz at 44100 samples a second moves it by 0.01 a
    // sample.
    const double step = double(freq) / rate;
    const double sweepLen = std::max(len, 1e-9);
    double phase = 0;
    // Seed 0 gives the same noise as seed 1.
    std::uint32_t rng = s.seed ? s.seed : 1;
    float* dst = out.data();
    for (std::size_t i = 0, n = out.size(); i < n; ++i) {
        const double t = double(i) / rate;
        double env = 1;
        // Rises from 0 to 1 over the attack, falls to the sustain level over the decay, then
        // holds. With attack 0.01, decay 0.1 and sustain 0.5, t = 0.06 gives 1 - 0.5 * 0.05 / 0.1
        // = 0.75. The release is a further factor on top, so it also fades a clip that ends during
        // its attack or decay.
        if (t < attack)
            env = t / attack;
        else if (t < attack + decay)
            env = 1 - (1 - sustain) * (t - attack) / decay;
        else
            env = sustain;
        // A quotient of positive numbers is below 1 exactly when the dividend is below the divisor.
        if (release > 0 && len - t < release) env *= std::min(1.0, (len - t) / release);
        double x = 0;
        if constexpr (W == SynthParams::Wave::Sine) {
            x = std::sin(2 * std::numbers::pi * phase);
        } else if constexpr (W == SynthParams::Wave::Square) {
            x = phase < 0.5 ? 1 : -1;
        } else if constexpr (W == SynthParams::Wave::Triangle) {
            // Starts at the peak: phase 0 gives 1, 0.25 gives 0 and 0.5 gives -1.
            x = 4 * std::abs(phase - 0.5) - 1;
        } else if constexpr (W == SynthParams::Wave::Saw) {
            x = 2 * phase - 1;
        } else {
            // The product wraps at 32 bits, so a seed repeats its noise exactly. The top 24 bits
            // are used, as the low bits of such a generator repeat quickly; they map to -1 up to
            // just below 1.
            rng = rng * 1664525u + 1013904223u;
            x = double(rng >> 8) / double(1u << 23) - 1.0;
        }
        // The frequency moves linearly over the clip, so 400 to 800 Hz passes 600 Hz halfway.
        // Adding steps up, rather than working the phase out from t, keeps the wave free of jumps
        // while the pitch changes.
        if constexpr (Sweep)
            phase += (freq + (freqEnd - freq) * (t / sweepLen)) / rate;
        else
            phase += step;
        // Keeps the fraction of a cycle, even when one step spans several cycles; floor is called
        // only when the phase has left its range.
        if (!(phase >= 0 && phase < 1)) phase -= std::floor(phase);
        dst[i] = static_cast<float>(std::clamp(x * env * volume, -1.0, 1.0));
    }
}

// A freqEnd of 0 or less means a steady pitch. The choice is made here, once per clip, so the
// sample loop has no branch for it.
template <SynthParams::Wave W>
void renderWave(std::vector<float>& out, int rate, const SynthParams& s, double len) {
    if (s.freqEnd > 0)
        render<W, true>(out, rate, s, len);
    else
        render<W, false>(out, rate, s, len);
}
}  // namespace

// Builds a mono clip wholly from its parameters, so equal parameters give equal samples. Rate and
// length are clamped first, and render gets the clamped length, so a release still ends with the
// last sample.
AudioClip synthesize(std::string name, const SynthParams& s) {
    AudioClip c;
    c.name = std::move(name);
    c.sampleRate = std::clamp(s.sampleRate, 8000, 96000);
    c.channels = 1;
    const double len = std::clamp(double(s.length), 0.0, 60.0);
    // Rounded to the nearest sample: 0.001 s at 44100 is 44.1, so 44 samples.
    c.samples.resize(static_cast<std::size_t>(std::llround(len * c.sampleRate)));
    using W = SynthParams::Wave;
    switch (s.wave) {
        case W::Sine:
            renderWave<W::Sine>(c.samples, c.sampleRate, s, len);
            break;
        case W::Square:
            renderWave<W::Square>(c.samples, c.sampleRate, s, len);
            break;
        case W::Triangle:
            renderWave<W::Triangle>(c.samples, c.sampleRate, s, len);
            break;
        case W::Saw:
            renderWave<W::Saw>(c.samples, c.sampleRate, s, len);
            break;
        case W::Noise:
            renderWave<W::Noise>(c.samples, c.sampleRate, s, len);
            break;
    }
    return c;
}

namespace {
// Little-endian read; the caller must have four bytes there. The top byte is made unsigned before
// the shift, since a byte of 0x80 or more would otherwise run into the sign bit of an int.
std::uint32_t u32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t u16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | (p[1] << 8));
}
}  // namespace

// Walks the chunks to find the format and the data, checks both, then turns the samples into
// floats from -1 to 1. Unknown chunks are skipped, and the checks wait until after the walk, so
// the two may come in either order.
std::optional<AudioClip> decodeWav(std::string name, const std::vector<std::uint8_t>& b, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<AudioClip> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (b.size() < 12 || std::string_view(reinterpret_cast<const char*>(b.data()), 4) != "RIFF" ||
        std::string_view(reinterpret_cast<const char*>(b.data()) + 8, 4) != "WAVE")
        return fail("not a RIFF/WAVE file");
    int format = 0, channels = 0, rate = 0, bits = 0;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string_view id(reinterpret_cast<const char*>(b.data()) + at, 4);
        const std::size_t size = u32(&b[at + 4]);
        const std::size_t body = at + 8;
        // The loop condition guarantees body is within the buffer, so the subtraction cannot wrap;
        // adding size to body instead could overflow where size_t is 32 bits.
        if (size > b.size() - body) {
            if (id != "data") return fail("chunk '" + std::string(id) + "' runs past the end of the file");
            dataSize = b.size() - body;  // a truncated data chunk: keep what is there
            data = &b[body];
            break;
        }
        if (id == "fmt ") {
            // The fields read below end at byte 16, and the sub-format of the extensible form ends
            // at byte 26.
            if (size < 16) return fail("format chunk too short");
            format = u16(&b[body]);
            channels = u16(&b[body + 2]);
            rate = static_cast<int>(u32(&b[body + 4]));
            bits = u16(&b[body + 14]);
            if (format == 0xFFFE && size >= 26) format = u16(&b[body + 24]);  // extensible: the sub-format
        } else if (id == "data") {
            data = &b[body];
            dataSize = size;
        }
        // Chunks start on even offsets, and the padding byte is not counted in size: a chunk of 5
        // bytes moves on by 6.
        at = body + size + (size & 1);
    }
    if (!format) return fail("no format chunk");
    if (!data) return fail("no data chunk");
    const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool flt = format == 3 && bits == 32;
    if (!pcm && !flt)
        return fail("unsupported sample format " + std::to_string(format) + "/" + std::to_string(bits) +
                    " bits");
    if (channels < 1 || channels > 8) return fail("unsupported channel count " + std::to_string(channels));
    if (rate < 1000 || rate > 384000) return fail("unsupported sample rate " + std::to_string(rate));
    AudioClip c;
    c.name = std::move(name);
    c.sampleRate = rate;
    c.channels = channels;
    const std::size_t bytes = std::size_t(bits / 8);
    // A partial frame at the end is dropped: 1003 bytes of 16-bit stereo make 250 frames of 4
    // bytes, with 3 left over.
    const std::size_t frames = dataSize / (bytes * std::size_t(channels));
    c.samples.resize(frames * std::size_t(channels));
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
        const std::uint8_t* p = data + i * bytes;
        float x = 0;
        if (flt) {
            x = std::bit_cast<float>(u32(p));
            // The clamp below would let a NaN through, as each comparison with it is false.
            if (!std::isfinite(x)) x = 0;
        } else if (bits == 8) {
            // 8-bit WAV samples are unsigned with silence at 128, so 0 gives -1 and 255 gives
            // about 0.992.
            x = (float(p[0]) - 128.f) / 128.f;
        } else if (bits == 16) {
            x = float(std::int16_t(u16(p))) / 32768.f;
        } else if (bits == 24) {
            // The three bytes go into the top of the word, and the shift back down copies the
            // sign: FF FF FF becomes 0xFFFFFF00 and then -1.
            const std::int32_t v =
                std::int32_t((p[0] << 8) | (p[1] << 16) | (std::uint32_t(p[2]) << 24)) >> 8;
            x = float(v) / 8388608.f;
        } else {
            x = float(double(std::int32_t(u32(p))) / 2147483648.0);
        }
        // Only float data can lie outside the range; the integer forms are already within it.
        c.samples[i] = std::clamp(x, -1.f, 1.f);
    }
    return c;
}

std::optional<AudioClip> loadWav(std::string name, const std::string& path, std::string* error) {
    auto data = assets::read(path);
    if (!data) {
        if (error) *error = "cannot open '" + path + "'";
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(data->begin(), data->end());
    auto c = decodeWav(std::move(name), bytes, error);
    if (!c && error) *error = path + ": " + *error;
    return c;
}

// Looks the name up on first use and keeps the clip. A failed lookup is not remembered, so a clip
// added to the library later is still found; once found, a replacement in the library goes unseen
// by this reference.
std::shared_ptr<const AudioClip> AudioClipRef::get() const {
    if (clip_ || name_.empty()) return clip_;
    Engine* e = Engine::current();
    AudioSystem* sys = e ? e->service<AudioSystem>() : nullptr;
    if (sys) clip_ = sys->clip(name_);
    return clip_;
}

// Null clears the reference. A name is taken without asking whether the library has it; that shows
// when the clip is played.
bool FieldTraits<AudioClipRef>::set(AudioClipRef& dst, const Value& v, std::string* err) {
    if (v.kind == Value::Kind::Null) {
        dst = AudioClipRef();
        return true;
    }
    if (v.kind != Value::Kind::String) {
        if (err) *err = "expected the name of a clip in the sound library";
        return false;
    }
    dst = AudioClipRef(v.s);
    return true;
}

// An unset reference is written as null, which set reads back as unset.
Value FieldTraits<AudioClipRef>::get(const AudioClipRef& src) {
    return src.name().empty() ? Value{} : Value::string(src.name());
}

}  // namespace engine
