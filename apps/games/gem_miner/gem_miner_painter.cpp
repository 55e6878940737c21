#include "apps/games/gem_miner/gem_miner_painter.h"

#include "apps/games/shell/game_art.h"
#include "lib/ui/ui.h"

namespace {

using enum GemDig::Phase;

constexpr Color ROCK = 0xFF3D4058, ROCK_HOT = 0xFF4B4F6C, FLOOR = 0xFF15161D;
constexpr Color ROCK_SHINE = 0x28FFFFFF, GEM_SHINE = 0x30FFFFFF, PINK = 0xFFFF6B95;
constexpr Color NUMBER_COLORS[] = {Theme::TEXT, Theme::BLUE,    Theme::GREEN, Theme::YELLOW, Theme::ORANGE,
                                   PINK,        Theme::ACCENT2, Theme::TEXT,  Theme::TEXT};
constexpr int TILE_RADIUS = 6;

// A length drawn in a cell of the usual smallest side, shrunk with a cell that the window made smaller.
int in_cell(int length, Rect square) {
    return length * std::min(square.width(), GemMinerLayout::CELL) / GemMinerLayout::CELL;
}

// The numbers and crosses keep the bold font as long as a cell has room for it.
FontId mark_font(Rect square) {
    return square.height() >= Canvas::font_h(Gfx::BOLD) + 2 ? Gfx::BOLD : Gfx::SMALL;
}

} // namespace

void GemMinerPainter::draw_cell(int cell, Rect square) const {
    canvas_.fill(square, Theme::WINDOW);
    if (dig_.field().state(cell) == GemField::State::OPEN)
        draw_open_cell(cell, square);
    else if (dig_.phase() == LOST && dig_.field().has_gem(cell))
        draw_bared_gem(cell, square);
    else
        draw_rock(cell, square);
    if (cell == window_.cursor() && !dig_.is_over())
        canvas_.rrect_line(square.inset(1), in_cell(TILE_RADIUS, square), Theme::TEXT);
}

void GemMinerPainter::draw_open_cell(int cell, Rect square) const {
    canvas_.rrect(square.inset(1), in_cell(TILE_RADIUS, square), FLOOR);
    if (const int touching = dig_.field().touching(cell); touching > 0)
        canvas_.text_center(square, std::to_string(touching), NUMBER_COLORS[touching], mark_font(square));
}

void GemMinerPainter::draw_rock(int cell, Rect square) const {
    const bool hot = cell == window_.hot().square && !dig_.is_over();
    canvas_.rrect(square.inset(1), in_cell(TILE_RADIUS, square), hot ? ROCK_HOT : ROCK);
    canvas_.fill(square.inset(in_cell(6, square), 2).top_strip(1), ROCK_SHINE);
    if (dig_.field().state(cell) != GemField::State::STAKED)
        return;
    if (dig_.phase() == WON)
        draw_gem(square.center(), square.width() / 4);
    else
        draw_stake(square);
}

void GemMinerPainter::draw_bared_gem(int cell, Rect square) const {
    const bool struck = cell == dig_.field().struck_cell();
    canvas_.rrect(square.inset(1), in_cell(TILE_RADIUS, square),
                  struck ? Gfx::mix(FLOOR, Theme::accent(), 0.45) : FLOOR);
    draw_gem(square.center(), square.width() / 4);
}

void GemMinerPainter::draw_stake(Rect square) const {
    const auto scaled = [&](int length) { return in_cell(length, square); };
    const Point top = square.center().moved(-scaled(5), -scaled(9));
    canvas_.fill(Rect::at(top, {2, scaled(19)}), Theme::TEXT);
    canvas_.tri(top.moved(2, 0), top.moved(scaled(13), scaled(5)), top.moved(2, scaled(10)), Theme::accent());
    // A lost dig bares every ruby, so the stakes that still show were wrong.
    if (dig_.phase() == LOST)
        canvas_.text_center(square, "✕", Theme::TEXT, mark_font(square));
}

void GemMinerPainter::draw_gem(Point center, int reach) const {
    GameArt::draw_gem(canvas_, center, reach, Theme::accent(), Theme::accent_light());
    canvas_.tri(center.moved(-reach / 3, -reach / 4), center.moved(reach / 3, -reach / 4), center.moved(0, reach),
                GEM_SHINE);
}

void GemMinerPainter::draw_header() const {
    GameArt::draw_header_band(canvas_, layout_.header);
    draw_gem({layout_.lead.left() + 12, GemMinerLayout::HEADER_H / 2}, 11);
    canvas_.text(layout_.lead.left() + GemMinerLayout::COUNT_X, layout_.lead.top(), layout_.count, Theme::TEXT,
                 Gfx::TITLE);
    for (int index = 0; index < layout_.buttons.count(); ++index)
        canvas_.button(layout_.buttons.rect(index),
                       index == GemMinerLayout::NEW_BUTTON ? GemMinerLayout::NEW_LABEL : GemDig::SIZES[index].name,
                       {.hot = index == window_.hot().button, .primary = index == dig_.size()});
    UI::text_right(canvas_, {layout_.trail.right(), layout_.trail.top()}, layout_.time, Theme::TEXT, Gfx::TITLE);
}

void GemMinerPainter::draw_footer() const {
    if (layout_.footer.empty())
        return;
    const Color color = dig_.phase() == WON ? Theme::GREEN : dig_.phase() == LOST ? PINK : Theme::DIM;
    GameArt::draw_status_band(canvas_, layout_.footer, GemMinerLayout::MARGIN, window_.status(), color);
}
