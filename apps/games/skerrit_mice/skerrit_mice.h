/*
 * Holds the state of one game window: the level, the game played on it, the queue of actions, and
 * the input and repaint state around them. The accessors let the painter read that state, while
 * input arrives through the private overrides. A game with the default seed exists from
 * construction, so painting and key handling need no check for a missing one.
 */
#pragma once

#include "apps/games/shell/start_screen_host.h"
#include "apps/games/skerrit_mice/skerrit_feedback.h"
#include "apps/games/skerrit_mice/skerrit_layout.h"
#include "lib/desktop/keys_button.h"

// The mice game's window. Keys and buttons queue actions, and each frame with the focus plays a few of them.
class SkerritMice : public StartScreenHost {
public:
    static constexpr int MAX_QUEUE = 8, MAX_STEPS_PER_FRAME = 2;

    struct Status {
        std::string text;
        Color color;
    };

    explicit SkerritMice(const SkerritLevel& level = SkerritLevel::demo())
        : StartScreenHost("Maze-chase arcade game", 1), level_(level) {}

    std::string title() const override { return "Skerrit-Mice"; }
    std::string icon_glyph() const override { return "S"; }
    Color icon_color() const override { return 0xFFEC4899; }
    Size initial_size() const override { return {620, 560}; }
    void resized(Size) override { notes_.note_everything(); }

    const SkerritGame& game() const { return game_; }
    uint64_t seed() const { return seed_; }
    const SkerritFeedback& feedback() const { return feedback_; }
    // Built anew on each call from the current client size, so a resize leaves no stored layout to
    // refresh.
    SkerritLayout layout() const { return SkerritLayout(client_size()); }
    bool paused() const { return paused_; }
    std::optional<int> hot_button() const { return hot_button_; }
    std::optional<int> focus_button() const { return focus_button_; }
    Status status() const;

private:
    void start_game(StartScreen::Mode) override { new_game(); }
    void draw_game(Canvas& canvas) override;
    void game_key(const KeyEvent& event) override;
    void game_mouse(const MouseEvent& event) override;
    void game_tick(Ticks now) override;
    std::vector<LayoutBox> game_boxes() const override;
    std::vector<Function> game_functions() const override;

    void direction_key(const KeyEvent& event);
    void jump(Point dir);
    void cycle_focus(int step);
    void activate_button(std::optional<int> index);

    void new_game(uint64_t seed = SkerritGame::DEFAULT_SEED);
    void queue_action(SkerritAction action);
    void perform_action(SkerritAction action, Ticks now);
    void note_figures();

    SkerritLevel level_;
    uint64_t seed_ = SkerritGame::DEFAULT_SEED;
    // Built from level_ and seed_, which must therefore be declared ahead of it; feedback_ below
    // needs notes_ first in the same way.
    SkerritGame game_{level_, seed_};
    BoundedList<SkerritAction, MAX_QUEUE> queue_;
    // The next direction key jumps.
    bool jump_armed_ = false;
    // The button under the pointer as of its last move; empty beside the buttons.
    std::optional<int> hot_button_;
    // The button that Tab has chosen and Enter activates; Esc clears it.
    std::optional<int> focus_button_;
    bool paused_ = false;
    RepaintNotes notes_{*this, SkerritBoard::CELLS};
    SkerritFeedback feedback_{notes_};
    KeysButton keys_;
};
