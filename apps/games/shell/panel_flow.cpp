/*
 * Stacks content in a column by moving height_ down past each piece, and paints it later at a
 * given origin. Text is wrapped into lines, and every line becomes both a block that paints it and
 * a Line record of its place.
 */
#include "apps/games/shell/panel_flow.h"

#include "lib/base/utf8.h"
#include "lib/ui/ui.h"

namespace {

// The longest beginning that fits, but at least one character.
std::string_view fitting_start(std::string_view text, int room, FontId font) {
    size_t length = 0;
    for (const auto& character : Utf8::Characters(text)) {
        room -= Canvas::text_w(character.bytes, font);
        // With 10 pixels of room and characters 6 wide, the second leaves -2 and is dropped. The
        // first is taken even if too wide, or the loop in wrap_lines() would never advance.
        if (room < 0 && length > 0)
            break;
        length += character.bytes.size();
    }
    return text.substr(0, length);
}

} // namespace

std::vector<std::string> PanelFlow::wrap_lines(std::string_view text, int room, FontId font) {
    std::vector<std::string> lines;
    for (const std::string& row : UI::wrap_to(text, room, font)) {
        // The step removes the piece just stored. An empty row adds no line.
        for (std::string_view rest = row; !rest.empty(); rest.remove_prefix(lines.back().size()))
            lines.emplace_back(fitting_start(rest, room, font));
    }
    return lines;
}

void PanelFlow::heading(std::string_view text) {
    add_lines(text, Theme::TEXT, style_.heading_font, style_.heading_h, 0);
    skip(1);
}

void PanelFlow::paragraph(std::string_view text, Color color, int indent) {
    add_lines(text, color, Gfx::SMALL, style_.line_h, indent);
}

Rect PanelFlow::block(int height, Painter painter) {
    const Rect place = Rect::at(0, height_, room_, height);
    blocks_.push_back({place, std::move(painter)});
    skip(height);
    return place;
}

void PanelFlow::draw(Canvas& canvas, Point origin) const {
    for (const auto& [place, painter] : blocks_)
        painter(canvas, place.moved(origin));
}

void PanelFlow::add_lines(std::string_view text, Color color, FontId font, int step, int indent) {
    // The indent is kept free on both sides.
    for (const std::string& line : wrap_lines(text, room_ - 2 * indent, font)) {
        lines_.push_back({line, Rect::at(indent, height_, Canvas::text_w(line, font), Canvas::font_h(font)), font});
        // The painter outlives this loop, so it captures copies of the line and its style.
        block(step, [=](Canvas& canvas, Rect row) { canvas.text(row.origin().moved(indent, 0), line, color, font); });
    }
}
