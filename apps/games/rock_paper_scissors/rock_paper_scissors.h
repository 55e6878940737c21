/*
 * Holds what the window must remember between events, namely the match, the focus, the hot control
 * and the scroll, and overrides the host's hooks that read and change it.
 */
#pragma once

#include "apps/games/rock_paper_scissors/rps_layout.h"
#include "apps/games/rock_paper_scissors/rps_match.h"
#include "apps/games/rock_paper_scissors/rps_pen.h"
#include "apps/games/shell/start_screen_host.h"

// The rock-paper-scissors window: five rounds against the computer, above the journal of the match.
class RockPaperScissors : public StartScreenHost {
public:
    RockPaperScissors() : StartScreenHost("Five-round match against the CPU", 1) {}

    std::string title() const override { return "Rock Paper Scissors"; }
    std::string icon_glyph() const override { return "R"; }
    Color icon_color() const override { return 0xFFE11D48; }
    Size initial_size() const override { return {540, 500}; }

    const RpsMatch& match() const { return match_; }
    // Built from the current size at each call, so no stored copy can go stale when the window is
    // resized.
    RpsLayout layout() const { return RpsLayout(client_size()); }
    int focus() const { return focus_.index(); }
    int history_scroll() const { return history_scroll_; }

private:
    // The mode makes no difference: every start is a new match.
    void start_game(StartScreen::Mode) override { new_match(); }
    std::vector<LayoutBox> game_boxes() const override;
    std::vector<Function> game_functions() const override;
    void draw_game(Canvas& canvas) override;
    void game_key(const KeyEvent& event) override;
    void game_mouse(const MouseEvent& event) override;
    void game_tick(Ticks now) override;

    void draw_footer(RpsPen& pen, const RpsLayout& layout) const;
    void activate_focus();
    void new_match();
    void play_move(RpsMove move);
    // Toward older entries.
    void scroll_history(int lines);

    RpsMatch match_;
    FocusOrder focus_{RpsLayout::FOCUS_COUNT};
    // Numbered like the focus; empty while the mouse is over no control.
    std::optional<int> hot_;
    // Lines back from the newest entry, never below 0.
    int history_scroll_ = 0;
    // Empty until the first draw.
    std::vector<LayoutBox> drawn_texts_;
};
