#pragma once

#include "platform/engine/Audio.h"
#include "platform/engine/Component.h"
#include "platform/engine/Widgets.h"

// The menu music switch. "GameMusic" remembers the choice; until the player makes one the music
// is as the scene configures it.
class BG_Sound : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<BG_Sound>& c);

    engine::Ref<engine::AudioSource> Bg_ASource;
    // Usable only while the music is off.
    engine::Ref<engine::Button> MusicOn;
    // Usable only while the music is on.
    engine::Ref<engine::Button> MusicOff;

    void SoundSetting(bool value);

   protected:
    void OnEnable() override;
};
