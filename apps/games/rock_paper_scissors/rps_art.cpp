/*
 * Builds the pictures of the moves from circles, triangles and lines around one centre, and picks
 * the colours of moves and outcomes. Nothing is ever erased: a hole or a cut corner is painted
 * over in the colour behind the icon, so the order of the shapes matters.
 */
#include "apps/games/rock_paper_scissors/rps_art.h"

#include "lib/gfx/theme.h"

namespace {

// Indexed by the ordinal of the move, so the order must follow the enum; the same holds for the
// outcomes below.
constexpr Color MOVE_COLORS[] = {0xFFF59E0B, 0xFF4C9AFF, 0xFF38D6C4};
constexpr Color OUTCOME_COLORS[] = {Theme::GREEN, Theme::ORANGE, Theme::DIM};

// An icon in the making. Its proportions are fractions of its radius.
struct MoveIcon {
    Canvas& canvas;
    Point center;
    // Whole pixels, so fractions multiply before they divide: 3 * r / 5 is 4 for a radius of 8,
    // where 3 / 5 * r would be 0.
    int r;
    Color color;
    Color fill;

    Point at(int x, int y) const { return center.moved(x, y); }
    Color lighter(double amount) const { return Gfx::mix(color, Gfx::WHITE, amount); }
    Color darker(double amount) const { return Gfx::mix(color, Gfx::BLACK, amount); }

    void draw_rock() const {
        const Color dark = darker(0.3);
        canvas.circle(center, r, color);
        canvas.tri(at(-3 * r / 5, -r / 5), at(-r / 6, -4 * r / 5), at(r / 2, -r / 3), lighter(0.34));
        canvas.tri(at(r / 4, r / 4), at(4 * r / 5, 0), at(r / 2, 3 * r / 5), dark);
        canvas.line(at(-r / 2, r / 3), at(r / 4, 4 * r / 5), dark);
    }

    void draw_paper() const {
        const int half_w = 3 * r / 5, half_h = 4 * r / 5, fold = std::max(half_w, 3);
        const Point corner = at(half_w, -half_h);
        canvas.rrect(Rect::centered_on(center, {2 * half_w, 2 * half_h}), std::max(r / 5, 2), color);
        // The background cuts the corner off, one pixel beyond the sheet so that no edge of it is
        // left; the lighter fold then covers the inner half.
        canvas.tri(corner.moved(-fold, -1), corner.moved(1, -1), corner.moved(1, fold), fill);
        canvas.tri(corner.moved(-fold, 0), corner.moved(0, fold), corner.moved(-fold, fold), lighter(0.45));
        if (r >= 8) {
            const Color ink = darker(0.25);
            canvas.line(at(r / 4 - half_w, -r / 5), at(half_w - r / 3, -r / 5), ink);
            canvas.line(at(r / 4 - half_w, r / 7), at(half_w - r / 4, r / 7), ink);
        }
    }

    void draw_scissors() const {
        // A radius of 20 gives a ring of 6 and a hole of 1. A radius of 4 gives 2 and 0, and the
        // handle stays solid.
        const int ring = std::max(3 * r / 10, 2), hole = ring - std::max(r / 4, 2);
        const auto handle = [&](int side) { return at(side * (11 * r / 20), 3 * r / 5); };
        for (const int side : {1, -1})
            canvas.line(at(-side * (3 * r / 4), -4 * r / 5), handle(side), color);
        // Drawn after the blades, so that the holes cover the blade ends running into them.
        for (const int side : {1, -1}) {
            canvas.circle(handle(side), ring, color);
            if (hole > 0)
                canvas.circle(handle(side), hole, fill);
        }
        canvas.circle(center, std::max(r / 8, 1), darker(0.35));
    }
};

} // namespace

Color RpsArt::color_of(RpsMove move) {
    return MOVE_COLORS[ordinal(Rps::is_valid(move) ? move : RpsMove::SCISSORS)];
}

Color RpsArt::color_of(RpsOutcome outcome) {
    return OUTCOME_COLORS[ordinal(Rps::or_draw(outcome))];
}

void RpsArt::icon(Canvas& canvas, RpsMove move, Point center, int size, Color fill) {
    // The radius is at least 4, so an icon asked for at size 6 comes out larger than that.
    const MoveIcon icon{canvas, center, std::max(size / 2, 4), color_of(move), fill};
    if (move == RpsMove::ROCK)
        icon.draw_rock();
    else if (move == RpsMove::PAPER)
        icon.draw_paper();
    else
        icon.draw_scissors();
}

void RpsArt::stroke(Canvas& canvas, Point from, Point to, int thickness, Color color, Point offset) {
    // The lines lie evenly about the middle one: a thickness of 5 draws lines -2 to 2. A thickness
    // of 1 or less draws a single line without round ends.
    const int half = std::max(thickness, 1) / 2;
    for (int line = -half; line <= half; ++line) {
        const Point shift{offset.x * line, offset.y * line};
        canvas.line(from + shift, to + shift, color);
    }
    if (half >= 1) {
        canvas.circle(from, half, color);
        canvas.circle(to, half, color);
    }
}
