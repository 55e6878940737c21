/*
 * Connects the window's events to play_, which holds the match. Keys and presses end in the same
 * calls on play_ and then invalidate the window; input that means nothing here returns early
 * without a repaint. Layouts are computed on demand, so drawing, hit testing and the reported
 * boxes all follow the current client size.
 */
#include "apps/games/tic_tac_toe/tic_tac_toe.h"

#include <fmt/core.h>

#include "apps/games/tic_tac_toe/tic_tac_toe_painter.h"
#include "lib/desktop/redraw.h"

void TicTacToe::start_game(StartScreen::Mode mode) {
    using enum TicTacToePlay::Mode;
    play_ = TicTacToePlay(mode == StartScreen::Mode::TWO ? TWO_PLAYERS : COMPUTER);
}

void TicTacToe::draw_game(Canvas& canvas) {
    TicTacToePainter(canvas, play_, hot_).draw();
}

// Repaints only when the animation reports a change, not on every tick.
void TicTacToe::game_tick(Ticks now) {
    if (play_.advance_animation(now))
        invalidate();
}

// The arrows move the cursor, while a digit places at its square directly without moving the
// cursor here: '1' is square 0 and '9' is square 8.
void TicTacToe::game_key(const KeyEvent& event) {
    if (const auto step = event.arrow())
        play_.set_cursor(layout().cells.stepped(play_.cursor(), *step));
    else if (event.activates())
        play_.place_at(play_.cursor());
    else if (event.key == Key::N)
        play_.next_round();
    else if (event.key == Key::R)
        new_match();
    else if (event.character >= '1' && event.character <= '9')
        play_.place_at(static_cast<int>(event.character - '1'));
    else
        return;
    invalidate();
}

void TicTacToe::game_mouse(const MouseEvent& event) {
    const BoardHit hit = layout().hit(event.position());
    if (event.is_move())
        set_shown(*this, hot_, hit);
    else if (event.is_press())
        press(hit);
}

void TicTacToe::press(BoardHit hit) {
    // Outside the pause between rounds this test fails and the press falls through to the later
    // ones.
    if (hit.button == TicTacToeLayout::NEXT_BUTTON && play_.game().between_rounds())
        play_.next_round();
    else if (hit.button == TicTacToeLayout::NEW_BUTTON)
        new_match();
    else if (hit.square)
        play_.place_at(*hit.square);
    else
        return;
    invalidate();
}

std::vector<App::LayoutBox> TicTacToe::game_boxes() const {
    const TicTacToeLayout layout = this->layout();
    std::vector<LayoutBox> boxes = board_boxes(layout.cells, layout.buttons);
    // After the board come the buttons, in order.
    for (int index = 0; index < TicTacToeLayout::BUTTON_COUNT; ++index)
        boxes[1 + index].text = TicTacToeLayout::BUTTON_LABELS[index];
    // Appended last, because the loop above relies on the buttons starting at index 1.
    for (const TicTacToeText& text : TicTacToePainter::texts(play_, layout.frame))
        boxes.push_back(
            {.kind = LayoutBox::Kind::TEXT, .name = text.name, .rect = text.box, .text = text.text, .font = text.font});
    return boxes;
}

// A cell is taken by pointer, by the arrows and Enter, or by its digit.
std::vector<App::Function> TicTacToe::game_functions() const {
    // The numbers are button indices, and the letters must match the keys that game_key() handles.
    return {
        {"take a cell", {"board"}}, button_function(0, "the next round", "n"), button_function(1, "a new match", "r")};
}
