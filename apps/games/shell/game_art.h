#pragma once

#include "lib/gfx/canvas.h"

// Bits of drawing that several games have. A line of text has its top and its room from `line`.
namespace GameArt {

// Centred if it fits, else from the left and cut with an ellipsis.
void draw_centered_fit(Canvas& canvas, Rect line, std::string_view text, Color color, FontId font);
// Cut with an ellipsis if need be, and then centred.
void draw_centered_cut(Canvas& canvas, Rect line, std::string_view text, Color color, FontId font);
// Where a text lies when it is centred on the line.
Rect centered_text_box(Rect line, std::string_view text, FontId font);

// A rounded rectangle with an outline.
void draw_plate(Canvas& canvas, Rect area, int radius, Color fill, Color outline);

// A level, upright or diagonal stroke with round ends, made of parallel lines. An even thickness grows by one.
void thick_stroke(Canvas& canvas, Point from, Point to, int thickness, Color color);

} // namespace GameArt
