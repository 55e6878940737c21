/*
 * Draws an app's icon in layers: shadow, coloured square, a shine that fades down its upper half,
 * and the glyph. All sizes but the shadow's and the shine's side inset follow from the size asked
 * for.
 */
#include "lib/desktop/app_icon.h"

#include "lib/desktop/app.h"
#include "lib/gfx/drop_shadow.h"

namespace {

constexpr DropShadow SHADOW{.drop = 2, .size = 8, .alpha = 70};
// draw() clips to SHADOW_REACH, so a shadow reaching further would be cut off.
static_assert(SHADOW.drop + SHADOW.size == AppIcon::SHADOW_REACH);
constexpr int SHINE_INSET = 2, SHINE_ALPHA = 0x30;
constexpr int TITLE_FONT_FROM = 44;

// How far a round corner lies inside the square's edge on one of its rows.
int corner_inset(int radius, int row) {
    // By Pythagoras: with radius 14, row 1 lies 13 above the centre, 196 - 169 leaves 27, the
    // reach falls to 5 and the inset is 9.
    const int up = std::max(radius - row, 0);
    int reach = radius;
    while (reach * reach > radius * radius - up * up)
        --reach;
    return radius - reach;
}

void draw_shine(Canvas& canvas, Rect square, int radius) {
    const int rows = square.height() / 2;
    for (int index = 0; index < rows; ++index) {
        const Rect row = square.top_strip(1).moved(0, index + 1);
        // With 28 rows the alpha falls from 48 to 2. With no rows the loop does not run, so
        // nothing is divided by zero.
        const int alpha = SHINE_ALPHA - index * SHINE_ALPHA / rows;
        canvas.fill(row.inset(SHINE_INSET + corner_inset(radius, index + 1), 0), Gfx::alpha(Gfx::WHITE, alpha));
    }
}

} // namespace

AppIcon AppIcon::of(const App& app) {
    return {app.icon_color(), app.icon_glyph()};
}

void AppIcon::draw(Canvas& canvas, Point corner, int size) const {
    const Rect square = Rect::at(corner, {size, size});
    const auto clip = canvas.clipped(square.inset(-SHADOW_REACH));
    if (canvas.clip_rect().empty())
        return;
    const int radius = size / 4;
    SHADOW.draw(canvas, square, radius);
    canvas.rrect(square, radius, color);
    draw_shine(canvas, square, radius);
    canvas.text_center(square, glyph, Gfx::WHITE, size >= TITLE_FONT_FROM ? Gfx::TITLE : Gfx::BOLD);
}
