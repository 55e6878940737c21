#pragma once

#include "apps/games/chess/chess_piece.h"
#include "lib/gfx/canvas.h"

// Draws chess pieces at any size, with as much detail as there is room for, and as a letter in a cell too small for
// any figure, so that every kind is told from every other at each size the board is drawn.
namespace ChessPieces {

constexpr Color WHITE_FILL = 0xFFF8F1E5, BLACK_FILL = 0xFF29221F;

void draw(Canvas& canvas, ChessPiece piece, Rect cell, int alpha = 255);

} // namespace ChessPieces
