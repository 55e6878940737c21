/*
 * Paints a cell's tile, its item and the effects over it; items and dust go through a SkerritPen,
 * whose coordinates start at the square's middle. Small squares get fewer details, down to a dot,
 * a plain fill or, for effects, nothing. draw_pickup() turns phase and position into a Wave, which
 * moves the pen for the bob and sets the halo's pulse.
 */
#include "apps/games/skerrit_mice/skerrit_art.h"

#include "apps/games/skerrit_mice/skerrit_palette.h"
#include "apps/games/skerrit_mice/skerrit_pen.h"

using namespace SkerritPalette;

namespace {

// Where an item is in its cycle.
struct Wave {
    int phase;

    // One pixel up in phases 0, 1, 6 and 7 and at rest in 2 to 5, half the cycle each.
    SkerritPen bobbing(const SkerritPen& pen) const { return pen.moved(0, phase >= 2 && phase <= 5 ? 0 : -1); }
    bool pulse_high() const { return phase <= 3; }
};

void draw_crumb(const SkerritPen& pen) {
    const int r = pen.part(6, 1), small = std::max(r / 2, 1);
    pen.disc({1, 1}, r, CRUMB_DARK);
    pen.disc({}, r, CRUMB_COLOR);
    if (pen.size >= 14)
        pen.disc({-r / 3, -r / 3}, small, CRUMB_LIGHT);
    if (pen.size >= 18)
        pen.disc({r, -r / 2}, small, CRUMB_COLOR);
}

void draw_cheese(const SkerritPen& pen) {
    const int r = pen.part(3, 2), hole = std::max(r / 3, 1);
    const auto wedge = [&](int drop, Color color) { pen.moved(0, drop).tri({-r, r / 2}, {r, r / 2}, {0, -r}, color); };
    if (pen.size < 14)
        return wedge(0, CHEESE_COLOR);
    wedge(1, CHEESE_DARK);
    wedge(0, CHEESE_COLOR);
    pen.tri({-r / 2, r / 6}, {r / 2, r / 6}, {0, -r / 2}, CHEESE_LIGHT);
    pen.disc({-r / 2, r / 4}, hole, CHEESE_DARK);
    pen.disc({r / 3, r / 3}, hole, CHEESE_DARK);
}

// The box ends at r / 2, where the triangle takes over down to the tip at r: with r = 4 the box
// spans -4 to 2 and the point 2 to 4. The inner pair is a pixel smaller and leaves the dark rim.
void draw_shield_shape(const SkerritPen& pen, int r) {
    const int height = r + r / 2;
    pen.rrect({-r, -r}, {2 * r, height}, std::max(r / 2, 2), SHIELD_DARK);
    pen.tri({-r, r / 2}, {r, r / 2}, {0, r}, SHIELD_DARK);
    pen.rrect({1 - r, 1 - r}, {2 * r - 2, height - 1}, r / 2, SHIELD_COLOR);
    pen.tri({2 - r, r / 2}, {r - 2, r / 2}, {0, r - 1}, SHIELD_COLOR);
    if (r >= 4) {
        pen.fill({-1, -r / 2}, {2, r}, SHIELD_LIGHT);
        pen.fill({-r / 2, -1}, {r, 2}, SHIELD_LIGHT);
    }
}

// The bolt's lower blade is the upper one turned half round.
void draw_speed_shape(const SkerritPen& pen, int r) {
    const Point tip{r / 2, -r}, elbow{-r, r / 5}, heel{r / 6, r / 5};
    const Point inner_tip = tip.moved(-1, 1), inner_elbow = elbow.moved(2, -1), inner_heel = heel.moved(-1, -1);
    // Both dark blades come first; otherwise the second one's rim could cut across the first one's
    // bright face.
    pen.tri(tip, elbow, heel, SPEED_DARK);
    pen.tri(-tip, -elbow, -heel, SPEED_DARK);
    pen.tri(inner_tip, inner_elbow, inner_heel, SPEED_COLOR);
    pen.tri(-inner_tip, -inner_elbow, -inner_heel, SPEED_LIGHT);
}

// The toe points right: for r = 6 the shaft spans -3 to 3, and the foot -3 to 6.
void draw_boots_shape(const SkerritPen& pen, int r) {
    const int back = -r / 2, radius = std::max(r / 4, 1);
    pen.rrect({back, -r}, {r, r + r / 3}, radius, BOOTS_COLOR);
    pen.rrect({back, r / 3}, {r + r / 2, 2 * r / 3}, radius, BOOTS_COLOR);
    pen.fill({back, -r}, {r, r / 3}, BOOTS_LIGHT);
    pen.fill({r / 4, 2 * r / 3}, {r / 2, 1}, BOOTS_DARK);
    pen.fill({back, r / 2}, {r / 3, 1}, BOOTS_DARK);
}

struct PowerUp {
    Color color;
    Color halo;
    void (*draw_shape)(const SkerritPen&, int r);
};
// By cell kind, from the shield on.
constexpr PowerUp POWER_UPS[] = {{SHIELD_COLOR, SHIELD_HALO, draw_shield_shape},
                                 {SPEED_COLOR, SPEED_HALO, draw_speed_shape},
                                 {BOOTS_COLOR, BOOTS_HALO, draw_boots_shape}};

void draw_powerup(const SkerritPen& pen, const PowerUp& look, Wave wave) {
    const int r = pen.part(4, 2);
    if (pen.is_tiny()) {
        pen.dot(look.color);
    } else if (pen.size < 12) {
        pen.disc({}, r, look.color);
        pen.fill({-1, -1}, {1, 1}, WHITE);
    } else {
        pen.disc({}, r + (wave.pulse_high() ? 2 : 1), look.halo);
        look.draw_shape(pen, r);
    }
}

} // namespace

