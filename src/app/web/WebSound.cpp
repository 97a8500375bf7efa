/*
 * Turns audio clips into synthesised tones and plays them through the page's Web Audio context.
 * One-shot sounds and music share a cache of buffers: a tone is computed on first use, copied to
 * the JavaScript side under a small id, and played by that id afterwards. Music is not started by
 * events; each sync compares the scene's playing sources with the loops already running, then
 * stops, starts or re-levels the difference. Nothing touches the context until it is running.
 */
#include "app/web/WebSound.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/engine/Audio.h"
#include "platform/engine/Engine.h"

// clang-format off
EM_JS(int, sd_audio_ready, (), {
    return typeof window.sdAudioContext !== "undefined" && window.sdAudioContext.state === "running";
});
// The shift by 2 turns a byte address into a float index of the heap. set() copies the samples, so
// the caller may free them on return.
EM_JS(void, sd_audio_buffer, (int id, const float* samples, int count, int rate), {
    var ctx = window.sdAudioContext;
    var buffer = ctx.createBuffer(1, count, rate);
    buffer.getChannelData(0).set(HEAPF32.subarray(samples >> 2, (samples >> 2) + count));
    (Module.sdBuffers = Module.sdBuffers || {})[id] = buffer;
});
EM_JS(void, sd_audio_play, (int id, float volume), {
    var ctx = window.sdAudioContext;
    var source = ctx.createBufferSource();
    var gain = ctx.createGain();
    gain.gain.value = volume;
    source.buffer = Module.sdBuffers[id];
    source.connect(gain).connect(ctx.destination);
    source.start();
});
// The first call for a key starts the loop; later calls only set its volume, so the music does not
// restart.
EM_JS(void, sd_audio_loop, (int key, int id, float volume), {
    var ctx = window.sdAudioContext;
    var loops = Module.sdLoops = Module.sdLoops || {};
    if (!loops[key]) {
        var source = ctx.createBufferSource();
        var gain = ctx.createGain();
        source.buffer = Module.sdBuffers[id];
        source.loop = true;
        source.connect(gain).connect(ctx.destination);
        source.start();
        loops[key] = {source: source, gain: gain};
    }
    loops[key].gain.gain.value = volume;
});
EM_JS(void, sd_audio_stop, (int key), {
    var loops = Module.sdLoops || {};
    if (loops[key]) {
        // A stopped source node cannot be started again, so the entry goes too and the next loop
        // call builds a new one.
        loops[key].source.stop();
        delete loops[key];
    }
});
// clang-format on

namespace web {

namespace {
constexpr float kPi = 3.14159265358979f;
}

// The desktop's tones (window/SoundPlayer.cpp), so a clip sounds the same on both.
std::vector<float> WebSound::Tone(const engine::AudioClip& clip, bool loop) {
    uint32_t hash = 2166136261u;
    // The name alone picks the pitch, from 180 to 659 Hz, so a clip sounds the same on every run.
    for (char c : clip.name) hash = (hash ^ uint8_t(c)) * 16777619u;
    float seconds = loop ? std::clamp(clip.length, 1.0f, 8.0f) : std::clamp(clip.length, 0.05f, 1.0f);
    size_t n = size_t(seconds * kRate);
    std::vector<float> out(n);
    float base = 180.0f + float(hash % 480);
    uint32_t noise = hash | 1;
    for (size_t i = 0; i < n; ++i) {
        float t = float(i) / kRate;
        if (loop) {
            // Ramps over 1/20 s at both ends bring the seam to silence, so the repeat does not
            // click.
            float fade = std::min({1.0f, t * 20, (seconds - t) * 20});
            float note = (size_t(t * 2) % 2) ? base * 1.25f : base;
            out[i] = 0.08f * fade * (std::sin(2 * kPi * note * t) + 0.5f * std::sin(2 * kPi * note * 1.5f * t));
        } else {
            noise = noise * 1664525u + 1013904223u;
            // The top 24 bits fit a float exactly and map to -1 up to just under 1.
            float grit = (float(noise >> 8) / float(1 << 24)) * 2 - 1;
            float decay = std::exp(-t * 6 / seconds);
            out[i] = 0.3f * decay * (0.7f * std::sin(2 * kPi * base * t * (1 - 0.3f * t / seconds)) + 0.3f * grit);
        }
    }
    return out;
}

int WebSound::Buffer(const engine::AudioClip& clip, bool loop) {
    std::string key = (loop ? "loop:" : "once:") + clip.name;
    if (auto it = buffers.find(key); it != buffers.end()) return it->second;
    // Ids are the cache's size, so they stay unique only while entries are never removed.
    int id = int(buffers.size());
    std::vector<float> samples = Tone(clip, loop);
    sd_audio_buffer(id, samples.data(), int(samples.size()), kRate);
    buffers.emplace(key, id);
    return id;
}

// A sound asked for while muted or before the context runs is dropped, not queued.
void WebSound::PlayOnce(const engine::AudioClip& clip) {
    if (muted || !sd_audio_ready()) return;
    sd_audio_play(Buffer(clip, false), 1);
}

void WebSound::SyncMusic(const engine::Engine& engine) {
    if (!sd_audio_ready()) return;
    std::map<const void*, std::pair<const engine::AudioClip*, float>> wanted;
    auto visit = [&](auto& self, const engine::Node& node) -> void {
        // Returning here skips the whole subtree, so an inactive parent silences its children.
        if (!node.ActiveSelf() || node.IsDestroyed()) return;
        for (const auto& c : node.Components())
            if (auto* s = dynamic_cast<const engine::AudioSource*>(c.get());
                s && s->IsAlive() && s->IsEnabled() && s->loop && s->isPlaying && s->clip && !muted)
                wanted[s] = {s->clip.asset, s->volume};
        for (const auto& child : node.Children()) self(self, *child);
    };
    for (const auto* list : {&engine.Roots(), &engine.Survivors()})
        for (const auto& root : *list) visit(visit, *root);
    for (auto it = playing.begin(); it != playing.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        sd_audio_stop(int(reinterpret_cast<uintptr_t>(it->first)));
        it = playing.erase(it);
    }
    for (const auto& [source, clip] : wanted) {
        auto it = playing.find(source);
        if (it != playing.end() && it->second == clip.second) continue;
        sd_audio_loop(int(reinterpret_cast<uintptr_t>(source)), Buffer(*clip.first, true), clip.second);
        playing[source] = clip.second;
    }
}

// Running loops end at the next SyncMusic, which then wants none; unmuting starts them from the
// beginning.
void WebSound::ToggleMute() { muted = !muted; }

}  // namespace web
