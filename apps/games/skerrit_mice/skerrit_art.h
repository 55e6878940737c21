#pragma once

#include "apps/games/skerrit_mice/skerrit_board.h"
#include "lib/gfx/canvas.h"

// The pictures of a cell's tile, of the item on it and of the effects over it. They scale with the square, and lose
// their details as it shrinks.
namespace SkerritArt {

// The items bob and pulse in a cycle of so many phases.
constexpr int PHASES = 8;

void draw_wall(Canvas& canvas, Rect square);
void draw_floor(Canvas& canvas, Rect square, int pos);
// Items in neighbouring positions are one phase apart.
void draw_pickup(Canvas& canvas, Rect square, SkerritCell item, int phase, int pos);

// An effect has the stages 1 to 3.
void draw_flash(Canvas& canvas, Rect square, Color color, int stage);
void draw_landing(Canvas& canvas, Rect square, int stage);

} // namespace SkerritArt
