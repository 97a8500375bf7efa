#pragma once

#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"

namespace engine {

class AudioSource : public Component {
   public:
    static void Describe(ClassBuilder<AudioSource>& c);
    ClipRef clip;
    float volume = 1;
    bool loop = false;
    bool playOnAwake = false;
    bool isPlaying = false;
    void Play();
    void Stop() { isPlaying = false; }
    // Plays a clip once over whatever is playing; printed as "[audio] CLIP".
    void PlayOneShot(const ClipRef& c);
    // The game's music switches: each change is printed as "[audio] PATH enabled|disabled" and
    // "[audio] PATH volume V"; setting what is already set prints nothing.
    void Enable(bool on);
    void SetVolume(float value);

   protected:
    void OnEnable() override;
};

class AudioListener : public Component {
   public:
    static void Describe(ClassBuilder<AudioListener>& c);
};

}  // namespace engine
