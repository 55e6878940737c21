/*
 * Paints the window from the state of SkerritMice and changes none of it. The overrides cover the
 * frame, one cell, the header and the footer, and a cell is painted with all that lies on it, so
 * that it can be repainted alone. Text is first laid out as lines by static functions, which the
 * window's game_boxes uses too, and then drawn, so the listed boxes match the painted words.
 */
#include "apps/games/skerrit_mice/skerrit_painter.h"

#include <fmt/core.h>

#include "apps/games/shell/game_art.h"
#include "apps/games/skerrit_mice/skerrit_art.h"
#include "apps/games/skerrit_mice/skerrit_beasts.h"
#include "apps/games/skerrit_mice/skerrit_hud.h"
#include "lib/ui/ui.h"

namespace {

constexpr Color FRAME_RIM = 0xFF101119;
constexpr std::string_view HINT = "Arrows/WASD move  •  Space jump  •  J + direction  •  . wait  •  N new game";

} // namespace

void SkerritPainter::draw_frame() const {
    // The rim reaches 3 pixels beyond the cells and the border, painted over it, 2, so one pixel
    // of the rim stays in sight.
    canvas_.rrect(layout_.cells.bounds().inset(-3), 6, FRAME_RIM);
    canvas_.rrect(layout_.cells.bounds().inset(-2), 4, Theme::BORDER);
}

void SkerritPainter::draw_cell(int pos, Rect square) const {
    const SkerritFeedback::Effect &flash = feedback_.flash(), &landing = feedback_.landing();
    // Painted from the ground up: tile, creatures, mouse, then effects, so the mouse covers a
    // creature in its cell and a flash lies over both.
    draw_tile(pos, square);
    draw_creatures(pos);
    if (pos == game_.mouse())
        SkerritBeasts::draw_mouse(canvas_, square, game_.mouse_dir(), pos == landing.pos && landing.stage == 1);
    if (pos == flash.pos)
        SkerritArt::draw_flash(canvas_, square, feedback_.flash_color(), flash.stage);
    if (pos == landing.pos)
        SkerritArt::draw_landing(canvas_, square, landing.stage);
}

void SkerritPainter::draw_tile(int pos, Rect square) const {
    const SkerritCell content = game_.board().cell(pos);
    if (content == SkerritCell::WALL)
        return SkerritArt::draw_wall(canvas_, square);
    SkerritArt::draw_floor(canvas_, square, pos);
    SkerritArt::draw_pickup(canvas_, square, content, feedback_.phase(), pos);
}

// A cell paints its own share of a neighbour's figure, so the order in which cells are painted does not matter.
void SkerritPainter::draw_creatures(int pos) const {
    // The figure is placed by the creature's own cell, not by the one being painted, so both cells
    // show parts of one picture.
    for (const SkerritCreature& creature : game_.creatures())
        if (pos == creature.pos || pos == SkerritBeasts::overhang(creature))
            SkerritBeasts::draw_creature(canvas_, layout_.cells.rect(creature.pos), creature,
                                         game_.is_friendly(creature));
}

void SkerritPainter::draw_header() const {
    GameArt::draw_header_band(canvas_, layout_.header);
    canvas_.fill(layout_.header.top_strip(2), Theme::ACCENT);
    SkerritHud::draw_chips(canvas_, chip_row(layout_), layout_.compact, game_);
    if (layout_.compact)
        return;
    draw_buttons();
    SkerritHud::draw_power_badges(canvas_, layout_.header.right() - layout_.margin, game_.powers());
    draw_lines(header_lines(window_, layout_));
}

Rect SkerritPainter::chip_row(const SkerritLayout& layout) {
    if (layout.compact)
        return layout.header.inset(layout.margin, 4);
    const Rect wait = layout.button_rect(SkerritLayout::WAIT_BUTTON);
    // Ends 10 pixels short of the Wait button: if that starts at 446, the counters may reach 436.
    return Rect::between(layout.margin, wait.top(), wait.left() - 10, wait.bottom());
}

std::vector<SkerritPainter::Line> SkerritPainter::header_lines(const SkerritMice& window, const SkerritLayout& layout) {
    if (layout.compact)
        return {};
    const auto badges = SkerritHud::power_badges(layout.header.right() - layout.margin, window.game().powers());
    // The last badge's left edge bounds the line; without badges it may run to the margin.
    const int right = badges.empty() ? layout.header.right() - layout.margin : badges.back().box.left() - 5;
    const std::string line =
        fmt::format("Skerrit-Mice  •  Demo · seed {:X}{}", window.seed(), window.paused() ? "  •  Paused" : "");
    // At least 40 pixels are granted however far the badges reach. With right at 608 and a margin
    // of 12 the text gets 588.
    return {{"subtitle",
             {layout.margin, 44},
             UI::ellipsis(line, std::max(right - layout.margin - 8, 40), Gfx::SMALL),
             window.paused() ? Theme::YELLOW : Theme::DIM,
             Gfx::SMALL}};
}

std::vector<SkerritPainter::Line> SkerritPainter::footer_lines(const SkerritMice& window, const SkerritLayout& layout) {
    const auto [text, color] = window.status();
    const Rect status = layout.status_text();
    const FontId font = layout.compact ? Gfx::SMALL : Gfx::UI;
    std::vector<Line> lines{{"status", status.origin(), UI::ellipsis(text, status.width(), font), color, font}};
    // hint_text is empty in a compact window, which leaves the status line alone.
    if (const Rect hint = layout.hint_text(); !hint.empty())
        lines.push_back({"keys", hint.origin(), UI::fit_hints(HINT, hint.width(), Gfx::SMALL), Theme::DIM, Gfx::SMALL});
    return lines;
}

void SkerritPainter::draw_lines(const std::vector<Line>& lines) const {
    for (const Line& line : lines)
        line.draw(canvas_);
}

void SkerritPainter::draw_buttons() const {
    for (int index = 0; index < SkerritLayout::BUTTON_COUNT; ++index) {
        const Rect box = layout_.button_rect(index);
        // Without a hot button the optional is empty and equals no index. New Game becomes the
        // primary button once the game is over.
        canvas_.button(
            box, BUTTON_LABELS[index],
            {.hot = index == window_.hot_button(), .primary = index == SkerritLayout::NEW_BUTTON && game_.is_over()});
        if (index == window_.focus_button())
            UI::focus_ring(canvas_, box);
    }
}

void SkerritPainter::draw_footer() const {
    const Color color = window_.status().color;
    const Rect room = layout_.footer.inset(layout_.margin, 0);
    // The fill wipes the old text, so it must come before the dot and the lines.
    canvas_.fill(layout_.footer, Theme::WINDOW);
    if (layout_.compact) {
        // The dot fits into the indent that status_text leaves: here it spans 0 to 4 and the text
        // starts at 8, in the other branch 0 to 6 and 12.
        canvas_.circle(room.origin().moved(2, 10), 2, color);
    } else {
        canvas_.fill(layout_.footer.top_strip(1), Theme::BORDER);
        canvas_.circle(room.origin().moved(3, 14), 3, color);
    }
    draw_lines(footer_lines(window_, layout_));
}
