/*
 * Declares the window that hosts a match behind a start screen. The host calls the private
 * overrides; start_game() sets up play_ for the chosen mode, and the other overrides read it or
 * pass input to it.
 */
#pragma once

#include "apps/games/shell/start_screen_host.h"
#include "apps/games/tic_tac_toe/tic_tac_toe_layout.h"
#include "apps/games/tic_tac_toe/tic_tac_toe_play.h"

// The tic-tac-toe window: a match of three rounds, for two players or for X against the computer.
class TicTacToe : public StartScreenHost {
public:
    TicTacToe() : StartScreenHost("Best-of-three local match") {}

    std::string title() const override { return "Tic-Tac-Toe"; }
    std::string icon_glyph() const override { return "X"; }
    Color icon_color() const override { return 0xFF0EA5E9; }
    Size initial_size() const override { return {480, 560}; }

    const TicTacToePlay& play() const { return play_; }
    TicTacToeLayout layout() const { return TicTacToeLayout(client_size()); }

private:
    void start_game(StartScreen::Mode mode) override;
    void draw_game(Canvas& canvas) override;
    void game_key(const KeyEvent& event) override;
    void game_mouse(const MouseEvent& event) override;
    void game_tick(Ticks now) override;
    std::vector<LayoutBox> game_boxes() const override;
    std::vector<Function> game_functions() const override;

    void press(BoardHit hit);
    // Replaces the whole play and carries over only the mode, so references into the old state
    // must not be kept.
    void new_match() { play_ = TicTacToePlay(play_.mode()); }

    TicTacToePlay play_;
    // What the pointer is over, kept for the painter alone.
    BoardHit hot_;
};
