#pragma once

// The renderer's small pieces: colours, the radial fill's fan and where a top banner ends.

#include <vector>

#include "platform/engine/Assets.h"
#include "platform/render/UiBatch.h"
#include "platform/sdk/AdViews.h"

namespace render {

Rgba ToRgba(const engine::Color& c, float alpha = 1);
inline engine::Color Times(const engine::Color& a, const engine::Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
// A sprite with no colour of its own and no texture is drawn in one made from its name, so every
// screen reads before it has its art: words of the name pick a tone, any other name a muted
// colour of its own.
engine::Color NamedColor(const std::string& name);
// Clockwise from the top, `fill` of a whole turn.
void RadialFill(UiBatch& batch, const Rect& rect, float fill, Rgba color, GLuint texture);
// The bottom of the banner across the top of the reference screen, 0 when none shows.
float BannerBottom(const std::vector<AdView>& ads);

}  // namespace render
