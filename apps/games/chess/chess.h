#pragma once

#include "apps/games/chess/chess_controls.h"
#include "apps/games/chess/chess_game.h"
#include "apps/games/shell/start_screen_host.h"

// The chess window. The computer thinks in small slices inside its tick.
class Chess : public StartScreenHost {
public:
    Chess() : StartScreenHost("Choose a mode to begin") {}

    std::string title() const override { return "Chess"; }
    std::string icon_glyph() const override { return "K"; }
    Color icon_color() const override { return 0xFF475569; }
    Size initial_size() const override { return {620, 580}; }

    const ChessGame& game() const { return game_; }
    ChessLayout layout() const { return ChessLayout(client_size()); }

private:
    void start_game(StartScreen::Mode mode) override;
    void draw_game(Canvas& canvas) override;
    void game_key(const KeyEvent& event) override;
    void game_mouse(const MouseEvent& event) override;
    void game_tick(Ticks now) override;
    bool game_idle() const override;
    std::vector<LayoutBox> game_boxes() const override;
    std::vector<Function> game_functions() const override;

    // Both answer whether the key means anything.
    bool board_key(const KeyEvent& event);
    bool promotion_key(const KeyEvent& event);
    ChessControls::Hover controls_at(Point point) const;
    void press(const ChessControls::Hover& target);
    void activate(int control);
    void new_game(ChessGame::Mode mode);

    ChessGame game_;
    ChessControls controls_;
    // The step of the check highlight's pulse that is on show.
    Ticks pulse_slot_ = 0;
};
