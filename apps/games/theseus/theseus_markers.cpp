/*
 * Draws the start ring, the goal's cheese and the light on a reached goal, all scaled from the
 * cell's rectangle. Small cells get a plain dot or corner, larger ones the full marker, and the
 * largest a label too. Nothing is kept between calls, so the caller supplies the age that drives
 * the beat.
 */
#include "apps/games/theseus/theseus_markers.h"

#include "lib/gfx/theme.h"

namespace TheseusMarkers {

namespace {

// The cell sizes from which on the markers are more than a dot and a corner, and have names.
constexpr int WITH_DETAIL = 18, WITH_LABEL = 44;
constexpr int LABEL_INSET = 4, LABEL_H = 15, LABEL_ALPHA = 215;
constexpr int BEAT_TICKS = 40, STEADY_STRENGTH = 160;

constexpr Color RING_INSIDE = Gfx::mix256(Theme::PANEL, Theme::BLUE, 90);
constexpr Color CHEESE_HOLE = Gfx::mix256(Theme::YELLOW, Theme::WINDOW, 141);
constexpr Color CHEESE_RIND = Gfx::mix256(Theme::YELLOW, Theme::ORANGE, 115);

void draw_label(Canvas& canvas, Rect cell, int x, std::string_view label, Color color) {
    if (cell.width() >= WITH_LABEL)
        canvas.text({x, cell.bottom() - LABEL_H}, label, Gfx::alpha(color, LABEL_ALPHA), Gfx::SMALL);
}

void draw_cheese_wedge(Canvas& canvas, Rect cell) {
    // The wedge reaches `reach` either side of its centre, and ends 7 pixels inside the cell's right edge.
    const int reach = std::max(cell.width() / 4, 5), half = reach / 2;
    // In a cell 60 wide, reach is 15 and half is 7, so the centre lies 22 pixels from the right
    // edge and 14 from the top.
    const Point center{cell.right() - 7 - reach, cell.top() + 7 + half};
    const Point heel = center.moved(-reach, half), tip = center.moved(reach, half);
    canvas.tri(heel, tip, center.moved(-reach, -half), Theme::YELLOW);

    const int hole = std::max(cell.width() / 22, 1);
    // Both holes sit below the centre, because the wedge's sloping edge runs through it and only
    // the part beneath is filled.
    canvas.circle(center.moved(-reach / 4, reach / 5), hole, CHEESE_HOLE);
    canvas.circle(center.moved(reach / 5, reach / 3), std::max(hole - 1, 1), CHEESE_HOLE);
    // The rind goes on last, or the fill would cover it.
    canvas.line(heel, tip, CHEESE_RIND);
}

int pulse_strength(Ticks age) {
    // Taking the remainder before the cast keeps the number small however old the pulse is.
    const int phase = static_cast<int>(age % BEAT_TICKS) * 256 / BEAT_TICKS;
    const int wave = 128 - std::abs(phase - 128);
    // A triangle wave: strength is 230 at age 0, 175 at age 10, 120 at age 20, and climbs again
    // until the beat restarts at 40.
    return 230 - wave * 110 / 128;
}

} // namespace

void draw_start_marker(Canvas& canvas, Rect cell) {
    if (cell.width() < WITH_DETAIL) {
        const int radius = std::max(cell.width() / 8, 1);
        canvas.circle(cell.origin().moved(radius + 1, radius + 1), radius, Theme::BLUE);
        return;
    }
    // The minimum of 3 leaves the inner disc, 2 pixels smaller, a radius of at least 1.
    const int radius = std::max(cell.width() / 10, 3);
    const Point center = cell.origin().moved(radius + 5, radius + 5);
    canvas.circle(center, radius, Theme::BLUE);
    // The discs are painted from large to small, so what remains of the blue one is a ring 2
    // pixels wide.
    canvas.circle(center, radius - 2, RING_INSIDE);
    canvas.circle(center, radius / 3, Theme::TEXT);
    draw_label(canvas, cell, cell.left() + LABEL_INSET, "Start", Theme::BLUE);
}

void draw_goal_marker(Canvas& canvas, Rect cell) {
    if (cell.width() < WITH_DETAIL) {
        const Point corner{cell.right() - 1, cell.top() + 1};
        canvas.tri(corner.moved(-3, 0), corner, corner.moved(0, 3), Theme::YELLOW);
        return;
    }
    constexpr std::string_view LABEL = "Goal";
    draw_cheese_wedge(canvas, cell);
    // Subtracting the text's width aligns the label with the right edge, opposite the start label.
    draw_label(canvas, cell, cell.right() - LABEL_INSET - Canvas::text_w(LABEL, Gfx::SMALL), LABEL, Theme::GREEN);
}

void draw_goal_pulse(Canvas& canvas, Rect cell, std::optional<Ticks> age) {
    const int strength = age ? pulse_strength(*age) : STEADY_STRENGTH;
    const int radius = std::max(cell.width() / 6, 2);
    // The fill has a third of the outline's strength: 76 against 230 at the peak of a beat, 53
    // against 160 when steady.
    canvas.rrect(cell.inset(1), radius, Gfx::alpha(Theme::GREEN, strength / 3));
    canvas.rrect_line(cell.inset(std::max(cell.width() / 10, 2)), radius, Gfx::alpha(Theme::GREEN, strength));
}

} // namespace TheseusMarkers
