#pragma once

#include "apps/games/skerrit_mice/skerrit_game.h"
#include "lib/gfx/canvas.h"

// The mice game's counters, as the window's header shows them.
namespace SkerritHud {

// Score, lives, crumbs and cheese, from the row's corner on. In a narrow row they lose their words.
void draw_chips(Canvas& canvas, Rect row, bool compact, const SkerritGame& game);
// One badge for each power that the mouse has, from an edge leftward. Answers the edge that they leave.
int draw_power_badges(Canvas& canvas, int right, const SkerritGame::Powers& powers);

} // namespace SkerritHud
