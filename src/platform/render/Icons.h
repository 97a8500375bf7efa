#pragma once

// The game's icons, drawn from rounded boxes, rings and triangles, so they stay sharp at every size
// and the game ships no picture files for them: the six supply kinds, the coin, the pause sign, the
// padlock, the title's logo and the loading pictures.

#include <string_view>

#include "platform/render/UiBatch.h"

namespace render {

enum class Icon { None, Bullets, GuidedMissile, Missile, MiniRocket, Laser, Fuel, Coin, Pause, Lock, Logo };

// The icon a sprite stands for, None for any other sprite.
Icon IconOf(std::string_view sprite);
// Draws the icon centred in `box`, as large as its shorter side allows; `alpha` fades it.
void DrawIcon(UiBatch& batch, Icon icon, const Rect& box, float alpha = 1);

// The theatre a loading picture shows: 0 desert, 1 snow, 2 base assault; -1 for any other sprite.
int LoadingTheatre(std::string_view sprite);
// A loading picture over `screen`: sky, dunes or snowfields, and a tank's silhouette.
void DrawLoadingPicture(UiBatch& batch, int theatre, const Rect& screen, float alpha = 1);

}  // namespace render
