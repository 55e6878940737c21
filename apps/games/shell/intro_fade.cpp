/*
 * Turns ticks into the progress of stages, and fades elements in by covering them after they are
 * drawn. The public methods share one clock through elapsed(), so whichever is called first starts
 * it.
 */
#include "apps/games/shell/intro_fade.h"

#include <utility>

#include "apps/games/shell/brisolet_gem.h"
#include "lib/gfx/theme.h"

static_assert(BrisoletGem::BACKGROUND == Theme::WINDOW, "the gem must not show its square");

bool IntroFade::tick(Ticks now) {
    // The old done_ is answered, so the first tick at or past total_ still asks for a drawing.
    return !std::exchange(done_, done_ || elapsed(now) >= total_);
}

int IntroFade::progress(Stage stage, Ticks now) {
    return Fade::smooth(elapsed(now) - stage.delay, stage.duration);
}

void IntroFade::cover(Canvas& canvas, Rect element, Stage stage, Ticks now) {
    Fade::cover(canvas, element, progress(stage, now));
}

void IntroFade::draw_gem(Canvas& canvas, Rect square, Ticks now) {
    const int grown = progress(GEM, now);
    // Halfway, at 128, the side is 48 + 52 * 128 / 256 = 74 percent.
    const int side = square.width() * (MIN_SCALE + (100 - MIN_SCALE) * grown / Fade::DONE) / 100;
    const Rect picture = square.centered({side, side});
    canvas.scale(BrisoletGem::image(), picture);
    Fade::cover(canvas, picture, grown);
}

Ticks IntroFade::elapsed(Ticks now) {
    if (!started_at_)
        started_at_ = now;
    return now - *started_at_;
}
