#pragma once

#include "tools/draw_maze_pictures/sketch.h"

// The maze on top of its cabinet of relays, seen from above and in front.
Sketch draw_machine();
// The mouse from the side, with the floor cut open to show the electromagnet that leads it.
Sketch draw_mouse();
