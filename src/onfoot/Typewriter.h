#pragma once

#include <string>

#include "platform/engine/Assets.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Node.h"
#include "platform/engine/Sequence.h"
#include "platform/engine/Widgets.h"

namespace onfoot {

// Types text into label one character every 0.05 s of real time (so it goes on while the game is
// paused), with the typing sound on source for each; typed holds what is on the label so far. An
// empty text ends at once and leaves the label as it was. The sequence belongs to the component
// that owns typed, so typed outlives it.
engine::Sequence TypeOut(std::string text, std::string& typed, engine::Ref<engine::Text> label,
                         engine::Ref<engine::AudioSource> source, engine::ClipRef typing);

// The audio source of a component's own node, for its clips; a missing one is a fault of the scene.
engine::AudioSource& OwnSource(const engine::Node& node);

}  // namespace onfoot
