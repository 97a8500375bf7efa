#pragma once

// The game's sound in the browser, through Web Audio: a clip plays a short tone made from its name
// and length, as on the desktop without a WAV file; every looping source that plays (the music)
// loops at its volume. The page makes the AudioContext on the player's first tap (browsers keep
// sound off until then); before it the game is silent.

#include <map>
#include <string>
#include <vector>

namespace engine {
struct AudioClip;
class Engine;
}  // namespace engine

namespace web {

class WebSound {
   public:
    void PlayOnce(const engine::AudioClip& clip);
    // Makes the loops match the looping sources that play now.
    void SyncMusic(const engine::Engine& engine);
    void ToggleMute();
    bool Muted() const { return muted; }

    static constexpr int kRate = 44100;
    // The samples of a clip's tone (mono, kRate a second).
    static std::vector<float> Tone(const engine::AudioClip& clip, bool loop);

   private:
    // The id of the clip's buffer in the page, made once.
    int Buffer(const engine::AudioClip& clip, bool loop);

    bool muted = false;
    std::map<std::string, int> buffers;
    std::map<const void*, float> playing;  // the looping sources heard now, at their volume
};

}  // namespace web
