#pragma once

#include "apps/games/color_cube/cube_geometry.h"
#include "lib/gfx/canvas.h"

// The looks of the cube's stickers and of the labels of its faces.
namespace ColorCubeArt {

Color sticker_color(CubeColor color);
// The colour of a face's centre, which its controls and labels share.
Color face_color(int face);

void sticker(Canvas& canvas, Rect square, Color color);
void face_letter(Canvas& canvas, Rect box, int face);
// Where that letter lies, as high as its font's lines.
Rect face_letter_box(Rect box, int face);

} // namespace ColorCubeArt
