#pragma once

#include <optional>

#include "tools/fonts/glyph_image.h"

// Draws a symbol that DejaVu lacks, in the place and size of the font's black square so that it matches the triangles
// beside it. None for a character that is not one of them.
std::optional<GlyphImage> draw_symbol(char32_t code, const GlyphImage& black_square);

// Draws a block element or a box-drawing line to the pixel edges of its cell (the advance by the line), so that
// neighbours join without seams or overlap, with lines as thick as the font's strokes of `pixels`. None for other
// characters.
std::optional<GlyphImage> draw_cell_piece(char32_t code, int advance, int line_height, int pixels);
