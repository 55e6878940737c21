#include "apps/games/shell/start_screen_host.h"

#include "lib/platform/port.h"

void StartScreenHost::draw(Canvas& canvas) {
    if (start_open_)
        return start_.draw(canvas);
    draw_game(canvas);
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
    if (window() && !window_is_open())
        return;
    const Ticks now = Port::ticks();
    if (start_open_) {
        if (const auto mode = start_.tick(now)) {
            start_open_ = false;
            screen_fade_started_at_ = now;
            start_game(*mode);
        }
        return;
    }
    if (screen_fade_started_at_) {
        if (now - *screen_fade_started_at_ >= StartScreen::SCREEN_FADE_IN_TICKS)
            screen_fade_started_at_.reset();
        invalidate();
    }
    game_tick(now);
}
