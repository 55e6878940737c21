/*
 * Routes drawing and input to the start screen while start_open_ holds, and to the game's own
 * handlers after that. tick() makes the one switch: the chosen mode closes the start screen,
 * starts the fade's clock and calls start_game(). During the fade each tick asks for a redraw, and
 * draw() lays a cover over the game's picture.
 */
#include "apps/games/shell/start_screen_host.h"

#include <fmt/core.h>

#include "apps/games/shell/game_art.h"
#include "lib/platform/port.h"

void StartScreenHost::draw(Canvas& canvas) {
    if (start_open_)
        return start_.draw(canvas);
    draw_game(canvas);
    // Set after draw_game(), which can therefore still learn from must_repaint_all() what the last
    // draw left on the canvas. The first draw after the fade finds it true once more and can
    // repaint the whole picture.
    canvas_covered_ = screen_fade_active();
    if (screen_fade_started_at_) {
        const Ticks elapsed = Port::ticks() - *screen_fade_started_at_;
        Fade::cover(canvas, canvas.bounds(), Fade::smooth(elapsed, StartScreen::SCREEN_FADE_IN_TICKS));
    }
}

void StartScreenHost::key(const KeyEvent& event) {
    if (start_open_)
        start_.key(event);
    else
        game_key(event);
}

void StartScreenHost::mouse(const MouseEvent& event) {
    if (start_open_)
        start_.mouse(event);
    else
        game_mouse(event);
}

void StartScreenHost::tick() {
    // Without a window the ticks still run; with a closed one they stop.
    if (window() && !window_is_open())
        return;
    const Ticks now = Port::ticks();
    if (start_open_) {
        if (const auto mode = start_.tick(now)) {
            // Cleared before start_game(), so that calls made from there already reach the game's
            // handlers. The first game_tick() comes with the next tick.
            start_open_ = false;
            screen_fade_started_at_ = now;
            start_game(*mode);
        }
        return;
    }
    if (screen_fade_started_at_) {
        if (now - *screen_fade_started_at_ >= StartScreen::SCREEN_FADE_IN_TICKS)
            screen_fade_started_at_.reset();
        // The tick that ends the fade asks for a draw as well, else the last cover would stay on
        // the canvas: a fade started at 100 ends at 116.
        invalidate();
    }
    game_tick(now);
    if (!screen_fade_started_at_ && game_idle())
        rest();
}

std::vector<App::LayoutBox> StartScreenHost::layout_boxes() const {
    if (!start_open_)
        return game_boxes();
    const StartScreenLayout layout = start_.layout();
    std::vector<LayoutBox> boxes;
    // A line's text takes its font's height from the line's top, and may reach below the line.
    const auto add_text = [&](std::string name, const StartScreen::Line& line) {
        boxes.push_back({.kind = LayoutBox::Kind::TEXT,
                         .name = std::move(name),
                         .rect = GameArt::centered_text_box(line.box, line.text, line.font),
                         .text = line.text,
                         .font = line.font});
    };
    const std::vector<StartScreen::Line> titles = start_.title_lines(layout);
    for (size_t index = 0; index < titles.size(); ++index)
        add_text(index == 0 ? "title" : "subtitle", titles[index]);
    for (int index = 0; index < layout.buttons.count(); ++index) {
        const StartScreen::Line label = start_.label(layout, index);
        boxes.push_back({.kind = LayoutBox::Kind::CONTROL,
                         .name = fmt::format("mode {}", index + 1),
                         .rect = label.box,
                         .text = label.text,
                         .font = label.font});
    }
    if (const auto hint = start_.hint_line(layout)) {
        add_text("hint", *hint);
        // back() is the hint only because add_text() has just pushed it.
        boxes.back().writes = LayoutBox::Writes::KEYS;
    }
    return boxes;
}

std::vector<App::LayoutBox> StartScreenHost::board_boxes(const CellGrid& board, const CellGrid& buttons) {
    std::vector<LayoutBox> boxes{{LayoutBox::Kind::CONTROL, "board", board.bounds()}};
    for (int index = 0; index < buttons.count(); ++index)
        boxes.push_back({LayoutBox::Kind::CONTROL, fmt::format("button {}", index), buttons.rect(index)});
    return boxes;
}
