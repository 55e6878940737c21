#include "apps/games/shell/brisolet_button.h"

#include "apps/games/shell/game_art.h"
#include "lib/ui/ui.h"

void BrisoletButton::draw(Canvas& canvas, Rect box, std::string_view label, bool compact) const {
    if (down)
        GameArt::draw_plate(canvas, box, UI::CONTROL_RADIUS, Gfx::mix(Theme::PANEL, Gfx::BLACK, 0.2), Theme::accent());
    else
        GameArt::draw_plate(canvas, box, UI::CONTROL_RADIUS,
                            hot ? Gfx::mix(Theme::PANEL, Gfx::WHITE, 0.12) : Theme::PANEL, Theme::BORDER);
    canvas.text_center(box, label, Theme::TEXT, compact ? Gfx::SMALL : Gfx::UI);
}
