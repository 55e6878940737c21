#pragma once

#include "lib/gfx/canvas.h"

// Bits of drawing that several games have. A line of text has its top and its room from `line`.
namespace GameArt {

// Centred if it fits, else from the left and cut with an ellipsis; hints keep whole (`UI::fit_hints`).
void draw_centered_fit(Canvas& canvas, Rect line, std::string_view text, Color color, FontId font);
// Cut as that is if need be, and then centred.
void draw_centered_cut(Canvas& canvas, Rect line, std::string_view text, Color color, FontId font);
// Where a text lies when it is centred on the line.
Rect centered_text_box(Rect line, std::string_view text, FontId font);

// A rounded rectangle with an outline.
void draw_plate(Canvas& canvas, Rect area, int radius, Color fill, Color outline);

// A level, upright or diagonal stroke with round ends, made of parallel lines. An even thickness grows by one.
void thick_stroke(Canvas& canvas, Point from, Point to, int thickness, Color color);

// A cut gem seen from the side, which reaches so many pixels from its centre to its side.
void draw_gem(Canvas& canvas, Point center, int reach, Color pavilion, Color crown);

// The panel across the top of a window, with a line along its bottom.
void draw_header_band(Canvas& canvas, Rect band);
// The line of a footer band's status text: a little above the middle, within the side margins.
Rect status_line(Rect band, int margin);
// Where the status text lies once cut to its line.
Rect status_box(Rect band, int margin, std::string_view text);
// Clears the band and centres a text on its status line, cut with an ellipsis where it is too long.
void draw_status_band(Canvas& canvas, Rect band, int margin, std::string_view text, Color color);

} // namespace GameArt
