#include "apps/games/shell/brisolet_card.h"

#include "apps/games/shell/brisolet_catalog.h"
#include "apps/games/shell/game_art.h"
#include "lib/ui/ui.h"

namespace {

constexpr Size CARD_ICON{42, 42}, ROW_ICON{20, 20};
constexpr int MIN_HEIGHT_FOR_BLURB = 58;

} // namespace

std::vector<BrisoletCard::Line> BrisoletCard::lines(Rect resting_place, bool compact) const {
    const auto& game = BrisoletCatalog::GAMES[index];
    const Rect place = compact ? resting_place : lifted(resting_place);
    if (compact)
        return {{UI::ellipsis(game.name, place.width() - 58, Gfx::SMALL), place.origin().moved(32, 5), Gfx::SMALL,
                 Theme::TEXT}};
    std::vector<Line> shown{{std::string(game.name), place.origin().moved(66, 13), Gfx::BOLD, Theme::TEXT}};
    if (place.height() >= MIN_HEIGHT_FOR_BLURB)
        shown.push_back({UI::ellipsis(game.blurb, place.width() - 88, Gfx::SMALL), place.origin().moved(66, 35),
                         Gfx::SMALL, Theme::DIM});
    return shown;
}

std::vector<App::LayoutBox> BrisoletCard::text_boxes(Rect resting_place, bool compact, const std::string& owner) const {
    std::vector<App::LayoutBox> boxes;
    for (const auto& [text, corner, font, color] : lines(resting_place, compact))
        boxes.push_back({.kind = App::LayoutBox::Kind::TEXT,
                         .name = text,
                         .rect = Rect::at(corner, {Canvas::text_w(text, font), Canvas::font_h(font)}),
                         .text = text,
                         .font = font,
                         .owner = owner});
    return boxes;
}

void BrisoletCard::draw_card(Canvas& canvas, Rect resting_place) const {
    const auto& game = BrisoletCatalog::GAMES[index];
    const Rect card = lifted(resting_place);
    GameArt::draw_plate(canvas, card, 10, fill(), border());
    draw_edge(canvas, card.inset(1, 10).left_strip(3));
    game.draw_icon(canvas, card.moved(12, 0).left_strip(CARD_ICON.width).centered(CARD_ICON));
    draw_badge(canvas, {card.right() - 16, card.top() + 16}, 9);
    for (const auto& [text, corner, font, color] : lines(resting_place, false))
        canvas.text(corner, text, color, font);
    if (focused)
        UI::focus_ring(canvas, card.inset(-2), 12);
}

void BrisoletCard::draw_row(Canvas& canvas, Rect row) const {
    const auto& game = BrisoletCatalog::GAMES[index];
    GameArt::draw_plate(canvas, row, 7, fill(), border());
    draw_edge(canvas, row.inset(1, 4).left_strip(2));
    game.draw_icon(canvas, Rect::at(row.origin().moved(6, 3), ROW_ICON));
    draw_badge(canvas, {row.right() - 16, row.center().y}, 8);
    for (const auto& [text, corner, font, color] : lines(row, true))
        canvas.text(corner, text, color, font);
    if (focused)
        UI::focus_ring(canvas, row.inset(-1), 8);
}

Color BrisoletCard::fill() const {
    if (hovered)
        return Gfx::mix(Theme::PANEL, Gfx::WHITE, 0.09);
    return focused ? Gfx::mix(Theme::PANEL, Theme::accent(), 0.08) : Theme::PANEL;
}

Color BrisoletCard::border() const {
    Color color = Theme::BORDER;
    if (hovered)
        color = Gfx::mix(color, Theme::TEXT, 0.38);
    else if (focused)
        color = Gfx::mix(Gfx::mix(color, Theme::TEXT, 0.22), Theme::TEXT, 0.28);
    return focused ? Gfx::mix(color, Theme::accent(), 0.45) : color;
}

void BrisoletCard::draw_edge(Canvas& canvas, Rect stripe) const {
    if (lit())
        canvas.rrect(stripe, 1, hovered ? Theme::ACCENT2 : Theme::accent());
}

void BrisoletCard::draw_badge(Canvas& canvas, Point center, int radius) const {
    canvas.circle(center, radius, lit() ? Theme::accent() : Theme::TITLE_OFF);
    canvas.text_center(Rect::centered_on(center, {2 * radius, 2 * radius}), std::to_string(index + 1),
                       lit() ? Theme::TEXT : Theme::DIM, Gfx::SMALL);
}
