#include "apps/games/tic_tac_toe/tic_tac_toe_header.h"

#include <fmt/core.h>

#include "apps/games/shell/game_art.h"
#include "apps/games/tic_tac_toe/tic_tac_toe_art.h"
#include "lib/ui/ui.h"

namespace {

using Mark = TicTacToeRound::Mark;
using Status = TicTacToeRound::Status;

// By status.
constexpr Color PIP_COLORS[] = {Theme::YELLOW, TicTacToeArt::MARK_X_COLOR, TicTacToeArt::MARK_O_COLOR, Theme::DIM};

} // namespace

void TicTacToeHeader::draw_normal_header() const {
    const Rect middle = draw_score_chips(8, {std::clamp(canvas_.w() / 4, 56, 96), 24}).inset(8, 0);
    if (middle.width() >= 24) {
        draw_pips(pips(middle.width(), 8).centered_in(middle));
        GameArt::draw_centered_fit(canvas_, middle.moved_to({middle.left(), 36}),
                                   fmt::format("Draws {}", game_.rounds_ended_as(Status::DRAW)), Theme::DIM,
                                   Gfx::SMALL);
    }
    GameArt::draw_centered_fit(canvas_, frame_.line_at(52), play_.status_text(), status_color(), Gfx::UI);
}

void TicTacToeHeader::draw_compact_header() const {
    const Rect middle = draw_score_chips(3, {std::clamp(canvas_.w() / 4, 40, 58), 15}).inset(4, 0);
    if (middle.width() >= 8)
        draw_compact_pips(middle);
    UI::text_fit(canvas_, {frame_.margin, 19}, play_.status_text(), frame_.room(), status_color(), Gfx::SMALL);
}

Rect TicTacToeHeader::draw_score_chips(int top, Size chip) const {
    const Rect row = frame_.line_at(top).with_height(chip.height);
    draw_score_chip(row.left_strip(chip.width), Mark::X, game_.rounds_ended_as(Status::X_WINS));
    draw_score_chip(row.right_strip(chip.width), Mark::O, game_.rounds_ended_as(Status::O_WINS));
    return row.inset(chip.width, 0);
}

void TicTacToeHeader::draw_score_chip(Rect box, Mark mark, int wins) const {
    const Color color = TicTacToeArt::mark_color(mark);
    GameArt::draw_plate(canvas_, box, frame_.compact ? 5 : 8, Gfx::mix(Theme::PANEL, color, 0.28),
                        Gfx::mix(Theme::BORDER, color, 0.6));
    canvas_.text_center(box, fmt::format("{} {}", TicTacToePlay::mark_name(mark), wins), Theme::TEXT,
                        frame_.compact ? Gfx::SMALL : Gfx::BOLD);
}

void TicTacToeHeader::draw_compact_pips(Rect room) const {
    constexpr int GAP = 6;
    const std::string draws = fmt::format("D {}", game_.rounds_ended_as(Status::DRAW));
    const CellGrid row = pips(room.width(), 7);
    const Rect group = room.centered({row.size().width + GAP + Canvas::text_w(draws, Gfx::SMALL), row.cell.height});
    if (group.width() > room.width())
        return draw_pips(row.centered_in(room));
    draw_pips(row.moved_to(group.origin()));
    canvas_.text(group.left() + row.size().width + GAP, room.top() + 1, draws, Theme::DIM, Gfx::SMALL);
}

CellGrid TicTacToeHeader::pips(int room, int height) const {
    const int count = game_.rounds();
    const CellGrid roomy{.cell = {frame_.compact ? 8 : 12, height}, .gap = frame_.compact ? 3 : 5, .columns = count};
    if (roomy.size().width <= room)
        return roomy;
    return {.cell = {std::max((room - (count - 1)) / count, 3), height}, .gap = 1, .columns = count};
}

void TicTacToeHeader::draw_pips(const CellGrid& pips) const {
    for (int round = 0; round < pips.count(); ++round)
        canvas_.rrect(pips.rect(round), pips.cell.height / 2, pip_color(round));
}

Color TicTacToeHeader::pip_color(int round) const {
    if (round >= game_.round_number())
        return Theme::BORDER;
    return PIP_COLORS[ordinal(round < game_.completed_rounds() ? game_.results()[round] : Status::IN_PROGRESS)];
}

Color TicTacToeHeader::status_color() const {
    if (play_.refusal())
        return Theme::YELLOW;
    if (game_.over() && game_.status() != Status::DRAW)
        return Theme::GREEN;
    return game_.round().over() ? Theme::DIM : Theme::TEXT;
}
