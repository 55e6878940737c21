#pragma once

#include <span>
#include <variant>

#include "apps/games/chess/chess_piece.h"
#include "lib/gfx/geometry.h"

// What the six chess pieces look like: lists of simple shapes, in percent of a square box.
namespace ChessFigures {

struct Slab {
    Point top_left, bottom_right;
    int radius;
};

struct Disc {
    Point center;
    int radius;
};

struct Triangle {
    Point a, b, c;
};

struct Line {
    Point from, to;
};

using Shape = std::variant<Slab, Disc, Triangle, Line>;

enum class Tone { LIGHT, SHADE };

struct Shading {
    Tone tone;
    Shape shape;
};

struct Figure {
    int scale; // the box, in percent of the cell
    std::span<const Shape> silhouette;
    std::span<const Shading> shading;
    // How far the lower and the upper step of the base keep from the box's sides.
    int base_inset;
    int step_inset;
    std::span<const Shape> details;
};

const Figure& of(ChessKind kind);

} // namespace ChessFigures
