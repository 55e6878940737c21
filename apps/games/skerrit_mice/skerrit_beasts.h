#pragma once

#include "apps/games/skerrit_mice/skerrit_creature.h"
#include "lib/gfx/canvas.h"

// The figures of the mouse and the creatures. Each faces left or, for every other direction, right.
namespace SkerritBeasts {

// It is squashed for a moment when it lands from a jump.
void draw_mouse(Canvas& canvas, Rect square, Point dir, bool squash);
// One that is out of play is a ghost, and a friendly one has a ring around it.
void draw_creature(Canvas& canvas, Rect square, const SkerritCreature& creature, bool friendly);

// The neighbouring cell that the figure reaches into, as a snake's tongue does.
std::optional<int> overhang(const SkerritCreature& creature);

} // namespace SkerritBeasts
