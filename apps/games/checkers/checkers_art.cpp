/*
 * Paints pieces, hints and capture flashes mostly as filled circles laid over one another, so the
 * order of the calls is what makes the shadows, rims and rings. Sizes derive from the cell in
 * whole pixels, with lower limits that keep small shapes from vanishing. The king mark comes last
 * on a piece and is partly filled with the body's colour, which is why that colour is passed down
 * to it.
 */
#include "apps/games/checkers/checkers_art.h"

namespace {

struct Palette {
    Color disc, rim, glint;
};

constexpr Palette RED{CheckersArt::RED_DISC, 0xFFFFB3C8, 0x66FFFFFF};
constexpr Palette BLACK{CheckersArt::BLACK_DISC, 0xFFD0D5EA, 0x44FFFFFF};
constexpr Color SHADOW = 0x66000000, SHADE = 0x33000000, GLOW = 0x664C9AFF;
constexpr int MIN_CELL_FOR_STAR = 22;

} // namespace

void CheckersArt::draw_piece_shape(CheckersPiece piece, Point center, bool selected) const {
    const Palette& palette = belongs_to(piece, CheckersPlayer::RED) ? RED : BLACK;
    if (radius_ >= 3)
        canvas_.circle(center.moved(1, 2), radius_, SHADOW);
    if (selected) {
        // The halo lies under the rim, so only what sticks out shows. A cell of 40 gives a radius
        // of 14, a halo of 17 and a glow of 19, still within the half cell of 20.
        const int halo = radius_ + std::max(cell_ / 14, 3);
        canvas_.circle(center, halo + 2, GLOW);
        canvas_.circle(center, halo, Theme::BLUE);
    }
    canvas_.circle(center, radius_, palette.rim);
    canvas_.circle(center, body_radius(), palette.disc);
    if (radius_ >= 6) {
        canvas_.circle(center.moved(radius_ / 5, radius_ / 5), radius_ * 45 / 100, SHADE);
        canvas_.circle(center.moved(-radius_ / 3, -radius_ / 3), radius_ / 4, palette.glint);
    }
    if (is_king(piece))
        draw_king_mark(center, palette.disc);
}

void CheckersArt::draw_king_mark(Point center, Color disc) const {
    const int outer = body_radius() * 64 / 100;
    // Detail grows with the cell: 14 gives a body of 3 and a plain dot, 20 a body of 5 and a ring
    // with a dot, and from 22 on there is a star.
    if (body_radius() < 4) {
        canvas_.circle(center, radius_ / 2, Theme::YELLOW);
    } else if (cell_ < MIN_CELL_FOR_STAR) {
        draw_king_ring(center, outer, 1, disc);
        canvas_.circle(center, radius_ / 5, Theme::YELLOW);
    } else {
        draw_king_ring(center, outer, std::max(radius_ / 9, 1), disc);
        canvas_.text_center(Rect::at(center.moved(-cell_ / 2, -cell_ / 2), {cell_, cell_}), "★", Theme::YELLOW,
                            cell_ >= 40 ? Gfx::TITLE : Gfx::BOLD);
    }
}

void CheckersArt::draw_king_ring(Point center, int outer, int thickness, Color disc) const {
    canvas_.circle(center, outer, Theme::YELLOW);
    canvas_.circle(center, outer - thickness, disc);
}

void CheckersArt::draw_step_hint(Point center) const {
    const int radius = std::max(cell_ / 11, 2);
    canvas_.circle(center, radius + 2, SHADOW);
    canvas_.circle(center, radius + 1, Theme::GREEN);
    canvas_.circle(center, radius - 1, Gfx::mix(Theme::GREEN, Gfx::WHITE, 0.45));
}

void CheckersArt::draw_capture_hint(Point center) const {
    const int outer = std::max(cell_ / 6, 4), ring = std::max(cell_ / 16, 2);
    canvas_.circle(center, outer + 2, SHADOW);
    canvas_.circle(center, outer, Theme::ORANGE);
    canvas_.circle(center, outer - ring, Theme::FIELD);
    canvas_.circle(center, std::max(cell_ / 16, 1), Theme::ORANGE);
}

void CheckersArt::draw_capture_pop(Point center, double progress) const {
    if (progress < 0.15)
        return;
    // Stretches the rest of the hop back to 0 to 1. At progress 0.575 it is about 0.5, so a cell
    // of 40 gets a radius of 10 at about half the starting opacity.
    const double grown = std::min((progress - 0.15) / 0.85, 1.0);
    const int radius = std::max(static_cast<int>(cell_ * (0.14 + 0.24 * grown)), 2);
    canvas_.circle(center, radius, Gfx::alpha(Theme::YELLOW, static_cast<int>((1 - grown) * 190)));
}
