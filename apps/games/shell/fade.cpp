/*
 * Paints the window's colour over an area, with an alpha scaled from progress: at 128 a cover uses
 * 128, a veil 127.
 */
#include "apps/games/shell/fade.h"

#include "lib/gfx/theme.h"

void Fade::cover(Canvas& canvas, Rect area, int progress) {
    if (progress < DONE)
        canvas.fill(area, Gfx::alpha(Theme::WINDOW, 255 - progress * 255 / DONE));
}

void Fade::veil(Canvas& canvas, Rect area, int progress) {
    canvas.fill(area, Gfx::alpha(Theme::WINDOW, progress * 255 / DONE));
}
