/*
 * Declares the checkers window, which fills in the hooks of a host with a start screen. It owns
 * the game and the computer's search side by side: the game holds the board and whose turn it is,
 * and the search works from its state and returns moves through a callback.
 */
#pragma once

#include "apps/games/checkers/checkers_computer.h"
#include "apps/games/checkers/checkers_game.h"
#include "apps/games/checkers/checkers_layout.h"
#include "apps/games/shell/start_screen_host.h"

// The window of English draughts, for two players or for Red against the computer.
class Checkers : public StartScreenHost {
public:
    Checkers() : StartScreenHost("Choose a mode to begin") {}

    std::string title() const override { return "Checkers"; }
    std::string icon_glyph() const override { return "●"; }
    Color icon_color() const override { return 0xFFB45309; }
    Size initial_size() const override { return {480, 580}; }
    // A closed window has no use for the answer, so its search is stopped.
    void closed() override { computer_.cancel_search(); }

    const CheckersGame& game() const { return game_; }
    // Built from the current client size at each call, so hit tests and boxes follow a resize.
    CheckersLayout layout() const { return CheckersLayout(client_size()); }

private:
    void start_game(StartScreen::Mode mode) override;
    void draw_game(Canvas& canvas) override;
    void game_key(const KeyEvent& event) override;
    void game_mouse(const MouseEvent& event) override;
    void game_tick(Ticks now) override;
    bool game_idle() const override;
    std::vector<LayoutBox> game_boxes() const override;
    std::vector<Function> game_functions() const override;

    // Replaces the whole game, and serves the start screen, the buttons and the keys alike.
    void new_game(CheckersGame::Mode mode);
    void press_button(int button);
    void handle_cell(int square);
    void start_computer_turn();

    CheckersGame game_;
    CheckersComputer computer_;
    // The button or square under the pointer at the last move, kept for drawing the hover.
    BoardHit hot_;
    // The brightness of the capture notice, in percent.
    int pulse_ = 0;
    Ticks last_tick_ = 0;
};
