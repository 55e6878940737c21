#pragma once

#include "apps/games/rock_paper_scissors/rps_rules.h"
#include "lib/gfx/canvas.h"

// The colours of moves and outcomes, and the pictures of the three moves.
namespace RpsArt {

// A value that is no move is drawn as the scissors.
Color color_of(RpsMove move);
Color color_of(RpsOutcome outcome);

// The fill is the colour behind the icon, in which the paper's corner and the scissors' holes are cut out.
void icon(Canvas& canvas, RpsMove move, Point center, int size, Color fill);

// A line `thickness` lines wide, rounded at its ends; each line lies `offset` from the one before.
void stroke(Canvas& canvas, Point from, Point to, int thickness, Color color, Point offset);

} // namespace RpsArt
