/*
 * Keeps the drawings of the six pieces as constant tables and hands one out by kind. Coordinates
 * run from 0 to 100 in a square box with y growing downwards, so each piece stands on a base at 84
 * to 95. A silhouette of overlapping shapes comes first, light and shade patches go over it, and
 * the knight and the bishop add details. FIGURES joins these lists by spans into the arrays here,
 * which last as long as the program.
 */
#include "apps/games/chess/chess_figures.h"

namespace ChessFigures {

namespace {

using enum Tone;

// clang-format off
// Head, collar, neck, body, base.
constexpr Shape PAWN_SHAPES[] = {
    Disc{{50, 25}, 14},
    Slab{{37, 37}, {63, 45}, 4},
    Slab{{44, 41}, {56, 64}, 6},
    Triangle{{50, 47}, {29, 84}, {71, 84}},
    Slab{{31, 77}, {69, 86}, 3},
    Slab{{24, 84}, {76, 95}, 5},
};
// Light sits up and to the left, shade down and to the right. The head has its centre at 50, 25
// and radius 14; the shadow at 56, 30 with radius 5 reaches about 13 from that centre, so it stays
// just inside. A patch moved further out would show beyond the silhouette.
constexpr Shading PAWN_SHADING[] = {
    {SHADE, Triangle{{50, 49}, {67, 82}, {55, 82}}},
    {LIGHT, Triangle{{49, 53}, {34, 82}, {44, 82}}},
    {LIGHT, Slab{{45, 44}, {50, 62}, 2}},
    {SHADE, Slab{{52, 44}, {55, 63}, 1}},
    {LIGHT, Disc{{45, 20}, 4}},
    {SHADE, Disc{{56, 30}, 5}},
    {LIGHT, Slab{{39, 38}, {61, 40}, 1}},
};

// Base, body, muzzle, nose, head, jaw, ear, mane; the head faces left.
constexpr Shape KNIGHT_SHAPES[] = {
    Slab{{20, 84}, {80, 95}, 5},
    Slab{{27, 77}, {73, 86}, 3},
    Slab{{39, 40}, {69, 83}, 8},
    Triangle{{46, 16}, {20, 50}, {40, 62}},
    Disc{{21, 51}, 6},
    Disc{{47, 31}, 15},
    Disc{{38, 55}, 8},
    Triangle{{41, 24}, {47, 5}, {56, 25}},
    Triangle{{56, 22}, {73, 44}, {71, 82}},
};
constexpr Shading KNIGHT_SHADING[] = {
    {SHADE, Slab{{57, 48}, {67, 80}, 5}},
    {LIGHT, Slab{{42, 54}, {47, 78}, 2}},
    {LIGHT, Disc{{43, 26}, 5}},
    {LIGHT, Disc{{20, 49}, 2}},
    {LIGHT, Triangle{{58, 28}, {67, 44}, {63, 46}}},
};
// The eye and the nostril.
constexpr Shape KNIGHT_DETAILS[] = {Disc{{40, 34}, 2}, Line{{25, 52}, {30, 54}}};

// Base, body, stem, collar, head, mitre point, top ball.
constexpr Shape BISHOP_SHAPES[] = {
    Slab{{22, 84}, {78, 95}, 5},
    Slab{{30, 77}, {70, 86}, 3},
    Triangle{{50, 48}, {30, 84}, {70, 84}},
    Slab{{42, 48}, {58, 74}, 7},
    Slab{{34, 45}, {66, 54}, 4},
    Disc{{50, 31}, 14},
    Triangle{{50, 13}, {37, 36}, {63, 36}},
    Disc{{50, 10}, 3},
};
constexpr Shading BISHOP_SHADING[] = {
    {SHADE, Triangle{{50, 50}, {67, 82}, {55, 82}}},
    {LIGHT, Triangle{{49, 54}, {35, 82}, {45, 82}}},
    {LIGHT, Slab{{44, 50}, {48, 70}, 2}},
    {SHADE, Slab{{53, 50}, {56, 70}, 1}},
    {LIGHT, Disc{{45, 25}, 4}},
    {SHADE, Disc{{56, 35}, 5}},
    {LIGHT, Triangle{{49, 19}, {43, 34}, {47, 34}}},
    {SHADE, Triangle{{52, 20}, {58, 34}, {54, 34}}},
    {LIGHT, Slab{{36, 46}, {64, 48}, 1}},
    {SHADE, Slab{{36, 51}, {64, 53}, 1}},
};
// The slit in the mitre.
constexpr Shape BISHOP_DETAILS[] = {Line{{43, 27}, {57, 41}}};

// Base, tower, ledge, top, three merlons.
constexpr Shape ROOK_SHAPES[] = {
    Slab{{22, 84}, {78, 95}, 5},
    Slab{{29, 77}, {71, 86}, 3},
    Slab{{30, 41}, {70, 84}, 5},
    Slab{{27, 39}, {73, 47}, 4},
    Slab{{25, 27}, {75, 39}, 3},
    Slab{{25, 12}, {37, 31}, 2},
    Slab{{44, 12}, {56, 31}, 2},
    Slab{{63, 12}, {75, 31}, 2},
};
// The tower's strips mirror each other about the middle at 50: 32 to 39 on the left, 61 to 68 on
// the right. Each merlon's highlight keeps one unit from its sides, so 25 to 37 gives 26 to 36.
constexpr Shading ROOK_SHADING[] = {
    {LIGHT, Slab{{32, 44}, {39, 82}, 3}},
    {SHADE, Slab{{61, 44}, {68, 82}, 3}},
    {LIGHT, Slab{{29, 40}, {71, 42}, 1}},
    {SHADE, Slab{{29, 45}, {71, 46}, 1}},
    {LIGHT, Slab{{27, 28}, {73, 31}, 2}},
    {SHADE, Slab{{27, 36}, {73, 38}, 1}},
    {LIGHT, Slab{{26, 13}, {36, 16}, 1}},
    {LIGHT, Slab{{45, 13}, {55, 16}, 1}},
    {LIGHT, Slab{{64, 13}, {74, 16}, 1}},
};

// Base, body, stem, collar, crown band, five crown points, five balls.
constexpr Shape QUEEN_SHAPES[] = {
    Slab{{20, 84}, {80, 95}, 6},
    Slab{{27, 77}, {73, 86}, 3},
    Triangle{{50, 46}, {25, 84}, {75, 84}},
    Slab{{43, 46}, {57, 64}, 8},
    Slab{{31, 48}, {69, 57}, 4},
    Slab{{29, 34}, {71, 50}, 5},
    Triangle{{32, 40}, {18, 25}, {42, 38}},
    Triangle{{41, 39}, {35, 19}, {50, 37}},
    Triangle{{47, 37}, {50, 12}, {54, 37}},
    Triangle{{50, 37}, {65, 19}, {59, 39}},
    Triangle{{58, 38}, {82, 25}, {69, 40}},
    Disc{{18, 24}, 4},
    Disc{{35, 18}, 4},
    Disc{{50, 11}, 4},
    Disc{{65, 18}, 4},
    Disc{{82, 24}, 4},
};
// Each ball's glint lies one unit left of and above the ball's centre: 18, 24 gives 17, 23. A ball
// that moves must take along its glint and the tip of its crown point, one unit below the centre.
constexpr Shading QUEEN_SHADING[] = {
    {SHADE, Triangle{{50, 48}, {71, 82}, {55, 82}}},
    {LIGHT, Triangle{{49, 52}, {31, 82}, {44, 82}}},
    {LIGHT, Slab{{44, 48}, {48, 62}, 2}},
    {SHADE, Slab{{53, 48}, {56, 62}, 1}},
    {LIGHT, Slab{{33, 49}, {67, 51}, 1}},
    {SHADE, Slab{{33, 54}, {67, 56}, 1}},
    {LIGHT, Slab{{31, 35}, {69, 38}, 2}},
    {SHADE, Slab{{31, 46}, {69, 48}, 2}},
    {LIGHT, Triangle{{50, 18}, {48, 35}, {51, 35}}},
    {LIGHT, Disc{{17, 23}, 1}},
    {LIGHT, Disc{{34, 17}, 1}},
    {LIGHT, Disc{{49, 10}, 1}},
    {LIGHT, Disc{{64, 17}, 1}},
    {LIGHT, Disc{{81, 23}, 1}},
};

// Base, body, stem, collar, crown, the cross's upright and bar.
constexpr Shape KING_SHAPES[] = {
    Slab{{20, 84}, {80, 95}, 6},
    Slab{{27, 77}, {73, 86}, 3},
    Triangle{{50, 45}, {25, 84}, {75, 84}},
    Slab{{43, 45}, {57, 64}, 8},
    Slab{{31, 48}, {69, 57}, 4},
    Slab{{31, 35}, {69, 50}, 5},
    Slab{{46, 8}, {54, 37}, 2},
    Slab{{35, 16}, {65, 24}, 2},
};
// The upright of the cross has its light and shade side by side, the bar has them one above the
// other.
constexpr Shading KING_SHADING[] = {
    {SHADE, Triangle{{50, 47}, {71, 82}, {55, 82}}},
    {LIGHT, Triangle{{49, 51}, {31, 82}, {44, 82}}},
    {LIGHT, Slab{{44, 47}, {48, 62}, 2}},
    {SHADE, Slab{{53, 47}, {56, 62}, 1}},
    {LIGHT, Slab{{33, 49}, {67, 51}, 1}},
    {SHADE, Slab{{33, 54}, {67, 56}, 1}},
    {LIGHT, Slab{{33, 36}, {67, 39}, 2}},
    {SHADE, Slab{{33, 46}, {67, 48}, 2}},
    {LIGHT, Slab{{47, 11}, {49, 34}, 1}},
    {SHADE, Slab{{51, 12}, {53, 34}, 1}},
    {LIGHT, Slab{{37, 17}, {63, 19}, 1}},
    {SHADE, Slab{{37, 21}, {63, 23}, 1}},
};

// By kind.
constexpr Figure FIGURES[] = {
    {},
    {72, PAWN_SHAPES, PAWN_SHADING, 24, 31},
    {94, KNIGHT_SHAPES, KNIGHT_SHADING, 20, 27, KNIGHT_DETAILS},
    {92, BISHOP_SHAPES, BISHOP_SHADING, 22, 30, BISHOP_DETAILS},
    {92, ROOK_SHAPES, ROOK_SHADING, 22, 29},
    {98, QUEEN_SHAPES, QUEEN_SHADING, 20, 27},
    {100, KING_SHAPES, KING_SHADING, 20, 27},
};
// clang-format on

} // namespace

// The kind's place in the enum picks the row without a check, so the rows must keep that order and
// a new kind needs its own. NONE gets the empty first row. The two insets repeat the left edges of
// the piece's lowest slabs, 24 and 31 for the pawn, and have to change with them.
const Figure& of(ChessKind kind) {
    return FIGURES[ordinal(kind)];
}

} // namespace ChessFigures
