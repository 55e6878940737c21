#pragma once

#include "lib/gfx/color.h"

// The innermost loops of drawing, over `count` neighbouring pixels. Each gives exactly the pixels of Gfx::over or
// Gfx::mix256 applied from left to right, even where a run overlaps its source. Nothing is clipped here.
namespace PixelRuns {

void fill(Color* run, int count, Color color);
// The colour at its own alpha.
void paint(Color* run, int count, Color color);
// The colour at its own alpha, scaled by a coverage byte for each pixel.
void paint_through(Color* run, const uint8_t* coverage, int count, Color color);

void copy(Color* run, const Color* source, int count);
// Every source pixel at one alpha of 1..254.
void blend(Color* run, const Color* source, int count, int alpha);
// Every source pixel at its own alpha, scaled by a positive one.
void blend_per_pixel(Color* run, const Color* source, int count, int alpha);
// Two rows mixed by a weight of 0..256, made opaque.
void mix(Color* run, const Color* upper, const Color* lower, int count, int weight);

} // namespace PixelRuns
