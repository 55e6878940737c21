/*
 * Keeps a small blurred copy of the wallpaper and enlarges it into a canvas of full size, one tile
 * at a time, as areas are asked for. A tile stays ready until cover() brings another wallpaper.
 */
#include "lib/desktop/frost.h"

Frost::Frost(const Canvas& wallpaper)
    : small_(std::max(wallpaper.w() / SHRINK, 1), std::max(wallpaper.h() / SHRINK, 1)),
      glass_(wallpaper.size()),
      columns_(ceil_div(wallpaper.w(), TILE_W)),
      ready_(columns_ * ceil_div(wallpaper.h(), TILE_H)) {
    cover(wallpaper);
}

void Frost::cover(const Canvas& wallpaper) {
    small_.scale(wallpaper, small_.bounds());
    small_.blur(BLUR_RADIUS);
    ready_.assign(ready_.size(), false);
}

const Canvas& Frost::glass(Rect area) {
    area = area.intersection(glass_.bounds());
    // The right and bottom edges are exclusive: an area from 150 to 320 needs columns 0 and 1, one
    // to 321 also column 2.
    if (!area.empty())
        for (int row = area.top() / TILE_H; row * TILE_H < area.bottom(); ++row)
            for (int column = area.left() / TILE_W; column * TILE_W < area.right(); ++column)
                make_tile(column, row);
    return glass_;
}

void Frost::make_tile(int column, int row) {
    auto ready = ready_[row * columns_ + column];
    if (ready)
        return;
    const auto clip = glass_.clipped(Rect::at(column * TILE_W, row * TILE_H, TILE_W, TILE_H));
    // Scaling to the full bounds under the tile's clip gives every tile the same mapping, so
    // neighbours join without seams.
    glass_.scale(small_, glass_.bounds());
    ready = true;
}

void Frost::draw_panel(Canvas& back, Rect area, const Panel& panel) {
    back.shadow(area, panel.radius, SHADOW, panel.shadow_alpha);
    back.copy_area_round(glass(area.intersection(back.clip_rect())), area, panel.radius);
    back.rrect(area, panel.radius, panel.tint);
    back.rrect_line(area, panel.radius, 0x40FFFFFF);
}
