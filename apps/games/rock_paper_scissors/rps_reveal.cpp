/*
 * Paints the reveal panel from the match's state, with its motion taken wholly from reveal_ease.
 * The tiny form has a headline alone, the compact form adds the plate, and the normal form adds
 * the computer's move and a line of detail. Nothing is stored here, so the panel moves only if it
 * is drawn again after the match's reveal has advanced.
 */
#include "apps/games/rock_paper_scissors/rps_reveal.h"

#include "apps/games/rock_paper_scissors/rps_art.h"
#include "apps/games/shell/game_art.h"
#include "lib/ui/ui.h"

namespace {

constexpr int TEXT_PAD = 10, ICON_SIZE = 26, ICON_ROOM = 42;

// Tests the refusal first, as reveal_text does, so that colour and words agree. The test for an
// empty list must come before the last round is read.
Color headline_color(const RpsMatch& match) {
    if (match.rejection())
        return Theme::YELLOW;
    if (match.played().empty())
        return Theme::TEXT;
    return RpsArt::color_of(match.is_over() ? match.state().score.outcome() : match.played().back().outcome);
}

void draw_headline(RpsPen& pen, Rect line, const RpsMatch& match, FontId font) {
    pen.text_fit("headline", line.origin(), match.reveal_text(), line.width(), headline_color(match), font);
}

// Answers its fill.
Color draw_panel(Canvas& canvas, Rect panel, int radius, const RpsMatch& match) {
    Color fill = Theme::FIELD, outline = Theme::BORDER;
    if (!match.played().empty()) {
        const Color tint = RpsArt::color_of(match.played().back().outcome);
        // The flash is 1 when a round has just been played and falls to 0. The tint's share goes
        // from 0.40 to 0.16 in the fill and from 0.70 to 0.45 in the outline.
        const double flash = 1 - match.reveal_ease();
        fill = Gfx::mix(fill, tint, 0.16 + 0.24 * flash);
        outline = Gfx::mix(outline, tint, 0.45 + 0.25 * flash);
    }
    GameArt::draw_plate(canvas, panel, radius, fill, outline);
    return fill;
}

void draw_ai_move(Canvas& canvas, Rect panel, Color fill, const RpsMatch& match) {
    const double ease = match.reveal_ease();
    // The icon starts 14 to the right of its resting place and grows from 16 to 26 as the ease
    // goes from 0 to 1. The caller makes sure that a round has been played.
    const Point center{panel.right() - 24 + round_to_int((1 - ease) * 14), panel.center().y};
    RpsArt::icon(canvas, match.played().back().ai_move, center, round_to_int(ICON_SIZE * (0.6 + 0.4 * ease)), fill);
}

} // namespace

void RpsReveal::draw(RpsPen& pen, const RpsLayout& layout, const RpsMatch& match) {
    Canvas& canvas = pen.canvas();
    const Rect panel = layout.reveal;
    // The part of the slide still to go: 0 at rest, so the texts then stand at their plain left
    // edge.
    const double way_left = 1 - match.reveal_ease();
    if (layout.form == RpsLayout::Form::TINY)
        return draw_headline(pen, panel.inset(static_cast<int>(way_left * 6), 0, 0, 0), match, Gfx::SMALL);

    const bool compact = layout.form == RpsLayout::Form::COMPACT;
    const Color fill = draw_panel(canvas, panel, compact ? 8 : 10, match);
    Rect room = panel.inset(TEXT_PAD, 0).moved(round_to_int(way_left * 8), 0);
    if (compact)
        return draw_headline(pen, room.moved(0, 4), match, Gfx::UI);

    if (!match.played().empty()) {
        draw_ai_move(canvas, panel, fill, match);
        // Taken off the right so that long texts are cut before the icon. At rest the icon's left
        // side is 37 from the panel's edge and the text ends at 52.
        room = room.inset(0, 0, ICON_ROOM, 0);
    }
    draw_headline(pen, room.moved(0, 6), match, Gfx::BOLD);
    pen.text_fit("detail", room.origin().moved(0, 28), match.reveal_detail(), room.width(), Theme::DIM, Gfx::SMALL);
}
