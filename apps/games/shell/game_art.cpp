#include "apps/games/shell/game_art.h"

#include "lib/ui/ui.h"

namespace {

// The step from one line of a stroke to the next.
Point across(Point along) {
    if (along.x == 0)
        return {1, 0};
    if (along.y == 0)
        return {0, 1};
    return {1, -sign(along.x) * sign(along.y)};
}

} // namespace

void GameArt::draw_centered_fit(Canvas& canvas, Rect line, std::string_view text, Color color, FontId font) {
    const Rect box = centered_text_box(line, text, font);
    UI::text_fit(canvas, box.width() <= line.width() ? box.origin() : line.origin(), text, line.width(), color, font);
}

void GameArt::draw_centered_cut(Canvas& canvas, Rect line, std::string_view text, Color color, FontId font) {
    const std::string shown = UI::ellipsis(text, line.width(), font);
    canvas.text(centered_text_box(line, shown, font).origin(), shown, color, font);
}

Rect GameArt::centered_text_box(Rect line, std::string_view text, FontId font) {
    const Size size{Canvas::text_w(text, font), Canvas::font_h(font)};
    return line.with_height(size.height).centered(size);
}

void GameArt::draw_plate(Canvas& canvas, Rect area, int radius, Color fill, Color outline) {
    canvas.rrect(area, radius, fill);
    canvas.rrect_line(area, radius, outline);
}

void GameArt::thick_stroke(Canvas& canvas, Point from, Point to, int thickness, Color color) {
    const int half = std::max(thickness, 1) / 2;
    const Point step = across(to - from);
    for (int line = -half; line <= half; ++line) {
        const Point offset{step.x * line, step.y * line};
        canvas.line(from + offset, to + offset, color);
    }
    canvas.circle(from, half, color);
    canvas.circle(to, half, color);
}
