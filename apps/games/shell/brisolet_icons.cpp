/*
 * Paints each game's icon from a few circles, triangles, bars and lines on a rounded coloured
 * tile. Places and sizes are given in percent of the square through PercentBox, so one drawing
 * serves cards and rows alike. Later shapes cover earlier ones, so the order of the calls is part
 * of each picture.
 */
#include "apps/games/shell/brisolet_icons.h"

#include "apps/games/shell/percent_box.h"

namespace {

constexpr Color DARK_PLUM = 0xFF2B2438, MOUSE_PINK = 0xFFF59BB0, CORAL = 0xFFEF5A6F, CHEESE_HOLE = 0xFFE39B2D;

PercentBox draw_icon_tile(Canvas& canvas, Rect square, Color color) {
    const PercentBox tile{square};
    canvas.rrect(square, tile.length(20, 3), color);
    return tile;
}

void draw_disc(Canvas& canvas, Point center, int radius, Color color) {
    // The dark disc shows as a rim around the coloured one, a sixth of the radius wide but at
    // least 1 pixel: a radius of 12 gives a rim of 2, a radius of 3 a rim of 1.
    canvas.circle(center, radius, 0xFF15161F);
    canvas.circle(center, radius - std::max(radius / 6, 1), color);
}

// Sizes and offsets are percentages of the head's radius. At radius 10 the ears have radius 6 and
// sit 7 to each side and 6 up, and the eyes have radius 2.
void draw_mouse_head(Canvas& canvas, Point center, int radius, Color fur) {
    const auto part = [&](int percent) { return radius * percent / 100; };
    // Draws the same circle left and right of the centre line. The radius is held at 1 or more, so
    // at radius 3, where a fifth rounds down to 0, the eyes still show.
    const auto draw_pair = [&](int x, int y, int size, Color color) {
        for (const int side : {-1, 1})
            canvas.circle(center.moved(side * part(x), -part(y)), std::max(size, 1), color);
    };
    const int ear = std::max(part(62), 2);
    draw_pair(72, 66, ear, fur);
    draw_pair(72, 66, ear / 2, MOUSE_PINK);
    // The head goes over the inner parts of the ears, so it must follow them and come before the
    // eyes and nose.
    canvas.circle(center, radius, fur);
    draw_pair(38, 12, radius / 5, DARK_PLUM);
    canvas.circle(center.moved(0, part(34)), std::max(radius / 4, 1), MOUSE_PINK);
}

// A wedge with its right angle at the bottom right.
void draw_cheese(Canvas& canvas, Point top_left, Point bottom_right) {
    canvas.tri({top_left.x, bottom_right.y}, bottom_right, {bottom_right.x, top_left.y}, 0xFFFFC145);
}

void draw_x_mark(Canvas& canvas, Point top_left, Point bottom_right, Color color) {
    canvas.line(top_left, bottom_right, color);
    canvas.line({bottom_right.x, top_left.y}, {top_left.x, bottom_right.y}, color);
}

} // namespace

void BrisoletIcons::draw_chess_icon(Canvas& canvas, Rect square) {
    constexpr Color CREAM = 0xFFF3E9D2;
    const PercentBox tile = draw_icon_tile(canvas, square, 0xFF2B2A4A);
    // Measures from the centre line, so that x and -x end equally far from it however the lengths
    // are rounded.
    const auto beside = [&](int x, int y) { return tile.at(50, y).moved(sign(x) * tile.length(std::abs(x)), 0); };
    canvas.rrect(Rect::at(beside(-27, 70), {tile.length(54), tile.length(13)}), tile.length(5), 0xFFD8C7A8);
    canvas.tri(beside(-17, 70), beside(17, 70), tile.at(50, 34), CREAM);
    canvas.circle(tile.at(50, 27), tile.length(13, 2), CREAM);
    // This band crosses the foot of the body; its height is an eighteenth of the tile, 4 pixels at
    // 72, and at least 1, as at 20.
    canvas.fill(Rect::at(beside(-14, 64), {tile.length(28), std::max(tile.side() / 18, 1)}), CREAM);
}

void BrisoletIcons::draw_checkers_icon(Canvas& canvas, Rect square) {
    const PercentBox tile = draw_icon_tile(canvas, square, 0xFF1F4D46);
    const int radius = tile.length(20, 3);
    // The stack is painted from the bottom up, each disc 14 percent higher than the last, so the
    // upper ones leave only the lower edges of those beneath in view.
    draw_disc(canvas, tile.at(50, 70), radius, 0xFF8F2A3C);
    draw_disc(canvas, tile.at(50, 56), radius, 0xFFC93C52);
    draw_disc(canvas, tile.at(50, 42), radius, CORAL);
    canvas.circle(tile.at(50, 42), radius / 2, 0xFFF7A3AE);
}

