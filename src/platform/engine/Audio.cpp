#include "platform/engine/Audio.h"

#include <charconv>

#include "platform/engine/Engine.h"

namespace engine {

namespace {
// Shortest text that reads back as the same float, as the runner prints numbers.
std::string ShortFloat(float v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}
}  // namespace

void AudioSource::Enable(bool on) {
    if (IsEnabled() == on) return;
    SetEnabled(on);
    GetEngine().Print("[audio] " + EscapeText(GetNode().Path()) + (on ? " enabled" : " disabled"));
}

void AudioSource::SetVolume(float value) {
    if (volume == value) return;
    volume = value;
    GetEngine().Print("[audio] " + EscapeText(GetNode().Path()) + " volume " + ShortFloat(value));
}

}  // namespace engine
