// SDL_mixer output: each voice is a mixer channel playing a chunk converted once per clip.
#include <SDL_mixer.h>
#include "sdl_api.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "backend.h"
#include "engine/core/log.h"

namespace engine::audio_detail {
namespace {

// Doubles as the modulus of voice ids: channel() recovers the channel as id % kChannels, so
// start(), channel() and both per-channel tables must use the same number.
constexpr int kChannels = 64;

// The SDL_mixer functions the backend calls. On the desktop the library is opened when a sound device is
// first wanted, not linked: a headless run then never loads it and the codec libraries it brings (a third
// of the process start). Where the platform loads it before the game (Android) it is linked.
#define WF_MIXER_FUNCTIONS(X)                 \
    X(openAudio, Mix_OpenAudio)               \
    X(closeAudio, Mix_CloseAudio)             \
    X(allocateChannels, Mix_AllocateChannels) \
    X(querySpec, Mix_QuerySpec)               \
    X(haltChannel, Mix_HaltChannel)           \
    X(freeChunk, Mix_FreeChunk)               \
    X(quickLoadRaw, Mix_QuickLoad_RAW)        \
    X(playChannelTimed, Mix_PlayChannelTimed) \
    X(volume, Mix_Volume)                     \
    X(pause, Mix_Pause)                       \
    X(resume, Mix_Resume)

struct MixerApi {
#define WF_MIXER_MEMBER(member, fn) decltype(&::fn) member = nullptr;
    WF_MIXER_FUNCTIONS(WF_MIXER_MEMBER)
#undef WF_MIXER_MEMBER
};

// The functions, loaded once; nullptr with `error` set when the library or one of them is missing.
const MixerApi* mixerApi(std::string* error) {
    // Static, so the text outlives the one load attempt: a later call finds `api` null and reports
    // the same reason without trying again. It stands before `api` because the loader writes into
    // it.
    static std::string why;
    static const MixerApi* api = []() -> const MixerApi* {
        // Static because the returned pointer must stay valid for the whole process. A table
        // filled only in part is never handed out, since a missing function returns nullptr
        // instead.
        static MixerApi m;
#if WF_MIXER_LINKED
#define WF_MIXER_LINK(member, fn) m.member = &::fn;
        WF_MIXER_FUNCTIONS(WF_MIXER_LINK)
#undef WF_MIXER_LINK
#else
        void* lib = openLibrary({"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"}, &why);
        if (!lib) {
            why = "SDL_mixer cannot be loaded: " + why;
            return nullptr;
        }
// #fn turns the second column of the list into the symbol to look up, "Mix_OpenAudio" for
// openAudio. The return inside leaves the loader at the first missing symbol.
#define WF_MIXER_LOAD(member, fn)                                             \
    m.member = reinterpret_cast<decltype(m.member)>(librarySymbol(lib, #fn)); \
    if (!m.member) {                                                          \
        why = "SDL_mixer has no " #fn;                                        \
        return nullptr;                                                       \
    }
        WF_MIXER_FUNCTIONS(WF_MIXER_LOAD)
#undef WF_MIXER_LOAD
#endif
        return &m;
    }();
    if (!api && error) *error = why;
    return api;
}

// Takes over a mixer that is already open and closes it on destruction. Voices are ids laid over
// channels; the converted samples are kept per clip and shared by the voices playing it.
class SdlBackend final : public Backend {
public:
    explicit SdlBackend(const MixerApi& mix) : mix_(mix) {
        mix_.allocateChannels(kChannels);
        // The device may run in another format than the one asked for. convert() must produce this
        // one, and start() counts its byte offsets in it.
        mix_.querySpec(&freq_, &format_, &channels_);
        owner_.assign(kChannels, 0);
        partial_.assign(kChannels, nullptr);
    }
    ~SdlBackend() override {
        // Halting comes first, because playing channels still read the chunk memory. The chunks
        // are then freed while the mixer is open; the sample bytes go last, with the vectors in
        // chunks_.
        mix_.haltChannel(-1);
        for (Mix_Chunk* c : partial_)
            if (c) mix_.freeChunk(c);
        for (auto& [clip, conv] : chunks_) mix_.freeChunk(conv.chunk);
        mix_.closeAudio();
        sdl().QuitSubSystem(SDL_INIT_AUDIO);
    }
    const char* name() const override { return "sdl"; }

    int start(const std::shared_ptr<const AudioClip>& clip, double offset, bool loop, float gain) override {
        Converted* conv = convert(clip);
        if (!conv) return -1;
        Mix_Chunk* chunk = conv->chunk;
        Mix_Chunk* part = nullptr;
        if (offset > 0) {
            const int frameBytes = SDL_AUDIO_BITSIZE(format_) / 8 * channels_;
            // Cut down to whole frames before multiplying, so playback never begins between the
            // channels of a frame. At 44100 Hz in 16-bit stereo a frame is 4 bytes, and an offset
            // of 0.5 s skips 22050 * 4 = 88200 bytes.
            const Uint32 skip = Uint32(offset * freq_) * Uint32(frameBytes);
            if (skip >= chunk->alen) return -1;
            // A second chunk header over the same samples, nothing copied; it depends on the
            // cached bytes staying in place.
            part = mix_.quickLoadRaw(chunk->abuf + skip, chunk->alen - skip);
            chunk = part;
        }
        // The first -1 picks a free channel and the last sets no time limit; the loop count is -1
        // for endless, 0 for a single pass.
        const int ch = mix_.playChannelTimed(-1, chunk, loop ? -1 : 0, -1);
        if (ch < 0 || ch >= kChannels) {
            if (part) mix_.freeChunk(part);
            return -1;
        }
        // The channel was free, so nothing reads the part its previous voice played. It could not
        // be freed earlier, because a voice that simply runs out reports nothing here.
        if (partial_[ch]) mix_.freeChunk(partial_[ch]);
        partial_[ch] = part;
        mix_.volume(ch, volume(gain));
        // Unique per start: with next_ at 1 on channel 5 the id is 69, and 69 % 64 is 5 again. The
        // next voice there gets another id, so calls with the old one no longer match owner_.
        const int id = ++next_ * kChannels + ch;
        owner_[ch] = id;
        return id;
    }
    void stop(int v) override {
        if (int ch = channel(v); ch >= 0) {
            mix_.haltChannel(ch);
            // Ids begin at kChannels, so 0 marks a channel nobody owns and a second stop() does
            // nothing.
            owner_[ch] = 0;
        }
    }
    void pause(int v) override {
        if (int ch = channel(v); ch >= 0) mix_.pause(ch);
    }
    void resume(int v) override {
        if (int ch = channel(v); ch >= 0) mix_.resume(ch);
    }
    void setGain(int v, float gain) override {
        if (int ch = channel(v); ch >= 0) mix_.volume(ch, volume(gain));
    }

private:
    struct Converted {
        std::shared_ptr<const AudioClip> clip;  // keeps the key alive
        // The chunk points into this buffer without owning it, so it must not be resized once the
        // chunk exists.
        std::vector<Uint8> bytes;
        Mix_Chunk* chunk = nullptr;
    };
    // Rounds to the nearest of the 0..128 steps and clamps: 0.5 gives 64, 1.5 gives 128.
    static int volume(float gain) { return std::clamp(int(gain * MIX_MAX_VOLUME + 0.5f), 0, MIX_MAX_VOLUME); }
    // The channel a voice still owns (a channel that ran out may have been given to a newer voice).
    int channel(int v) const {
        // Must precede the modulo: -1 % 64 is -1, which would index before the table.
        if (v < 0) return -1;
        const int ch = v % kChannels;
        return owner_[ch] == v ? ch : -1;
    }
    // Converts a clip on first use and returns the cached entry afterwards. Entries stay until the
    // backend is destroyed, and map nodes do not move, so the pointer holds. A failed conversion
    // is not cached and is tried again on the next start.
    Converted* convert(const std::shared_ptr<const AudioClip>& clip) {
        if (!clip || clip->samples.empty()) return nullptr;
        auto it = chunks_.find(clip.get());
        if (it != chunks_.end()) return &it->second;
        SDL_AudioCVT cvt;
        if (sdl().BuildAudioCVT(&cvt, AUDIO_F32SYS, Uint8(clip->channels), clip->sampleRate, format_,
                                Uint8(channels_), freq_) < 0) {
            log::error(std::string("Audio clip '") + clip->name +
                       "' cannot be converted: " + sdl().GetError());
            return nullptr;
        }
        Converted c;
        c.clip = clip;
        const int len = int(clip->samples.size() * sizeof(float));
        // SDL converts in place and may need more room than the input takes, up to len_mult times
        // as much.
        c.bytes.resize(std::size_t(len) * std::size_t(std::max(cvt.len_mult, 1)));
        std::memcpy(c.bytes.data(), clip->samples.data(), std::size_t(len));
        cvt.buf = c.bytes.data();
        cvt.len = len;
        if (cvt.needed && sdl().ConvertAudio(&cvt) < 0) return nullptr;
        // len_cvt is filled in by the conversion only; when the formats already match, the copied
        // bytes are used as they are.
        const Uint32 outLen = cvt.needed ? Uint32(cvt.len_cvt) : Uint32(len);
        c.chunk = mix_.quickLoadRaw(c.bytes.data(), outLen);
        if (!c.chunk) return nullptr;
        // Moving the vector keeps its heap storage, so the chunk's pointer into it stays valid
        // inside the map.
        return &chunks_.emplace(clip.get(), std::move(c)).first->second;
    }
    const MixerApi& mix_;
    int freq_ = 44100, channels_ = 2;
    Uint16 format_ = AUDIO_S16SYS;
    int next_ = 0;
    std::vector<int> owner_;
    std::vector<Mix_Chunk*> partial_;
    std::unordered_map<const AudioClip*, Converted> chunks_;
};

bool openMixer(const MixerApi& mix) {
    // The last argument is the buffer in frames: 1024 at 44100 Hz is about 23 ms.
    return mix.openAudio(44100, AUDIO_S16SYS, 2, 1024) == 0;
}

}  // namespace

std::unique_ptr<Backend> openSdlBackend() {
    std::string why;
    const MixerApi* mix = mixerApi(&why);
    if (!mix) {
        log::warn("No audio: " + why);
        return nullptr;
    }
    if (sdl().InitSubSystem(SDL_INIT_AUDIO) < 0) {
        log::warn(std::string("No audio: ") + sdl().GetError());
        return nullptr;
    }
    if (!openMixer(*mix)) {
        // No sound card: SDL's dummy driver keeps the mixer (and its timing) working without output.
        log::warn(std::string("No audio device (") + sdl().GetError() + "); using the dummy driver");
        // Swaps only the driver; the subsystem reference taken above stays and is given back once,
        // on failure below or by the backend's destructor.
        sdl().AudioQuit();
        if (sdl().AudioInit("dummy") < 0 || !openMixer(*mix)) {
            log::warn(std::string("No audio: ") + sdl().GetError());
            sdl().QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
    }
    return std::make_unique<SdlBackend>(*mix);
}

}  // namespace engine::audio_detail
