/*
 * Applies the stored volume and music choice whenever the component is enabled. SoundSetting
 * switches the source, the two buttons and the stored choice together.
 */
#include "frontend/BG_Sound.h"

#include "platform/engine/Reflection.h"
#include "platform/store/PrefStore.h"
#include "state/GlobalClass.h"

namespace {
constexpr int kMusicOn = 1;
constexpr int kMusicOff = 2;
}  // namespace

void BG_Sound::Describe(engine::ClassBuilder<BG_Sound>& c) {
    c.Configured("Bg_ASource", &BG_Sound::Bg_ASource)
        .Configured("MusicOn", &BG_Sound::MusicOn)
        .Configured("MusicOff", &BG_Sound::MusicOff)
        .Op("SoundSetting", &BG_Sound::SoundSetting);
}

void BG_Sound::OnEnable() {
    Bg_ASource->SetVolume(Keys::Read(Prefs(), Keys::Volume));
    // A value that is neither 1 nor 2 leaves the source and both buttons as they are.
    int music = Keys::Read(Prefs(), Keys::GameMusic);
    if (music == kMusicOn)
        SoundSetting(true);
    else if (music == kMusicOff)
        SoundSetting(false);
}

void BG_Sound::SoundSetting(bool value) {
    engine::AudioSource& source = *Bg_ASource;
    source.Enable(value);
    // Read back from the source, so one button is usable and the other is not.
    MusicOn->interactable = !source.IsEnabled();
    MusicOff->interactable = source.IsEnabled();
    Keys::Write(Prefs(), Keys::GameMusic, value ? kMusicOn : kMusicOff);
}
