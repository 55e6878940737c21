#pragma once

#include "lib/gfx/canvas.h"

// The launcher's picture of each game: figures on a rounded tile, which stay recognisable down to 20 pixels.
namespace BrisoletIcons {

void draw_chess_icon(Canvas& canvas, Rect square);
void draw_checkers_icon(Canvas& canvas, Rect square);
void draw_color_cube_icon(Canvas& canvas, Rect square);
void draw_theseus_icon(Canvas& canvas, Rect square);
void draw_rps_icon(Canvas& canvas, Rect square);
void draw_ttt_icon(Canvas& canvas, Rect square);
void draw_skm_icon(Canvas& canvas, Rect square);

} // namespace BrisoletIcons
