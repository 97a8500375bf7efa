#pragma once

// The game's sound through SDL audio. A clip plays the WAV file named after it under the assets
// folder (assets/sounds/NAME.wav) when there is one, else a short tone made from its name and
// length. One-shots play over each other; every looping source that plays (the music) loops at
// its volume, so the game's music switch, which disables the source or sets its volume, is heard.
// Without an audio device the game runs silent.

#include <SDL.h>

#include <filesystem>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
struct AudioClip;
class Engine;
}  // namespace engine

namespace window {

class SoundPlayer {
   public:
    SoundPlayer(std::filesystem::path assetsDir, std::ostream& err);
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    bool HasDevice() const { return device != 0; }
    void PlayOnce(const engine::AudioClip& clip, float volume = 1);
    // Makes the loops match the looping sources that play now.
    void SyncMusic(const engine::Engine& engine);
    void ToggleMute();
    bool Muted() const { return muted; }

    // The samples of a clip (mono, kRate a second), made or read once.
    static constexpr int kRate = 44100;
    std::shared_ptr<const std::vector<float>> Samples(const engine::AudioClip& clip, bool loop);

   private:
    struct Voice {
        std::shared_ptr<const std::vector<float>> samples;
        size_t position = 0;
        float volume = 1;
        bool loop = false;
        const void* source = nullptr;  // the looping source it plays for
    };
    static void Callback(void* self, Uint8* stream, int length);
    void Mix(float* out, int count);

    std::filesystem::path assetsDir;
    std::ostream& err;
    SDL_AudioDeviceID device = 0;
    bool muted = false;
    std::map<std::string, std::shared_ptr<const std::vector<float>>> cache;
    std::vector<Voice> voices;  // guarded by the device lock
    std::vector<std::pair<const void*, float>> wanted;
};

}  // namespace window
