#include "apps/games/gem_miner/gem_miner_painter.h"

#include "apps/games/shell/game_art.h"
#include "lib/base/utf8.h"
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

// A cell smaller than the usual smallest side is too small for the pictures of a stake and a ruby at their usual
// scale: it shows a stake as a flag that fills its tile, and a ruby as large as the tile holds.
bool tiny(Rect square) {
    return square.width() < GemMinerLayout::SMALLEST_CELL;
}

int gem_reach(Rect square) {
    return tiny(square) ? (square.width() - 2) / 2 : square.width() / 4;
}

// Where the glyphs of a text centred in the square put ink, as the canvas places them.
Rect inked_box(Rect square, std::string_view text, FontId font) {
    const Gfx::Font& face = Gfx::font(font);
    int pen = square.left() + floor_div(square.width() - Canvas::text_w(text, font), 2);
    const int top = square.top() + floor_div(square.height() - Canvas::font_h(font), 2);
    std::optional<Rect> box;
    for (const Utf8::Character& character : Utf8::Characters(text)) {
        const Gfx::Glyph& glyph = face.glyph_for(character.code);
        const Rect inked = Rect::at(pen + glyph.x_offset, top + glyph.y_offset, glyph.width, glyph.height);
        box = box ? box->united(inked) : inked;
        pen += glyph.advance;
    }
    return box.value_or(Rect());
}

// The font in which a number or a cross fits whole on the cell's tile, the bold one where it has the room; none in a
// cell too small even for the small font, which shows the number as a colour and the cross as lines.
std::optional<FontId> mark_font(Rect square, std::string_view mark) {
    for (const FontId font : {Gfx::BOLD, Gfx::SMALL})
        if (square.inset(1).contains(inked_box(square, mark, font)))
            return font;
    return std::nullopt;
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
    const int touching = dig_.field().touching(cell);
    if (touching == 0)
        return;
    const std::string number = std::to_string(touching);
    if (const auto font = mark_font(square, number))
        canvas_.text_center(square, number, NUMBER_COLORS[touching], *font);
    else
        canvas_.fill(square.inset(2), NUMBER_COLORS[touching]);
}

void GemMinerPainter::draw_rock(int cell, Rect square) const {
    const bool hot = cell == window_.hot().square && !dig_.is_over();
    canvas_.rrect(square.inset(1), in_cell(TILE_RADIUS, square), hot ? ROCK_HOT : ROCK);
    canvas_.fill(square.inset(in_cell(6, square), 2).top_strip(1), ROCK_SHINE);
    if (dig_.field().state(cell) != GemField::State::STAKED)
        return;
    if (dig_.phase() == WON)
        draw_gem(square.center(), gem_reach(square));
    else
        draw_stake(square);
}

void GemMinerPainter::draw_bared_gem(int cell, Rect square) const {
    const bool struck = cell == dig_.field().struck_cell();
    canvas_.rrect(square.inset(1), in_cell(TILE_RADIUS, square),
                  struck ? Gfx::mix(FLOOR, Theme::accent(), 0.45) : FLOOR);
    draw_gem(square.center(), gem_reach(square));
}

void GemMinerPainter::draw_stake(Rect square) const {
    if (tiny(square)) {
        const Rect flag = square.inset(2);
        canvas_.fill(flag, Theme::accent());
        canvas_.fill(flag.left_strip(1), Theme::TEXT);
    } else {
        const auto scaled = [&](int length) { return in_cell(length, square); };
        const Point top = square.center().moved(-scaled(5), -scaled(9));
        canvas_.fill(Rect::at(top, {2, scaled(19)}), Theme::TEXT);
        canvas_.tri(top.moved(2, 0), top.moved(scaled(13), scaled(5)), top.moved(2, scaled(10)), Theme::accent());
    }
    // A lost dig bares every ruby, so the stakes that still show were wrong.
    if (dig_.phase() != LOST)
        return;
    constexpr std::string_view CROSS = "✕";
    if (const auto font = mark_font(square, CROSS)) {
        canvas_.text_center(square, CROSS, Theme::TEXT, *font);
    } else {
        const Rect tile = square.inset(1);
        canvas_.line(tile.origin(), {tile.right() - 1, tile.bottom() - 1}, Theme::TEXT);
        canvas_.line({tile.right() - 1, tile.top()}, {tile.left(), tile.bottom() - 1}, Theme::TEXT);
    }
}

void GemMinerPainter::draw_gem(Point center, int reach) const {
    GameArt::draw_gem(canvas_, center, reach, Theme::accent(), Theme::accent_light());
    canvas_.tri(center.moved(-reach / 3, -reach / 4), center.moved(reach / 3, -reach / 4), center.moved(0, reach),
                GEM_SHINE);
}

void GemMinerPainter::draw_header() const {
    GameArt::draw_header_band(canvas_, layout_.header);
    draw_gem({layout_.lead.left() + 12, layout_.texts_h() / 2}, 11);
    canvas_.text(layout_.lead.left() + GemMinerLayout::COUNT_X, layout_.lead.top(), layout_.count, Theme::TEXT,
                 Gfx::TITLE);
    for (int index = 0; index < layout_.buttons.count(); ++index) {
        // Beside the field no band is painted under a button, whose rounded corners would blend over their last
        // picture.
        if (!layout_.header.contains(layout_.buttons.rect(index)))
            canvas_.fill(layout_.buttons.rect(index), Theme::WINDOW);
        canvas_.button(layout_.buttons.rect(index),
                       index == GemMinerLayout::NEW_BUTTON ? GemMinerLayout::NEW_LABEL : GemDig::SIZES[index].name,
                       {.hot = index == window_.hot().button, .primary = index == dig_.size()});
    }
    UI::text_right(canvas_, {layout_.trail.right(), layout_.trail.top()}, layout_.time, Theme::TEXT, Gfx::TITLE);
}

void GemMinerPainter::draw_footer() const {
    if (layout_.footer.empty())
        return;
    const Color color = dig_.phase() == WON ? Theme::GREEN : dig_.phase() == LOST ? PINK : Theme::DIM;
    GameArt::draw_status_band(canvas_, layout_.footer, GemMinerLayout::MARGIN, window_.status(), color);
}
