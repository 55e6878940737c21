#pragma once

#include "apps/games/shell/start_screen.h"

// The base of every game in the collection. Until a mode is chosen, the start screen has the window to itself; then
// the game's own handlers take over and its picture fades in. A game that has controls over the start screen too
// overrides the App handlers and passes the rest on to these.
class StartScreenHost : public App {
public:
    void draw(Canvas& canvas) override;
    void key(const KeyEvent& event) override;
    void mouse(const MouseEvent& event) override;
    void tick() override;

    bool start_open() const { return start_open_; }
    // The start screen's while it is open, and then the game's.
    std::vector<LayoutBox> layout_boxes() const override;
    std::vector<Function> functions() const override { return start_open_ ? start_.functions() : game_functions(); }
    bool screen_fade_active() const { return screen_fade_started_at_.has_value(); }
    StartScreen& start_screen() { return start_; }

protected:
    explicit StartScreenHost(std::string subtitle, int mode_count = 2)
        : start_(*this, std::move(subtitle), mode_count) {}

    // Called once, when the start screen has closed. A redraw follows.
    virtual void start_game(StartScreen::Mode mode) = 0;
    virtual void draw_game(Canvas& canvas) = 0;
    virtual void game_key(const KeyEvent& event) = 0;
    virtual void game_mouse(const MouseEvent& event) = 0;
    // Not called once the window has closed.
    virtual void game_tick(Ticks /*now*/) {}
    // Whether the game's picture stands still until its next event, so that it needs no ticks meanwhile.
    virtual bool game_idle() const { return false; }
    virtual std::vector<LayoutBox> game_boxes() const { return {}; }
    virtual std::vector<Function> game_functions() const { return {}; }
    // The boxes of a board and a row of buttons under it, to which a board game adds its texts.
    static std::vector<LayoutBox> board_boxes(const CellGrid& board, const CellGrid& buttons);

    // For a game that repaints only what has changed: the canvas holds the start screen or the fade, not its picture.
    bool must_repaint_all() const { return canvas_covered_; }

private:
    StartScreen start_;
    bool start_open_ = true;
    std::optional<Ticks> screen_fade_started_at_;
    bool canvas_covered_ = true;
};
