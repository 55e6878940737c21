/*
 * Lays out and paints the strip above the board: a score chip at either end, one pip per round
 * between them, the number of draws and the status line. texts() computes the labels with their
 * boxes, and draw() paints chips and pips first and those labels over them. Both sides take their
 * geometry from the same helpers, chips(), middle(), pip_row() and compact_group(), so a change to
 * one of these moves shapes and text together.
 */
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
constexpr int COMPACT_PIP_H = 7, DRAWS_GAP = 6;

// The row of the two score chips, each as wide as given, and the font of their labels.
struct Chips {
    Rect row;
    int width;
    FontId font;

    Rect chip(Mark mark) const { return mark == Mark::X ? row.left_strip(width) : row.right_strip(width); }
};

Chips chips(const GameFrame& frame) {
    // Each chip takes a quarter of the client width within limits: a normal window 320 wide gives
    // 80, one 480 wide is held at 96.
    const int quarter = frame.client.width / 4;
    if (frame.compact)
        return {frame.line_at(3).with_height(15), std::clamp(quarter, 40, 58), Gfx::SMALL};
    return {frame.line_at(8).with_height(24), std::clamp(quarter, 56, 96), Gfx::BOLD};
}

// The room between the chips.
Rect middle(const GameFrame& frame) {
    // Takes a chip's width and a small gap off both ends of the row.
    const Chips row = chips(frame);
    return row.row.inset(row.width, 0).inset(frame.compact ? 4 : 8, 0);
}

CellGrid pip_row(int rounds, bool compact, int room, int height) {
    const CellGrid roomy{.cell = {compact ? 8 : 12, height}, .gap = compact ? 3 : 5, .columns = rounds};
    if (roomy.size().width <= room)
        return roomy;
    // Too wide for the room, the pips shrink to a gap of 1. Ten compact pips need 10 * 8 + 9 * 3 =
    // 107; in a room of 60 each becomes (60 - 9) / 10 = 5 wide, 59 in all. The minimum of 3 can
    // still exceed a very small room.
    return {.cell = {std::max((room - (rounds - 1)) / rounds, 3), height}, .gap = 1, .columns = rounds};
}

std::string compact_draws(const TicTacToeGame& game) {
    return fmt::format("D {}", game.rounds_ended_as(Status::DRAW));
}

// The compact pips and the number of draws beside them, centred together in the room; none when they do not fit.
std::optional<Rect> compact_group(const TicTacToeGame& game, Rect room) {
    const CellGrid row = pip_row(game.rounds(), true, room.width(), COMPACT_PIP_H);
    const Rect group = room.centered(
        {row.size().width + DRAWS_GAP + Canvas::text_w(compact_draws(game), Gfx::SMALL), row.cell.height});
    if (group.width() > room.width())
        return std::nullopt;
    return group;
}

Color status_color(const TicTacToePlay& play) {
    const TicTacToeGame& game = play.game();
    // A refusal comes first, so its colour shows even when the round or match is over.
    if (play.refusal())
        return Theme::YELLOW;
    if (game.over() && game.status() != Status::DRAW)
        return Theme::GREEN;
    return game.round().over() ? Theme::DIM : Theme::TEXT;
}

} // namespace

TicTacToeText centered_fit(std::string name, Rect line, std::string_view text, FontId font, Color color) {
    // Shortened before it is measured, so the box fits the text that is really shown. If that is
    // still too wide, it starts at the left edge of the line rather than spilling over both ends.
    const std::string shown = UI::fit_hints(text, line.width(), font);
    const Rect centred = GameArt::centered_text_box(line, shown, font);
    const Rect box = centred.width() <= line.width() ? centred : centred.moved_to(line.origin());
    return {std::move(name), box, shown, font, color};
}

