/*
 * Draws tokens from left to right, each beginning at the x that drawing the one before returned,
 * with PLAIN replaced by the theme's text colour.
 */
#pragma once

#include <span>

#include "lib/gfx/canvas.h"
#include "lib/gfx/theme.h"
#include "lib/ui/editing/highlighter.h"

// A highlighted line, in the fixed-width font.
inline void draw_tokens(Canvas& canvas, Point place, std::span<const Highlighter::Token> tokens) {
    for (const auto& [text, color] : tokens)
        place.x = canvas.text(place, text, color == Highlighter::PLAIN ? Theme::TEXT : color, Gfx::MONO);
}
