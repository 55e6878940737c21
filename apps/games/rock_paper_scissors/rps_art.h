#pragma once

#include "apps/games/rock_paper_scissors/rps_rules.h"
#include "lib/gfx/canvas.h"

// The colours of moves and outcomes, and the pictures of the three moves.
namespace RpsArt {

Color color_of(RpsMove move);
Color color_of(RpsOutcome outcome);

// The fill is the colour behind the icon, in which the paper's corner and the scissors' holes are cut out.
void icon(Canvas& canvas, RpsMove move, Point center, int size, Color fill);

} // namespace RpsArt
