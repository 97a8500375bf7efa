/*
 * Mixes clips into one mono float stream that SDL pulls through a callback. PlayOnce and SyncMusic
 * fetch sample buffers from Samples, which caches them, and then add or change voices while
 * holding the device lock. SDL holds the same lock around Callback, where Mix reads the voices,
 * moves them on and drops finished one-shots. If no device could be opened, device stays 0 and
 * both calls return at once.
 */
#include "app/window/SoundPlayer.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "platform/engine/Audio.h"
#include "platform/engine/Engine.h"

namespace window {

namespace {

constexpr float kPi = 3.14159265358979f;
// Checked in PlayOnce only, though loops count towards it too; SyncMusic adds its loops whatever
// the number.
constexpr size_t kMaxVoices = 24;

// Only names that are plain file names are looked up as files.
bool PlainName(const std::string& name) {
    if (name.empty() || name.size() > 100) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ' ';
    });
}

// A tone of its own for each clip: its pitch from its name, its length from the clip's (a loop
// lasts its whole length; a one-shot at most one second).
std::vector<float> Tone(const engine::AudioClip& clip, bool loop) {
    // An FNV-1a hash of the name, so a clip sounds the same in every run. The remainder below puts
    // its base pitch from 180 to 659 Hz.
    uint32_t hash = 2166136261u;
    for (char c : clip.name) hash = (hash ^ uint8_t(c)) * 16777619u;
    // A one-shot of 3 seconds is cut to 1 and gives 44100 samples; one of 0.01 is raised to 0.05
    // and gives 2205.
    float seconds = loop ? std::clamp(clip.length, 1.0f, 8.0f) : std::clamp(clip.length, 0.05f, 1.0f);
    size_t n = size_t(seconds * SoundPlayer::kRate);
    std::vector<float> out(n);
    float base = 180.0f + float(hash % 480);
    uint32_t noise = hash | 1;
    for (size_t i = 0; i < n; ++i) {
        float t = float(i) / SoundPlayer::kRate;
        if (loop) {
            // A soft two-note pad, faded at both ends so the loop joins without a click.
            float fade = std::min({1.0f, t * 20, (seconds - t) * 20});
            // The note changes every half second: with a base of 200 Hz it goes 200, 250, 200 and
            // so on.
            float note = (size_t(t * 2) % 2) ? base * 1.25f : base;
            out[i] = 0.08f * fade * (std::sin(2 * kPi * note * t) + 0.5f * std::sin(2 * kPi * note * 1.5f * t));
        } else {
            noise = noise * 1664525u + 1013904223u;
            // The low bits of such a generator repeat quickly, so the top 24 are used, scaled to
            // the range -1 to 1.
            float grit = (float(noise >> 8) / float(1 << 24)) * 2 - 1;
            // Dividing by the length brings each one-shot down to exp(-6), about 0.0025, at its
            // end, so short and long ones both die away.
            float decay = std::exp(-t * 6 / seconds);
            // The factor on t bends the pitch downwards; at the end the sine runs at 0.4 of its
            // base frequency.
            out[i] = 0.3f * decay * (0.7f * std::sin(2 * kPi * base * t * (1 - 0.3f * t / seconds)) + 0.3f * grit);
        }
    }
    return out;
}

// Decodes a WAV of whatever format SDL reads and converts it to mono floats at kRate. On failure
// it returns false with SDL's message in why.
bool ReadWav(const std::filesystem::path& file, std::vector<float>& out, std::string& why) {
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(file.c_str(), &spec, &buffer, &length)) {
        why = SDL_GetError();
        return false;
    }
    SDL_AudioStream* stream =
        SDL_NewAudioStream(spec.format, spec.channels, spec.freq, AUDIO_F32SYS, 1, SoundPlayer::kRate);
    // The flush tells the stream that no more input comes, so the tail held back by the resampler
    // is counted and read below.
    bool ok = stream && SDL_AudioStreamPut(stream, buffer, int(length)) == 0 && SDL_AudioStreamFlush(stream) == 0;
    if (ok) {
        out.resize(size_t(SDL_AudioStreamAvailable(stream)) / sizeof(float));
        ok = SDL_AudioStreamGet(stream, out.data(), int(out.size() * sizeof(float))) >= 0;
    }
    if (!ok) why = SDL_GetError();
    if (stream) SDL_FreeAudioStream(stream);
    SDL_FreeWAV(buffer);
    return ok;
}

}  // namespace

SoundPlayer::SoundPlayer(std::filesystem::path assetsDir, std::ostream& err)
    : assetsDir(std::move(assetsDir)), err(err) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        err << "window: no sound: " << SDL_GetError() << '\n';
        return;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &SoundPlayer::Callback;
    want.userdata = this;
    // The final 0 allows no changes to the format: SDL converts for the hardware itself, so Mix
    // can rely on mono floats at kRate without looking at have.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        err << "window: no sound: " << SDL_GetError() << '\n';
        // Undone here because the destructor returns early when device is 0.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // A device opens paused; the callback starts running from here.
    SDL_PauseAudioDevice(device, 0);
}

