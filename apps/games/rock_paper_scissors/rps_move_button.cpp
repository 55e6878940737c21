#include "apps/games/rock_paper_scissors/rps_move_button.h"

#include "apps/games/rock_paper_scissors/rps_art.h"
#include "apps/games/shell/game_art.h"
#include "lib/ui/ui.h"

void RpsMoveButton::draw(Canvas& canvas) const {
    const int radius = box.height() < 32 ? 6 : 10;
    GameArt::draw_plate(canvas, box, radius, fill(), Theme::BORDER);
    if (box.height() >= 48 && box.width() >= 84)
        draw_large(canvas);
    else if (box.height() >= 34 && box.width() >= 58)
        draw_compact(canvas);
    else
        draw_tiny(canvas);
    if (focused)
        UI::focus_ring(canvas, box, radius);
}

Color RpsMoveButton::fill() const {
    const Color base = hot ? Gfx::mix(Theme::PANEL, Gfx::WHITE, 0.1) : Theme::PANEL;
    return focused ? Gfx::mix(base, Theme::accent(), 0.16) : base;
}

void RpsMoveButton::draw_large(Canvas& canvas) const {
    const Color color = RpsArt::color_of(move);
    RpsArt::icon(canvas, move, box.center().moved(0, -9), std::clamp(box.height() * 42 / 100, 16, 30), fill());
    const Rect badge = Rect::at(box.origin().moved(6, 5), {14, 14});
    canvas.rrect(badge, 4, Gfx::mix(fill(), color, 0.25));
    canvas.text_center(badge, Rps::as_char(move), color, Gfx::SMALL);
    canvas.text_center(box.bottom_strip(box.height() / 2 - 4), Rps::label(move), Theme::TEXT, Gfx::SMALL);
}

void RpsMoveButton::draw_compact(Canvas& canvas) const {
    RpsArt::icon(canvas, move, {box.left() + 18, box.center().y}, std::clamp(box.height() - 14, 18, 24), fill());
    const Rect room = box.inset(34, 2, 4, 0);
    if (room.width() <= 4)
        return;
    UI::text_fit(canvas, room.origin(), Rps::label(move), room.width(), Theme::TEXT, Gfx::SMALL);
    canvas.text(room.origin().moved(0, 14), Rps::as_char(move), RpsArt::color_of(move), Gfx::BOLD);
}

void RpsMoveButton::draw_tiny(Canvas& canvas) const {
    const bool narrow = box.width() < 72;
    const int icon_x = narrow ? 11 : 13;
    RpsArt::icon(canvas, move, {box.left() + icon_x, box.center().y}, narrow ? 14 : std::max(box.height() - 14, 12),
                 fill());
    const Rect room = box.inset(icon_x + 9, 2, 3, 0);
    // Too little room for even a cut name: the letter alone, over the icon.
    if (room.width() < 18) {
        canvas.text_center(box, Rps::as_char(move), RpsArt::color_of(move), Gfx::BOLD);
        return;
    }
    UI::text_fit(canvas, room.origin(), Rps::label(move), room.width(), Theme::TEXT, Gfx::SMALL);
    canvas.text(room.origin().moved(0, 13), Rps::as_char(move), RpsArt::color_of(move), Gfx::SMALL);
}