void SkerritArt::draw_wall(Canvas& canvas, Rect square) {
    const int size = square.width(), radius = std::max(size / 5, 2);
    if (size < SkerritPen::SMALLEST_FIGURE)
        return canvas.fill(square, WALL_A);
    // The floor colour shows around the block's rounded corners and in the pixel it is inset by.
    canvas.fill(square, FLOOR_B);
    canvas.rrect(square.inset(1), radius, WALL_A);
    if (size >= 10) {
        canvas.fill(square.inset(3, 2).top_strip(1), WALL_B);
        canvas.fill(square.inset(3, 2).bottom_strip(1), WALL_SHADOW);
    }
    if (size >= 16)
        canvas.rrect_line(square.inset(2), radius - 1, WALL_INNER);
}

void SkerritArt::draw_floor(Canvas& canvas, Rect square, int pos) {
    const Point place = SkerritBoard::place_of(pos);
    // Squares that share an edge differ by 1 in x + y, so they get different colours: place (2, 3)
    // sums to 5 and takes FLOOR_B.
    canvas.fill(square, (place.x + place.y) % 2 == 0 ? FLOOR_A : FLOOR_B);
    if (square.width() >= 16)
        canvas.fill(Rect::at(square.center(), {1, 1}), FLOOR_DOT);
}

void SkerritArt::draw_pickup(Canvas& canvas, Rect square, SkerritCell item, int phase, int pos) {
    const SkerritPen pen = SkerritPen::in(canvas, square);
    // The inner % binds before the +: a crumb at position 6 in phase 7 gets (7 + 2) % 8 = 1, a
    // cheese there (7 + 0) % 8 = 7.
    const Wave wave{(phase + pos % (item == SkerritCell::CRUMB ? 4 : 3)) % PHASES};
    if (item == SkerritCell::CRUMB)
        return pen.is_tiny() ? pen.dot(CRUMB_COLOR) : draw_crumb(wave.bobbing(pen));
    if (item == SkerritCell::CHEESE)
        return pen.is_tiny() ? pen.fill({-1, -1}, {2, 2}, CHEESE_COLOR) : draw_cheese(wave.bobbing(pen));
    // The table is indexed by the distance from SHIELD, so each kind from there on needs a row, in
    // the enum's order.
    if (item >= SkerritCell::SHIELD)
        draw_powerup(wave.bobbing(pen), POWER_UPS[ordinal(item) - ordinal(SkerritCell::SHIELD)], wave);
}

// A ring that widens to the cell's edge as it fades.
void SkerritArt::draw_flash(Canvas& canvas, Rect square, Color color, int stage) {
    // A stage outside 1 to 3 would index outside this table. The opacity falls through 175, 120
    // and 65.
    constexpr int INSETS[] = {3, 1, 0};
    if (square.width() >= SkerritPen::SMALLEST_FIGURE)
        canvas.rrect_line(square.inset(INSETS[stage - 1]), std::max(square.width() / 4, 3),
                          Gfx::alpha(color, 230 - 55 * stage));
}

// Puffs of dust that drift outward and up as they fade.
void SkerritArt::draw_landing(Canvas& canvas, Rect square, int stage) {
    // Each stage lifts the dust by one more pixel, from 0 to 2, and spreads it by one, while its
    // opacity falls from 150 through 90 to 30.
    const SkerritPen pen = SkerritPen::in(canvas, square).moved(0, 1 - stage);
    if (pen.size < 10)
        return;
    const Color dust = Gfx::alpha(CRUMB_LIGHT, 210 - 60 * stage);
    const int spread = pen.size / 4 + stage, puff = pen.part(12, 1);
    pen.disc_pair({spread, pen.size / 5}, puff, dust);
    pen.disc_pair({spread / 2, pen.size / 3}, std::max(puff - 1, 1), dust);
}
