/*
 * Draws the mouse from above out of circles, lines and triangles, all placed through at(), which
 * turns offsets along and across the heading into canvas points. The constructor derives the body
 * radius and two shades from the cell size and theme; draw() then paints back to front. Its order
 * matters, since the body has to cover the root of the tail and the inner halves of the ears.
 */
#include "apps/games/theseus/theseus_mouse_figure.h"

#include "lib/gfx/theme.h"

namespace {

// The cell sizes from which on the features appear.
constexpr int WITH_TAIL = 10, WITH_EARS = 12, WITH_TWO_EYES = 16, WITH_NOSE = 26;

} // namespace

TheseusMouseFigure::TheseusMouseFigure(Point center, TheseusRules::Direction heading, int cell_size)
    : center_(center),
      forward_{col_delta(heading), row_delta(heading)},
      size_(cell_size),
      radius_(std::max(cell_size / 6, 2)),
      dark_(Gfx::mix256(Theme::accent(), Theme::WINDOW, 115)),
      light_(Gfx::mix256(Theme::accent(), Theme::TEXT, 128)) {}

// Right of a heading (x, y) is (-y, x), as y grows downward. Facing north, (0, -1), at(3, 1) lands
// 1 to the right of the centre and 3 above it.
Point TheseusMouseFigure::at(int ahead, int right) const {
    return center_.moved(ahead * forward_.x - right * forward_.y, ahead * forward_.y + right * forward_.x);
}

void TheseusMouseFigure::draw(Canvas& canvas) const {
    if (size_ >= WITH_TAIL)
        draw_tail(canvas);
    if (size_ >= WITH_EARS) {
        draw_ears(canvas);
        // One pixel larger than the body painted next, so a dark rim remains around it.
        canvas.circle(center_, radius_ + 1, dark_);
    }
    canvas.circle(center_, radius_, Theme::accent());
    if (size_ >= WITH_NOSE) {
        draw_arrow(canvas);
        canvas.circle(at(radius_ + nose_radius()), nose_radius(), light_);
    } else {
        draw_snout(canvas);
    }
    draw_eyes(canvas);
}

void TheseusMouseFigure::draw_tail(Canvas& canvas) const {
    // The tail starts 2 behind the centre, under the body. In a cell of 36 it runs through (-5, 2)
    // to (-8, 4), counted ahead and right.
    const int length = std::max(size_ / 6, 3), bend = std::max(size_ / 14, 1);
    const Point middle = at(-2 - length / 2, bend);
    const Color color = Gfx::alpha(light_, 210);
    canvas.line(at(-2), middle, color);
    canvas.line(middle, at(-2 - length, 2 * bend), color);
}

void TheseusMouseFigure::draw_ears(Canvas& canvas) const {
    for (const int right : {radius_, -radius_})
        canvas.circle(at(-std::max(radius_ / 3, 1), right), radius_ / 2, light_);
}

void TheseusMouseFigure::draw_arrow(Canvas& canvas) const {
    // The base lies where the nose ends or beyond, and the tip stays at least 2 short of half the
    // cell. A cell of 26 gives radius 4, nose 2, base 8 and tip 10.
    const int tip = std::min(radius_ + size_ / 4, size_ / 2 - 2), base = radius_ + nose_radius() + 2;
    const int half = std::max(size_ / 14, 2);
    canvas.tri(at(tip), at(base, half), at(base, -half), Theme::TEXT);
}

void TheseusMouseFigure::draw_snout(Canvas& canvas) const {
    const int reach = std::max(size_ / 4, 2), half = radius_ / 2;
    canvas.tri(at(radius_ + reach), at(radius_, half), at(radius_, -half), light_);
}

void TheseusMouseFigure::draw_eyes(Canvas& canvas) const {
    if (size_ < WITH_TWO_EYES) {
        // A single pixel, one ahead and one to the right, still shows the heading.
        canvas.fill(Rect::at(at(1, 1), {1, 1}), Theme::WINDOW);
        return;
    }
    const int spread = std::max(radius_ / 2, 2);
    for (const int right : {spread, -spread})
        canvas.circle(at(std::max(radius_ / 3, 1), right), std::max(radius_ / 4, 1), dark_);
}
