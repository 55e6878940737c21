/*
 * Draws the fading shadow through Canvas::shadow(), then darkens the strip that shows below the
 * shape, at the same alpha.
 */
#include "lib/gfx/drop_shadow.h"

#include "lib/gfx/mask.h"

void DropShadow::draw(Canvas& canvas, Rect shape, int radius) const {
    const Rect dropped = shape.moved(0, drop);
    radius = static_cast<int>(Mask::fitted_radius(radius, WideRect::from(dropped)));
    canvas.shadow(dropped, radius, size, alpha);

    // That has spared the dropped area, whose last rows stick out below the shape.
    const Color darkest = Gfx::alpha(Gfx::BLACK, alpha);
    const Rect corner_rows = dropped.bottom_strip(radius);
    // With radius 10, drop 4 and a shape whose bottom is 100, these are rows 90..93, where the
    // shape's own corners already curve.
    canvas.fill(corner_rows.top_strip(drop).moved(0, -drop), darkest);
    canvas.fill(corner_rows.inset(radius, 0), darkest);
    const Mask core = Mask::shadow_core(radius);
    for (const Mask::Placement& corner : core.corners_of(WideRect::from(dropped)))
        if (corner.mirror_y)
            core.for_each_pixel(corner, canvas.clip_rect(), [&](int x, int y, int) { canvas.plot(x, y, darkest); });
}
