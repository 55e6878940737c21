#include "apps/games/chess/chess_pieces.h"

#include "apps/games/chess/chess_figures.h"
#include "apps/games/shell/percent_box.h"

namespace {

using namespace ChessFigures;

constexpr int TINY_SIZE = 10, DETAIL_SIZE = 18;

// Below the least size of a figure, a piece is its letter, five pixels square, on a plate of its colour a pixel wider
// all round, which fills the smallest cell: a letter with no plate of its own is lost on a square of its ink's
// colour. Pawn, knight, bishop, rook, queen, king.
constexpr int LETTER_SIDE = 5, PLATE_SIDE = LETTER_SIDE + 2;
constexpr const char* LETTERS[][LETTER_SIDE] = {
    {"####.", "#...#", "####.", "#....", "#...."}, {"#...#", "##..#", "#.#.#", "#..##", "#...#"},
    {"####.", "#...#", "####.", "#...#", "####."}, {"####.", "#...#", "####.", "#..#.", "#...#"},
    {".###.", "#...#", "#.#.#", "#..#.", ".##.#"}, {"#...#", "#..#.", "###..", "#..#.", "#...#"},
};

struct Palette {
    Color fill, ink;
    Color light, shade;
    Color base_light, base_shade;
};

constexpr Palette WHITE{ChessPieces::WHITE_FILL, 0xFF2B2118, 0x8CFFFFFF, 0x649A7E5B, 0x78FFFFFF, 0x5A9A7E5B};
constexpr Palette BLACK{ChessPieces::BLACK_FILL, 0xFFF8F1E5, 0x5AC9BDB4, 0xA0000000, 0x46C9BDB4, 0x96000000};

// Paints shapes into a box in one colour, each grown outwards by some pixels.
struct Brush {
    Canvas& canvas;
    PercentBox box;
    Color color;
    int grow = 0;

    void paint(std::span<const Shape> shapes) const {
        for (const Shape& shape : shapes)
            std::visit(*this, shape);
    }

    void operator()(const Slab& slab) const {
        const Point extent = slab.bottom_right - slab.top_left;
        const Rect area = Rect::at(at(slab.top_left), {box.length(extent.x, 1), box.length(extent.y, 1)});
        canvas.rrect(area.inset(-grow), box.length(slab.radius, 1), color);
    }

    void operator()(const Disc& disc) const {
        canvas.circle(at(disc.center), box.length(disc.radius, 1) + grow, color);
    }

    void operator()(const Triangle& triangle) const {
        const Point a = at(triangle.a), b = at(triangle.b), c = at(triangle.c);
        const Point middle{floor_div(a.x + b.x + c.x, 3), floor_div(a.y + b.y + c.y, 3)};
        const auto spread = [&](Point corner) {
            return corner.moved(sign(corner.x - middle.x) * grow, sign(corner.y - middle.y) * grow);
        };
        canvas.tri(spread(a), spread(b), spread(c), color);
    }

    void operator()(const Line& line) const { canvas.line(at(line.from), at(line.to), color); }

    Point at(Point percent) const { return box.at(percent.x, percent.y); }
};

Color faded(Color color, int alpha) {
    return Gfx::alpha(color, Gfx::alpha_of(color) * alpha / 255);
}

int edge_for(int side) {
    return std::min(side / 32, 2) + 1;
}

// A band across one step of the base.
Slab base_band(int inset, int top, int bottom, int radius) {
    return {{inset + 2, top}, {100 - inset - 2, bottom}, radius};
}

void draw_letter(Canvas& canvas, const Palette& palette, ChessKind kind, Rect cell, int alpha) {
    canvas.fill(cell.centered({PLATE_SIDE, PLATE_SIDE}).intersection(cell), faded(palette.fill, alpha));
    const Point corner = cell.centered({LETTER_SIDE, LETTER_SIDE}).origin();
    const auto& letter = LETTERS[ordinal(kind) - ordinal(ChessKind::PAWN)];
    for (int row = 0; row < LETTER_SIDE; ++row)
        for (int column = 0; column < LETTER_SIDE; ++column)
            if (letter[row][column] == '#')
                canvas.pixel(corner.x + column, corner.y + row, faded(palette.ink, alpha));
}

} // namespace

void ChessPieces::draw(Canvas& canvas, ChessPiece piece, Rect cell, int alpha) {
    const Palette& palette = piece.belongs_to(ChessColor::WHITE) ? WHITE : BLACK;
    if (cell.width() < TINY_SIZE)
        return draw_letter(canvas, palette, piece.kind(), cell, alpha);

    const Figure& figure = ChessFigures::of(piece.kind());
    const int side = PercentBox{cell}.length(figure.scale, 1);
    const PercentBox box{cell.centered({side, side})};
    const auto brush = [&](Color color, int grow = 0) { return Brush{canvas, box, faded(color, alpha), grow}; };

    // The outline is what remains of a larger silhouette in ink.
    brush(palette.ink, edge_for(side)).paint(figure.silhouette);
    brush(palette.fill).paint(figure.silhouette);
    if (side < DETAIL_SIZE)
        return;

    for (const auto& [tone, shape] : figure.shading)
        std::visit(brush(tone == Tone::LIGHT ? palette.light : palette.shade), shape);
    brush(palette.base_light)(base_band(figure.base_inset, 85, 88, 2));
    brush(palette.base_shade)(base_band(figure.base_inset, 91, 93, 2));
    brush(palette.base_light)(base_band(figure.step_inset, 78, 81, 1));
    brush(palette.base_shade)(base_band(figure.step_inset, 83, 85, 1));
    brush(palette.ink).paint(figure.details);
}
