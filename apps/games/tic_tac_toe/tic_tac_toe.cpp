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

void TicTacToe::game_tick(Ticks now) {
    if (play_.advance_animation(now))
        invalidate();
}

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
    const GameFrame& frame = layout.frame;
    boxes.push_back({LayoutBox::Kind::TEXT, "header", Rect::of(frame.client).top_strip(frame.header_h)});
    if (!frame.compact)
        boxes.push_back(
            {LayoutBox::Kind::TEXT, "hint", frame.text_line(frame.client.height - 21, Canvas::font_h(Gfx::SMALL))});
    return boxes;
}
