/*
 * Draws a tool's icon around a given centre in the caller's colour: lines and discs for the brush
 * and line tools, outlines for the shapes, and font glyphs for the rest.
 */
#include "apps/paint/paint_icons.h"

namespace {

void draw_wave(Canvas& canvas, Point center, Color color) {
    // Nineteen overlapping discs trace nearly one sine period. The cast cuts toward zero, so step
    // 4 (4.93) is moved by 4 and both ends sit at 0.
    for (int step = -9; step <= 9; ++step)
        canvas.circle(center.moved(step, static_cast<int>(std::sin(step * 0.35) * 5)), 2, color);
}

void draw_slash(Canvas& canvas, Point center, Color color) {
    canvas.line(center.moved(-10, 7), center.moved(10, -7), color);
    canvas.line(center.moved(-10, 8), center.moved(10, -6), color);
}

} // namespace

void PaintIcons::draw(Canvas& canvas, PaintTool tool, Point center, Color color) {
    const auto draw_glyph = [&](std::string_view glyph, FontId font) {
        canvas.text_center(Rect::centered_on(center, {24, 22}), glyph, color, font);
    };
    switch (tool) {
    case PaintTool::BRUSH: return draw_wave(canvas, center, color);
    case PaintTool::LINE: return draw_slash(canvas, center, color);
    case PaintTool::RECTANGLE: return canvas.rrect_line(Rect::centered_on(center, {22, 16}), 2, color);
    // A radius of half the height rounds both ends fully, which stands in for an ellipse.
    case PaintTool::ELLIPSE: return canvas.rrect_line(Rect::centered_on(center, {24, 16}), 8, color);
    case PaintTool::FILL: return draw_glyph("◆", Gfx::BOLD);
    case PaintTool::ERASER: return draw_glyph("⌫", Gfx::BOLD);
    case PaintTool::TEXT: return draw_glyph("T", Gfx::TITLE);
    }
}
