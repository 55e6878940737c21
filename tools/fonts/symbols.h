#pragma once

#include <optional>

#include "tools/fonts/glyph_image.h"

// Draws a symbol that DejaVu lacks, in the place and size of the font's black square so that it matches the triangles
// beside it. None for a character that is not one of them.
std::optional<GlyphImage> draw_symbol(char32_t code, const GlyphImage& black_square);