void BrisoletIcons::draw_color_cube_icon(Canvas& canvas, Rect square) {
    const PercentBox tile = draw_icon_tile(canvas, square, 0xFF23243A);
    // The three faces of the cube share these seven corners and meet at the middle one, so moving
    // a corner moves each face that touches it and opens no gap.
    const Point top = tile.at(50, 15), middle = tile.at(50, 48), bottom = tile.at(50, 85);
    const Point upper_left = tile.at(18, 33), upper_right = tile.at(82, 33);
    const Point lower_left = tile.at(18, 70), lower_right = tile.at(82, 70);
    // Each face is two triangles in two shades of one colour: yellow on top, green on the left,
    // red on the right.
    canvas.tri(top, upper_right, middle, 0xFFFFD166);
    canvas.tri(top, middle, upper_left, 0xFFFFE29A);
    canvas.tri(upper_left, middle, lower_left, 0xFF3DD68C);
    canvas.tri(middle, bottom, lower_left, 0xFF2BB673);
    canvas.tri(middle, upper_right, lower_right, 0xFFE5245E);
    canvas.tri(middle, lower_right, bottom, 0xFFC41D4F);
}

void BrisoletIcons::draw_theseus_icon(Canvas& canvas, Rect square) {
    const PercentBox tile = draw_icon_tile(canvas, square, 0xFF35305E);
    draw_mouse_head(canvas, tile.at(41, 56), tile.length(20, 3), 0xFFF1E7D0);
    draw_cheese(canvas, tile.at(68, 52), tile.at(92, 82));
    // The hole has to lie inside the wedge: at 83 percent across, the slanting edge is at about 63
    // percent down, so 73 is within the cheese.
    canvas.circle(tile.at(83, 73), tile.length(6, 1), CHEESE_HOLE);
}

void BrisoletIcons::draw_rps_icon(Canvas& canvas, Rect square) {
    const PercentBox tile = draw_icon_tile(canvas, square, 0xFF264653);
    canvas.circle(tile.at(22, 52), tile.length(13, 2), 0xFFF4A261);
    canvas.rrect(Rect::at(tile.at(38, 37), {tile.length(24), tile.length(30)}), tile.length(5, 1), 0xFFA8DADC);
    // The cross is widened from a single column at 78 percent by 12 to each side, so it spans 66
    // to 90.
    const int spread = tile.length(12);
    draw_x_mark(canvas, tile.at(78, 36).moved(-spread, 0), tile.at(78, 68).moved(spread, 0), 0xFFE9C46A);
}

void BrisoletIcons::draw_ttt_icon(Canvas& canvas, Rect square) {
    constexpr Color BARS = 0xFF5A5F73;
    const PercentBox tile = draw_icon_tile(canvas, square, DARK_PLUM);
    const int stroke = tile.length(5, 1), span = tile.length(60), ring = tile.length(8, 2);
    for (const int percent : {20, 40}) {
        // Half the stroke is taken off to centre each bar on its grid line. On a tile of 100
        // pixels the stroke is 5 and the first offset 18, so the bar covers 38 to 42, about the
        // line at 40.
        const int offset = tile.length(percent) - stroke / 2;
        canvas.fill(Rect::at(tile.at(20, 20).moved(offset, 0), {stroke, span}), BARS);
        canvas.fill(Rect::at(tile.at(20, 20).moved(0, offset), {span, stroke}), BARS);
    }
    // The board runs from 20 to 80 percent in cells of 20, so 23 to 36 lies within the first cell
    // and 64 to 77 within the last.
    draw_x_mark(canvas, tile.at(23, 23), tile.at(36, 36), CORAL);
    canvas.circle(tile.at(50, 50), ring, 0xFF6EC6FF);
    // A disc in the tile's own colour turns the one beneath into a ring as thick as the stroke; if
    // the tile's colour changes, this must change too.
    canvas.circle(tile.at(50, 50), std::max(ring - stroke, 1), DARK_PLUM);
    draw_x_mark(canvas, tile.at(64, 64), tile.at(77, 77), CORAL);
}

void BrisoletIcons::draw_skm_icon(Canvas& canvas, Rect square) {
    const PercentBox tile = draw_icon_tile(canvas, square, 0xFF23395B);
    canvas.line(tile.at(13, 72), tile.at(4, 64), MOUSE_PINK);
    draw_mouse_head(canvas, tile.at(30, 58), tile.length(18, 3), 0xFFD7DCEA);
    draw_cheese(canvas, tile.at(53, 43), tile.at(92, 82));
    canvas.circle(tile.at(73, 73), tile.length(6, 1), CHEESE_HOLE);
    canvas.circle(tile.at(85, 62), tile.length(5, 1), CHEESE_HOLE);
}
