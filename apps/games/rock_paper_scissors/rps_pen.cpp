/*
 * Draws texts and records a box for each, so that the record matches the picture. The other text
 * methods only work out a corner or shorten the string, then pass through text, which tells of the
 * box and paints it. Each box carries the owner set at that moment, so hold_in must come before
 * the texts it is meant for.
 */
#include "apps/games/rock_paper_scissors/rps_pen.h"

#include "apps/games/shell/game_art.h"
#include "lib/ui/ui.h"

int RpsPen::text(std::string name, Point corner, std::string_view text, Color color, FontId font) {
    tell(std::move(name), Rect::at(corner, {Canvas::text_w(text, font), Canvas::font_h(font)}), text, font);
    return saturate<int>(canvas_.text(corner, text, color, font));
}

int RpsPen::text_center(std::string name, Rect box, std::string_view text, Color color, FontId font) {
    const Size size{Canvas::text_w(text, font), Canvas::font_h(font)};
    // Floor division rounds the same way when the text is wider than the box: 10 less 13 gives an
    // offset of -2, where plain division would give -1.
    const Point corner{box.left() + floor_div(box.width() - size.width, 2),
                       box.top() + floor_div(box.height() - size.height, 2)};
    return this->text(std::move(name), corner, text, color, font);
}

int RpsPen::text_fit(std::string name, Point corner, std::string_view text, int room, Color color, FontId font) {
    // The text is cut before it is recorded, so the box holds the shortened words and their width.
    return this->text(std::move(name), corner, UI::ellipsis(text, room, font), color, font);
}

void RpsPen::centered_fit(std::string name, Rect line, std::string_view text, Color color, FontId font) {
    const Rect box = GameArt::centered_text_box(line, text, font);
    this->text(std::move(name), box.width() <= line.width() ? box.origin() : line.origin(),
               UI::fit_hints(text, line.width(), font), color, font);
}

void RpsPen::tell(std::string name, Rect box, std::string_view text, FontId font) {
    // An empty text leaves no box behind.
    if (!text.empty())
        told_.push_back({.kind = App::LayoutBox::Kind::TEXT,
                         .name = std::move(name),
                         .rect = box,
                         .text = std::string(text),
                         .font = font,
                         .owner = owner_});
}
