/*
 * Fills the top strip with a gradient tinted by the accent colour, closes it with a one-pixel line
 * and paints the gem last, over both.
 */
#include "apps/about/gem_banner.h"

#include "lib/gfx/theme.h"
#include "lib/wallpapers/wallpaper.h"

void GemBanner::draw(Canvas& canvas) const {
    const Rect strip = canvas.bounds().top_strip(height);
    canvas.grad(strip, Gfx::mix(Theme::accent(), Theme::FIELD, 0.72), Theme::FIELD);
    canvas.fill(strip.bottom_strip(1), Theme::BORDER);
    Wallpaper::ruby(canvas, gem_center, gem_size);
}
