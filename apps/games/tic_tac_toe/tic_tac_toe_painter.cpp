/*
 * Repaints the whole window from the play state, back to front: header, board plate, squares, the
 * stroke through a won line, then the footer. Nothing here changes the match; a new mark's growth
 * follows from the clock at the moment of drawing. The key hint comes from one helper that both
 * the drawing and the list of texts use, so the two agree.
 */
#include "apps/games/tic_tac_toe/tic_tac_toe_painter.h"

#include "apps/games/shell/game_art.h"
#include "lib/platform/port.h"
#include "lib/ui/ui.h"

namespace {

constexpr int GHOST_ALPHA = 74, MIN_CELL_FOR_CURSOR = 11;
constexpr Color LINE_SHADOW = 0x99000000;
constexpr std::string_view HINT = "Arrows + Enter place  •  N next round  •  R new match";

// The key hint along the bottom, left out when compact.
std::optional<TicTacToeText> hint(const GameFrame& frame) {
    if (frame.compact)
        return std::nullopt;
    return centered_fit("hint", frame.line_at(frame.client.height - 21), HINT, Gfx::SMALL, Theme::DIM);
}

} // namespace

std::vector<TicTacToeText> TicTacToePainter::texts(const TicTacToePlay& play, const GameFrame& frame) {
    std::vector<TicTacToeText> texts = TicTacToeHeader::texts(play, frame);
    if (auto line = hint(frame))
        texts.push_back(std::move(*line));
    return texts;
}

void TicTacToePainter::draw() const {
    canvas_.clear(Theme::WINDOW);
    TicTacToeHeader(canvas_, play_, layout_.frame).draw();
    GameArt::draw_plate(canvas_, layout_.board, 12, Theme::FIELD, Theme::BORDER);
    for (int cell = 0; cell < TicTacToeRound::BOARD_LEN; ++cell)
        draw_cell(cell);
    if (round_.winning_line())
        draw_winning_line(*round_.winning_line());
    draw_footer();
}

void TicTacToePainter::draw_cell(int cell) const {
    const Rect box = layout_.cells.rect(cell);
    const int radius = std::clamp(box.width() / 6, 2, 10);
    // A square cannot be both winning and previewed, since no square is legal once the round is
    // over.
    const bool winning = round_.winning_line() && std::ranges::count(*round_.winning_line(), cell) > 0;
    const bool previewed = cell == hot_.square && round_.legal(cell);

    Color fill = Theme::PANEL;
    if (winning)
        fill = Gfx::mix(fill, win_color(), 0.38);
    else if (previewed)
        fill = Gfx::mix(fill, Gfx::WHITE, 0.08);
    canvas_.rrect(box, radius, fill);
    if (winning)
        canvas_.rrect_line(box, radius, Gfx::alpha(win_color(), 220));

    // An empty optional also differs from EMPTY, so the dereference below relies on the cell being
    // on the board, as the loop in draw ensures.
    if (const auto mark = round_.cell(cell); mark != TicTacToeRound::Mark::EMPTY)
        TicTacToeArt::mark(canvas_, *mark, box.center(), mark_look(cell, fill));
    else if (previewed)
        TicTacToeArt::mark(canvas_, round_.turn(), box.center(), {mark_look(cell, fill).half, GHOST_ALPHA, fill});
    if (cell == play_.cursor() && !round_.over() && box.width() >= MIN_CELL_FOR_CURSOR)
        UI::focus_ring(canvas_, box.inset(1), radius);
}

// The newest mark grows and firms up, quickly at first.
TicTacToeArt::Look TicTacToePainter::mark_look(int cell, Color fill) const {
    // A cell of 60 gives 30 - 15 = 15 as half the mark's size; the outer max keeps at least 1 for
    // tiny cells.
    const int size = layout_.cell_size(), half = std::max(size / 2 - std::max(size / 4, 2), 1);
    const auto placement = play_.placement();
    if (!placement || placement->cell != cell)
        return {half, 255, fill};
    // Halfway, at 9 of 18 ticks, left is 0.5 and ease 0.75, so the mark has about 89% of its size
    // and an alpha of 215. It starts at 55% and 96. The min holds a late repaint at full size.
    const double progress = static_cast<double>(Port::ticks() - placement->at) / TicTacToePlay::PLACE_TICKS;
    const double left = 1 - std::min(progress, 1.0), ease = 1 - left * left;
    return {round_to_int(half * (0.55 + 0.45 * ease)), static_cast<int>(96 + 159 * ease), fill};
}

void TicTacToePainter::draw_winning_line(const TicTacToeRound::Line& line) const {
    const Point from = layout_.cells.rect(line.front()).center(), to = layout_.cells.rect(line.back()).center();
    const int thickness = std::clamp(layout_.cell_size() / 10, 2, 9);
    GameArt::thick_stroke(canvas_, from, to, thickness + 2, LINE_SHADOW);
    // The turn is not passed on after a win, so win_color is the winner's colour.
    GameArt::thick_stroke(canvas_, from, to, thickness, win_color());
}

void TicTacToePainter::draw_footer() const {
    constexpr int NEXT = TicTacToeLayout::NEXT_BUTTON, NEW = TicTacToeLayout::NEW_BUTTON;
    constexpr std::string_view NEXT_LABEL = TicTacToeLayout::BUTTON_LABELS[NEXT];
    if (play_.game().between_rounds())
        canvas_.button(layout_.buttons.rect(NEXT), NEXT_LABEL, {.hot = hot_.button == NEXT, .primary = true});
    else
        UI::disabled_button(canvas_, layout_.buttons.rect(NEXT), NEXT_LABEL);
    canvas_.button(layout_.buttons.rect(NEW), TicTacToeLayout::BUTTON_LABELS[NEW],
                   {.hot = hot_.button == NEW, .primary = play_.game().over()});
    if (const auto line = hint(layout_.frame))
        canvas_.text(line->box.origin(), line->text, line->color, line->font);
}
