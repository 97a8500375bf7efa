/*
 * Shows a message one character at a time through a coroutine that waits between characters, and
 * looks up the audio source a node must carry.
 */
#include "onfoot/Typewriter.h"

#include "platform/engine/Audio.h"

namespace onfoot {

namespace {
constexpr double kCharacterSeconds = 0.05;
}

engine::Sequence TypeOut(std::string text, std::string& typed, engine::Ref<engine::Text> label,
                         engine::Ref<engine::AudioSource> source, engine::ClipRef typing) {
    typed.clear();
    for (char c : text) {
        typed += c;
        label->text = typed;
        // Fetched anew for each character; with no source the text goes on in silence.
        if (engine::AudioSource* s = source.Get()) s->PlayOneShot(typing);
        co_await engine::WaitReal{kCharacterSeconds};
    }
}

engine::AudioSource& OwnSource(const engine::Node& node) {
    return node.RequiredComponent<engine::AudioSource>("AudioSource");
}

}  // namespace onfoot