std::vector<TicTacToeText> TicTacToeHeader::texts(const TicTacToePlay& play, const GameFrame& frame) {
    const TicTacToeGame& game = play.game();
    const Chips row = chips(frame);
    std::vector<TicTacToeText> texts;
    for (const Mark mark : {Mark::X, Mark::O}) {
        const Status won = mark == Mark::X ? Status::X_WINS : Status::O_WINS;
        std::string label = fmt::format("{} {}", TicTacToePlay::mark_name(mark), game.rounds_ended_as(won));
        // Measured while the label still holds its text, which is moved away just below.
        const Rect box = row.chip(mark).centered({Canvas::text_w(label, row.font), Canvas::font_h(row.font)});
        texts.push_back(
            {fmt::format("{} wins", TicTacToePlay::mark_name(mark)), box, std::move(label), row.font, Theme::TEXT});
    }
    const Rect room = middle(frame);
    if (!frame.compact) {
        // The same minimum as in draw_normal_header(), so the draws label and the pips appear and
        // vanish together.
        if (room.width() >= 24)
            texts.push_back(centered_fit("draws", room.moved_to({room.left(), 36}),
                                         fmt::format("Draws {}", game.rounds_ended_as(Status::DRAW)), Gfx::SMALL,
                                         Theme::DIM));
        texts.push_back(centered_fit("status", frame.line_at(52), play.status_text(), Gfx::UI, status_color(play)));
        return texts;
    }
    if (room.width() >= 8) {
        // Without a group the count of draws is left out, and draw_compact_pips() centres the pips
        // alone.
        if (const auto group = compact_group(game, room)) {
            const int pips_w = pip_row(game.rounds(), true, room.width(), COMPACT_PIP_H).size().width;
            const std::string draws = compact_draws(game);
            texts.push_back({"draws",
                             Rect::at(group->left() + pips_w + DRAWS_GAP, room.top() + 1,
                                      Canvas::text_w(draws, Gfx::SMALL), Canvas::font_h(Gfx::SMALL)),
                             draws, Gfx::SMALL, Theme::DIM});
        }
    }
    // Left-aligned when compact, where the line is short.
    std::string status = UI::ellipsis(play.status_text(), frame.room(), Gfx::SMALL);
    // The braces evaluate their items from left to right, so the status is measured before it is
    // moved from.
    texts.push_back({"status",
                     Rect::at(frame.margin, 19, Canvas::text_w(status, Gfx::SMALL), Canvas::font_h(Gfx::SMALL)),
                     std::move(status), Gfx::SMALL, status_color(play)});
    return texts;
}

void TicTacToeHeader::draw() const {
    frame_.compact ? draw_compact_header() : draw_normal_header();
    for (const TicTacToeText& text : texts(play_, frame_))
        canvas_.text(text.box.origin(), text.text, text.color, text.font);
}

void TicTacToeHeader::draw_normal_header() const {
    draw_score_chips(chips(frame_).row, chips(frame_).width);
    if (const Rect room = middle(frame_); room.width() >= 24)
        draw_pips(pips(room.width(), 8).centered_in(room));
}

void TicTacToeHeader::draw_compact_header() const {
    draw_score_chips(chips(frame_).row, chips(frame_).width);
    if (const Rect room = middle(frame_); room.width() >= 8)
        draw_compact_pips(room);
}

void TicTacToeHeader::draw_score_chips(Rect row, int chip_w) const {
    draw_score_chip(row.left_strip(chip_w), Mark::X);
    draw_score_chip(row.right_strip(chip_w), Mark::O);
}

void TicTacToeHeader::draw_score_chip(Rect box, Mark mark) const {
    const Color color = TicTacToeArt::mark_color(mark);
    GameArt::draw_plate(canvas_, box, frame_.compact ? 5 : 8, Gfx::mix(Theme::PANEL, color, 0.28),
                        Gfx::mix(Theme::BORDER, color, 0.6));
}

void TicTacToeHeader::draw_compact_pips(Rect room) const {
    const CellGrid row = pips(room.width(), COMPACT_PIP_H);
    const auto group = compact_group(game_, room);
    // Starting at the group's left edge leaves the space to the right of the pips for the count
    // that texts() places there.
    draw_pips(group ? row.moved_to(group->origin()) : row.centered_in(room));
}

CellGrid TicTacToeHeader::pips(int room, int height) const {
    return pip_row(game_.rounds(), frame_.compact, room, height);
}

void TicTacToeHeader::draw_pips(const CellGrid& pips) const {
    // Half the height as corner radius gives the pips round ends.
    for (int round = 0; round < pips.count(); ++round)
        canvas_.rrect(pips.rect(round), pips.cell.height / 2, pip_color(round));
}

Color TicTacToeHeader::pip_color(int round) const {
    // Rounds count from 0 here, while round_number() is the number reached so far. With one of
    // three rounds completed and the second under way, pip 0 has the colour of its result, pip 1
    // that of IN_PROGRESS and pip 2 the border's. Between rounds round_number() equals the
    // completed ones, so no pip is marked as in progress.
    if (round >= game_.round_number())
        return Theme::BORDER;
    return PIP_COLORS[ordinal(round < game_.completed_rounds() ? game_.results()[round] : Status::IN_PROGRESS)];
}
