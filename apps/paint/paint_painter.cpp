/*
 * Paints the window from a PaintState that it only reads, at places taken from a PaintLayout
 * computed for the canvas size. The chrome clears the whole canvas and fills the picture's area
 * with the border colour, so the picture has to be drawn after it. The picture layer can then be
 * repeated alone while a stroke grows. Controls that the layout left out have empty boxes or lie
 * beyond its shown counts, and are skipped here.
 */
#include "apps/paint/paint_painter.h"

#include <fmt/core.h>

#include "apps/paint/paint_icons.h"
#include "lib/ui/ui.h"

namespace {

using enum PaintControl::Kind;

constexpr Size IMAGE = PaintEditor::IMAGE_SIZE;
constexpr int LABEL_H = 16, LARGEST_SIZE_DISC = 10;
constexpr int NARROWEST_BAR_AREA = 40, SHORTEST_THUMB = 20;
constexpr Color SWATCH_RIM = 0x30FFFFFF, THUMB_COLOR = 0x80000000;

} // namespace

void PaintPainter::draw_chrome() {
    canvas_.clear(Theme::WINDOW);
    // Filled, not outlined: the picture later covers all but a one-pixel rim.
    canvas_.rrect(layout_.area.inset(-1), 4, Theme::BORDER);
    for (int index = 0; index < layout_.shown_tools; ++index)
        draw_tool_button(index);
    draw_sizes();
    draw_file_bar();
    draw_palette();
    draw_status();
}

void PaintPainter::draw_picture() {
    {
        // The clip lasts only for this block, since the pop-ups below may reach outside the area.
        const auto clip = canvas_.clipped(layout_.area);
        // With the area at (92, 64) and a view of (100, 50), the origin is (-8, 14), which puts
        // picture pixel (100, 50) in the area's corner.
        const Point origin = layout_.area.origin() - state_.view;
        canvas_.draw(state_.editor.image(), origin);
        state_.editor.draw_unfinished(canvas_, origin);
        draw_view_bars();
    }
    if (state_.files.is_open())
        state_.files.draw(canvas_, state_.document.name());
    if (state_.picker.is_open())
        state_.picker.draw(canvas_, pen_.color);
}

void PaintPainter::draw_tool_button(int index) {
    const Rect box = layout_.tools.rect(index);
    const bool current = index == ordinal(pen_.tool);
    if (current) {
        canvas_.rrect(box, 8, Theme::SELECTION);
        canvas_.rrect_line(box, 8, Theme::BLUE);
    } else if (is_hot({TOOL, index})) {
        canvas_.rrect(box, 8, Theme::PANEL);
    }
    const Color ink = current ? Theme::TEXT : Theme::DIM;
    PaintIcons::draw(canvas_, PaintTool(index), (layout_.tall ? box.top_strip(36) : box).center(), ink);
    if (layout_.tall)
        canvas_.text_center(box.moved(0, 30).with_height(LABEL_H), PaintPen::TOOL_LABELS[index], ink, Gfx::SMALL);
}

void PaintPainter::draw_sizes() {
    if (!layout_.shows_sizes)
        return;
    if (layout_.tall)
        canvas_.text_center(layout_.sizes.bounds().moved(0, -18).with_height(LABEL_H), "Size", Theme::FAINT,
                            Gfx::SMALL);
    for (int index = 0; index < layout_.sizes.count(); ++index) {
        const Rect box = layout_.sizes.rect(index);
        const bool current = index == pen_.size;
        canvas_.rrect(box, UI::CONTROL_RADIUS, current ? Theme::SELECTION : Theme::PANEL);
        // Radii 1, 3, 6 and 12 show as 2, 4, 7 and 10; the cap keeps the largest disc inside its
        // 28-pixel cell.
        canvas_.circle(box.center(), std::min(PaintPen::SIZES[index].radius + 1, LARGEST_SIZE_DISC),
                       current ? Theme::TEXT : Theme::DIM);
    }
}

