/*
 * Paints a move's button as a plate with an icon, a name and a letter, in one of three
 * arrangements chosen from the box. Each arrangement takes its background from fill, so hover and
 * focus reach the icon as well as the plate. The texts go through the pen, which records them
 * under names made from the move's label.
 */
#include "apps/games/rock_paper_scissors/rps_move_button.h"

#include <fmt/core.h>

#include "apps/games/rock_paper_scissors/rps_art.h"
#include "apps/games/shell/game_art.h"
#include "lib/ui/ui.h"

void RpsMoveButton::draw(RpsPen& pen) const {
    Canvas& canvas = pen.canvas();
    const int radius = box.height() < 32 ? 6 : 10;
    GameArt::draw_plate(canvas, box, radius, fill(), Theme::BORDER);
    // Both sides must be large enough for an arrangement. The layout's move heights of 58, 38 and
    // 30 lead to large, compact and tiny, if the width allows.
    if (box.height() >= 48 && box.width() >= 84)
        draw_large(pen);
    else if (box.height() >= 34 && box.width() >= 58)
        draw_compact(pen);
    else
        draw_tiny(pen);
    // Drawn last, so that the ring lies over the contents.
    if (focused)
        UI::focus_ring(canvas, box, radius);
}

// Focus is mixed into the hover colour, so a button that is both shows both.
Color RpsMoveButton::fill() const {
    const Color base = hot ? Gfx::mix(Theme::PANEL, Gfx::WHITE, 0.1) : Theme::PANEL;
    return focused ? Gfx::mix(base, Theme::accent(), 0.16) : base;
}

// The move's label keeps the names of the three buttons apart, as in "Rock key" and "Paper key".
std::string RpsMoveButton::name(std::string_view part) const {
    return fmt::format("{} {}", Rps::label(move), part);
}

void RpsMoveButton::draw_large(RpsPen& pen) const {
    Canvas& canvas = pen.canvas();
    const Color color = RpsArt::color_of(move);
    // The icon is 42 percent of the height, held between 16 and 30: a box 58 high gives 24. It
    // sits 9 above the centre to leave the lower part to the name.
    RpsArt::icon(canvas, move, box.center().moved(0, -9), std::clamp(box.height() * 42 / 100, 16, 30), fill());
    const Rect badge = Rect::at(box.origin().moved(6, 5), {14, 14});
    canvas.rrect(badge, 4, Gfx::mix(fill(), color, 0.25));
    pen.text_center(name("key"), badge, Rps::as_char(move), color, Gfx::SMALL);
    pen.text_center(name("label"), box.bottom_strip(box.height() / 2 - 4), Rps::label(move), Theme::TEXT, Gfx::SMALL);
}

void RpsMoveButton::draw_compact(RpsPen& pen) const {
    RpsArt::icon(pen.canvas(), move, {box.left() + 18, box.center().y}, std::clamp(box.height() - 14, 18, 24), fill());
    // The left inset clears the icon, whose centre is 18 in and whose size is at most 24.
    const Rect room = box.inset(34, 2, 4, 0);
    if (room.width() <= 4)
        return;
    draw_name_over_letter(pen, room.left(), room.width(), Gfx::BOLD);
}

// The two lines are kept apart and centred on the button.
void RpsMoveButton::draw_name_over_letter(RpsPen& pen, int left, int room, FontId letter_font) const {
    const int name_h = Canvas::font_h(Gfx::SMALL);
    // If the two lines are higher than the box they start at its top and run over the bottom only.
    const int top = box.top() + std::max((box.height() - name_h - Canvas::font_h(letter_font)) / 2, 0);
    pen.text_fit(name("label"), {left, top}, Rps::label(move), room, Theme::TEXT, Gfx::SMALL);
    pen.text(name("key"), {left, top + name_h}, Rps::as_char(move), RpsArt::color_of(move), letter_font);
}

void RpsMoveButton::draw_tiny(RpsPen& pen) const {
    const bool narrow = box.width() < 72;
    const int icon_x = narrow ? 11 : 13;
    RpsArt::icon(pen.canvas(), move, {box.left() + icon_x, box.center().y},
                 narrow ? 14 : std::max(box.height() - 14, 12), fill());
    const Rect room = box.inset(icon_x + 9, 2, 3, 0);
    // Too little room for even a cut name: the letter alone, over the icon.
    if (room.width() < 18) {
        // A narrow box loses 23 to the icon and margins, so a width of 41 still leaves 18 for a
        // name, while 40 leaves 17 and comes here.
        pen.text_center(name("key"), box, Rps::as_char(move), RpsArt::color_of(move), Gfx::BOLD);
        return;
    }
    draw_name_over_letter(pen, room.left(), room.width(), Gfx::SMALL);
}
