/*
 * Draws the shapes and lines of text that the games share, on the canvas it is given and without
 * any state of its own. Centred text is placed by centered_text_box, which status_box uses as
 * well, so a reported status box follows the same arithmetic as the drawing. Thick strokes are
 * sets of parallel lines whose spacing comes from line_offset.
 */
#include "apps/games/shell/game_art.h"

#include "lib/ui/ui.h"

namespace {

// How far one of a stroke's lines lies from the middle one. Diagonals step across and down in turn: both at once would
// leave every other pixel unpainted.
Point line_offset(Point along, int line) {
    if (along.x == 0)
        return {line, 0};
    if (along.y == 0)
        return {0, line};
    // For a stroke down to the right, lines -1, 0, 1, 2 and 3 are offset by (0, 1), (0, 0), (1,
    // 0), (1, -1) and (2, -1): one pixel step at a time.
    const int down = floor_div(line, 2);
    return {line - down, -sign(along.x) * sign(along.y) * down};
}

} // namespace

void GameArt::draw_centered_fit(Canvas& canvas, Rect line, std::string_view text, Color color, FontId font) {
    const Rect box = centered_text_box(line, text, font);
    // The box is measured from the uncut text. One wider than the line would begin left of it, so
    // the text then starts at the line's own origin.
    canvas.text(box.width() <= line.width() ? box.origin() : line.origin(), UI::fit_hints(text, line.width(), font),
                color, font);
}

void GameArt::draw_centered_cut(Canvas& canvas, Rect line, std::string_view text, Color color, FontId font) {
    // The text is cut before it is measured, so that what remains of it is centred.
    const std::string shown = UI::fit_hints(text, line.width(), font);
    canvas.text(centered_text_box(line, shown, font).origin(), shown, color, font);
}

Rect GameArt::centered_text_box(Rect line, std::string_view text, FontId font) {
    const Size size{Canvas::text_w(text, font), Canvas::font_h(font)};
    // Lowering the line to the font's height first leaves only the centring across; the text stays
    // at the line's top.
    return line.with_height(size.height).centered(size);
}

void GameArt::draw_plate(Canvas& canvas, Rect area, int radius, Color fill, Color outline) {
    canvas.rrect(area, radius, fill);
    canvas.rrect_line(area, radius, outline);
}

void GameArt::thick_stroke(Canvas& canvas, Point from, Point to, int thickness, Color color) {
    const int half = std::max(thickness, 1) / 2;
    // Diagonal lines lie closer together by the root of two.
    const int reach = from.x != to.x && from.y != to.y ? half * 7 / 5 : half;
    // A thickness of 11 gives a half of 5: 11 lines when level or upright, and 15 on a diagonal,
    // where reach is 7. A thickness of 1 or less gives a single line.
    for (int line = -reach; line <= reach; ++line) {
        const Point offset = line_offset(to - from, line);
        canvas.line(from + offset, to + offset, color);
    }
    canvas.circle(from, half, color);
    canvas.circle(to, half, color);
}

void GameArt::draw_gem(Canvas& canvas, Point center, int reach, Color pavilion, Color crown) {
    // With a reach of 40 the top lies 30 above the centre, the girdle 10 above it and the point 40
    // below. The crown's four corners are filled as two triangles.
    const int top = -reach * 3 / 4, girdle = -reach / 4;
    const Point left = center.moved(-reach, girdle), right = center.moved(reach, girdle);
    const Point top_left = center.moved(-reach / 2, top);
    canvas.tri(left, right, center.moved(0, reach), pavilion);
    canvas.tri(top_left, center.moved(reach / 2, top), right, crown);
    canvas.tri(top_left, left, right, crown);
}

void GameArt::draw_header_band(Canvas& canvas, Rect band) {
    canvas.fill(band, Theme::PANEL);
    canvas.fill(band.bottom_strip(1), Theme::BORDER);
}

Rect GameArt::status_line(Rect band, int margin) {
    // The 6 pixels taken off the bottom raise the text by about 3.
    const Rect room = band.inset(margin, 0, margin, 6);
    return room.centered({room.width(), Canvas::font_h()});
}

Rect GameArt::status_box(Rect band, int margin, std::string_view text) {
    const Rect line = status_line(band, margin);
    return centered_text_box(line, UI::fit_hints(text, line.width()), Gfx::UI);
}

void GameArt::draw_status_band(Canvas& canvas, Rect band, int margin, std::string_view text, Color color) {
    canvas.fill(band, Theme::WINDOW);
    draw_centered_cut(canvas, status_line(band, margin), text, color, Gfx::UI);
}
