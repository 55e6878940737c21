#include "apps/games/shell/brisolet_card.h"

#include "apps/games/shell/brisolet_catalog.h"
#include "apps/games/shell/game_art.h"
#include "lib/ui/ui.h"

namespace {

constexpr Size CARD_ICON{42, 42}, ROW_ICON{20, 20};
constexpr int MIN_HEIGHT_FOR_BLURB = 58;

} // namespace

void BrisoletCard::draw_card(Canvas& canvas, Rect resting_place) const {
    const auto& game = BrisoletCatalog::GAMES[index];
    const int lift = hovered ? 2 : focused;
    const Rect card = resting_place.moved(0, -lift);
    GameArt::draw_plate(canvas, card, 10, fill(), border());
    draw_edge(canvas, card.inset(1, 10).left_strip(3));
    game.draw_icon(canvas, card.moved(12, 0).left_strip(CARD_ICON.width).centered(CARD_ICON));
    draw_badge(canvas, {card.right() - 16, card.top() + 16}, 9);
    canvas.text(card.origin().moved(66, 13), game.name, Theme::TEXT, Gfx::BOLD);
    if (card.height() >= MIN_HEIGHT_FOR_BLURB)
        UI::text_fit(canvas, card.origin().moved(66, 35), game.blurb, card.width() - 88, Theme::DIM, Gfx::SMALL);
    if (focused)
        UI::focus_ring(canvas, card.inset(-2), 12);
}

void BrisoletCard::draw_row(Canvas& canvas, Rect row) const {
    const auto& game = BrisoletCatalog::GAMES[index];
    GameArt::draw_plate(canvas, row, 7, fill(), border());
    draw_edge(canvas, row.inset(1, 4).left_strip(2));
    game.draw_icon(canvas, Rect::at(row.origin().moved(6, 3), ROW_ICON));
    draw_badge(canvas, {row.right() - 16, row.center().y}, 8);
    UI::text_fit(canvas, row.origin().moved(32, 5), game.name, row.width() - 58, Theme::TEXT, Gfx::SMALL);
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