SoundPlayer::~SoundPlayer() {
    if (device == 0) return;
    // Closing ends the callback before the voices it reads are destroyed.
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The key holds the mode as well as the name, since the made tone differs between loop and
// one-shot. Length is not in the key: a later clip with the same name and mode gets the first
// one's samples.
std::shared_ptr<const std::vector<float>> SoundPlayer::Samples(const engine::AudioClip& clip, bool loop) {
    std::string key = (loop ? "loop:" : "once:") + clip.name;
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    auto samples = std::make_shared<std::vector<float>>();
    std::filesystem::path wav = assetsDir / "sounds" / (clip.name + ".wav");
    std::error_code ec;
    std::string why;
    if (PlainName(clip.name) && std::filesystem::is_regular_file(wav, ec)) {
        if (!ReadWav(wav, *samples, why)) err << "window: sound " << wav.string() << ": " << why << '\n';
    }
    // Still empty when there is no file, it could not be loaded or it holds no sound. The result
    // is cached in each case, so a read error is printed once per key.
    if (samples->empty()) *samples = Tone(clip, loop);
    cache[key] = samples;
    return samples;
}

void SoundPlayer::PlayOnce(const engine::AudioClip& clip, float volume) {
    if (device == 0) return;
    // Fetched before locking, so reading a file does not hold up the audio callback.
    auto samples = Samples(clip, false);
    SDL_LockAudioDevice(device);
    // With 24 voices already playing, the new sound is dropped rather than cutting off another.
    if (voices.size() < kMaxVoices) voices.push_back({samples, 0, volume, false, nullptr});
    SDL_UnlockAudioDevice(device);
}

void SoundPlayer::SyncMusic(const engine::Engine& engine) {
    if (device == 0) return;
    wanted.clear();
    std::vector<std::pair<const engine::AudioSource*, float>> sources;
    auto visit = [&](auto& self, const engine::Node& node) -> void {
        // Returning here leaves out the children too, so a source under an inactive parent falls
        // silent.
        if (!node.ActiveSelf() || node.IsDestroyed()) return;
        for (const auto& c : node.Components())
            if (auto* s = dynamic_cast<const engine::AudioSource*>(c.get());
                s && s->IsAlive() && s->IsEnabled() && s->loop && s->isPlaying && s->clip)
                sources.push_back({s, s->volume});
        for (const auto& child : node.Children()) self(self, *child);
    };
    for (const auto* list : {&engine.Roots(), &engine.Survivors()})
        for (const auto& root : *list) visit(visit, *root);
    std::vector<std::shared_ptr<const std::vector<float>>> made;
    // Built outside the lock, in the order of sources, so made[i] belongs to sources[i] below.
    for (const auto& [source, volume] : sources) made.push_back(Samples(*source->clip.asset, true));

    SDL_LockAudioDevice(device);
    // A loop whose source was not collected stops here; one-shots are left to run out.
    std::erase_if(voices, [&](const Voice& v) {
        return v.loop &&
               std::none_of(sources.begin(), sources.end(), [&](const auto& s) { return s.first == v.source; });
    });
    // A source that already has a voice only gets its new volume, so the music goes on from its
    // position instead of restarting. One-shots have a null source and never match.
    for (size_t i = 0; i < sources.size(); ++i) {
        auto it =
            std::find_if(voices.begin(), voices.end(), [&](const Voice& v) { return v.source == sources[i].first; });
        if (it == voices.end())
            voices.push_back({made[i], 0, sources[i].second, true, sources[i].first});
        else
            it->volume = sources[i].second;
    }
    SDL_UnlockAudioDevice(device);
}

void SoundPlayer::ToggleMute() {
    // The callback reads muted, so the change is made under the lock; without a device there is no
    // callback to guard against.
    if (device) SDL_LockAudioDevice(device);
    muted = !muted;
    if (device) SDL_UnlockAudioDevice(device);
}

void SoundPlayer::Callback(void* self, Uint8* stream, int length) {
    static_cast<SoundPlayer*>(self)->Mix(reinterpret_cast<float*>(stream), length / int(sizeof(float)));
}

void SoundPlayer::Mix(float* out, int count) {
    std::fill(out, out + count, 0.0f);
    for (Voice& v : voices) {
        const std::vector<float>& s = *v.samples;
        // A loop over no samples would wrap to 0 and read past the end.
        if (s.empty()) continue;
        for (int i = 0; i < count; ++i) {
            if (v.position >= s.size()) {
                if (!v.loop) break;
                v.position = 0;
            }
            // The position moves on even while muted, so unmuting picks the music up where it
            // would have been.
            if (!muted) out[i] += s[v.position] * v.volume;
            ++v.position;
        }
    }
    std::erase_if(voices, [](const Voice& v) { return !v.loop && v.position >= v.samples->size(); });
    // Clamped only after the voices are summed, as several loud ones together can pass 1.
    for (int i = 0; i < count; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace window