void PaintPainter::draw_file_bar() {
    if (!layout_.name_field.empty())
        state_.document.name_field().draw(canvas_, layout_.name_field,
                                          {.focused = state_.editing_name, .placeholder = "File name"});
    const auto button = [&](Rect box, std::string_view label, ButtonOptions look) {
        if (!box.empty())
            canvas_.button(box, label, look);
    };
    button(layout_.open, "Open ▼", {.hot = is_hot({OPEN}) || state_.files.is_open()});
    button(layout_.save, "Save", {.hot = is_hot({SAVE}), .primary = true});
    if (state_.editor.can_undo())
        button(layout_.undo, "Undo", {.hot = is_hot({UNDO})});
    else if (!layout_.undo.empty())
        UI::disabled_button(canvas_, layout_.undo, "Undo");
    button(layout_.clear, "Clear", {.hot = is_hot({CLEAR})});
}

void PaintPainter::draw_palette() {
    // The layout leaves the tile out only when it has no swatch rows either, so nothing else is
    // skipped.
    if (layout_.color_tile.empty())
        return;
    canvas_.rrect(layout_.color_tile, 9, is_hot({MIX}) || state_.picker.is_open() ? Theme::TEXT : Theme::BORDER);
    canvas_.rrect(layout_.color_tile.inset(3), 7, pen_.color);
    // Where the sizes are left out, the tile shows the brush that 1 to 4 choose, in black or white against the colour.
    if (!layout_.shows_sizes) {
        // The weights add up to 1000, so the result stays within 0 to 255. 0xFFFFC145 gives 197
        // and a black disc, 0xFF101118 gives 17 and a white one.
        const int luma =
            (299 * ((pen_.color >> 16) & 0xFF) + 587 * ((pen_.color >> 8) & 0xFF) + 114 * (pen_.color & 0xFF)) / 1000;
        const int room = std::max(layout_.color_tile.inset(5).height() / 2, 1);
        canvas_.circle(layout_.color_tile.center(), std::min(PaintPen::SIZES[pen_.size].radius + 1, room),
                       luma > 128 ? Gfx::BLACK : Gfx::WHITE);
    }
    for (int index = 0; index < layout_.shown_swatches; ++index) {
        const Rect box = layout_.swatches.rect(index);
        // Compared by colour, not index, so a mixed colour equal to a palette colour marks both
        // swatches. The swatch drawn on top leaves a two-pixel ring.
        if (pen_.swatch_color(index) == pen_.color)
            canvas_.rrect(box.inset(-2), 8, Theme::TEXT);
        canvas_.rrect(box, 6, pen_.swatch_color(index));
        canvas_.rrect_line(box, 6, SWATCH_RIM);
    }
}

void PaintPainter::draw_status() {
    // A brush covers its centre pixel and the radius on both sides: radius 3 reads as 7 px. Text
    // shows its font's height instead.
    const int pixels = pen_.tool == PaintTool::TEXT ? Canvas::font_h(pen_.font()) : 2 * pen_.brush().radius + 1;
    const std::string status = fmt::format("{} × {} • {} px", IMAGE.width, IMAGE.height, pixels);
    const int x = canvas_.w() - PaintLayout::MARGIN - Canvas::text_w(status, Gfx::SMALL);
    // The status gives way when the file bar reaches within 10 pixels of it.
    if (x > layout_.bar_right + 10)
        canvas_.text(x, 25, status, Theme::FAINT, Gfx::SMALL);
}

void PaintPainter::draw_view_bars() {
    const Rect area = layout_.area;
    UI::scrollbar(canvas_, area, state_.view.y, area.height(), IMAGE.height);
    // At full width there is nothing to scroll, and the division below would be by zero.
    if (area.width() >= IMAGE.width || area.width() < NARROWEST_BAR_AREA)
        return;
    const int thumb = std::max(area.width() * area.width() / IMAGE.width, SHORTEST_THUMB);
    // The thumb travels between 4-pixel margins. For an area 320 wide the thumb is 160, and a
    // view.x of 320, the furthest, gives 152, so it ends 4 pixels before the right edge.
    const int offset = floor_div((area.width() - 8 - thumb) * state_.view.x, IMAGE.width - area.width());
    canvas_.rrect(area.left() + 4 + offset, area.bottom() - 8, thumb, 4, 2, THUMB_COLOR);
}
