/*
 * Paints the boot picture and its gem. paint() runs an AuroraWallpaper through a WallpaperJob to
 * the end in one call. The design makes the complete sky in prepare() and keeps it in sky_, so
 * paint_row() only has to copy a row of it. paint_details() then draws the stars, the gem and the
 * name in that order, which puts the gem over the stars. ruby() works from fixed corners that it
 * scales to the given size.
 */
#include "lib/wallpapers/wallpaper.h"

#include <algorithm>
#include <utility>

#include "lib/base/dice.h"
#include "lib/wallpapers/aurora.h"
#include "lib/wallpapers/aurora_sky.h"
#include "lib/wallpapers/wallpaper_job.h"

namespace {

constexpr int STARS = 260, STAR_SEED = 20261212, STARS_PER_HALO = 17;
constexpr Color HALO_COLOR = 0x3CFFF0FF, NAME_COLOR = 0x30FFFFFF, EDGE_COLOR = 0x70FFB3C8;

// A corner of the gem, in half-widths from its centre.
struct Corner {
    double x, y;
};

struct Facet {
    Corner a, b, c;
    Color color;
};

// y grows downwards, so negative values are above the gem's centre. Facets and edges share these
// corners, so they meet at the same pixels.
constexpr Corner TABLE_LEFT{-0.55, -0.55}, TABLE_RIGHT{0.55, -0.55};
constexpr Corner LEFT{-1.0, -0.12}, INNER_LEFT{-0.35, -0.12}, INNER_RIGHT{0.35, -0.12}, RIGHT{1.0, -0.12};
constexpr Corner TIP{0.0, 0.95};

constexpr Facet FACETS[] = {
    {LEFT, TABLE_LEFT, INNER_LEFT, 0xF0FF5C8A},
    {TABLE_LEFT, TABLE_RIGHT, INNER_LEFT, 0xF0FF2E63},
    {INNER_LEFT, TABLE_RIGHT, INNER_RIGHT, 0xF0E0144A},
    {TABLE_RIGHT, RIGHT, INNER_RIGHT, 0xF0B00C3A},
    {LEFT, INNER_LEFT, TIP, 0xF0D41A4C},
    {INNER_LEFT, INNER_RIGHT, TIP, 0xF0A50F37},
    {INNER_RIGHT, RIGHT, TIP, 0xF07A0828},
};

constexpr std::pair<Corner, Corner> EDGES[] = {
    {TABLE_LEFT, TABLE_RIGHT},
    {TABLE_RIGHT, RIGHT},
    {RIGHT, TIP},
    {TIP, LEFT},
    {LEFT, TABLE_LEFT},
    {LEFT, RIGHT},
    {INNER_LEFT, TIP},
    {INNER_RIGHT, TIP},
    {TABLE_LEFT, INNER_LEFT},
    {TABLE_RIGHT, INNER_RIGHT},
    {TABLE_RIGHT, INNER_LEFT},
};

void stars(Canvas& canvas) {
    // At least 1, because both are divisors below.
    const int columns = std::max(canvas.w(), 1), rows = std::max(canvas.h() * 2 / 3, 1);
    Dice dice(STAR_SEED);
    for (int star = 0; star < STARS; ++star) {
        const Point place{dice.step() % columns, dice.step() % rows};
        // One throw sets both the star's strength and whether it has a halo.
        const int nature = dice.step();
        canvas.plot(place.x, place.y, Gfx::alpha(Gfx::WHITE, 90 + nature % 160));
        if (nature % STARS_PER_HALO == 0)
            canvas.circle(place, 2, HALO_COLOR);
    }
}

} // namespace

Canvas Wallpaper::paint(Size size) {
    return WallpaperJob(std::make_unique<AuroraWallpaper>(), size).finish();
}

void AuroraWallpaper::prepare(Size size) {
    // Runs in the job's constructor, so the cost of the sky is not spread over the job's steps.
    sky_ = Wallpaper::sky(size);
}

void AuroraWallpaper::paint_row(Canvas& canvas, int row) const {
    canvas.copy_area(sky_, Rect::at(0, row, sky_.w(), 1));
}

void AuroraWallpaper::paint_details(Canvas& canvas) const {
    stars(canvas);
    const Size size = canvas.size();
    Wallpaper::ruby(canvas, {static_cast<int>(size.width * Wallpaper::GEM_ACROSS), size.height / 2}, size.height / 5);
    canvas.text(size.width - 300, size.height - 150, "Velmar", NAME_COLOR, Gfx::HUGE);
}

void Wallpaper::ruby(Canvas& canvas, Point center, int size) {
    const auto at = [&](Corner corner) {
        return center.moved(static_cast<int>(corner.x * size), static_cast<int>(corner.y * size));
    };
    for (const Facet& facet : FACETS)
        canvas.tri(at(facet.a), at(facet.b), at(facet.c), facet.color);
    // Drawn after the facets, which would otherwise cover the lines.
    for (const auto& [from, to] : EDGES)
        canvas.line(at(from), at(to), EDGE_COLOR);
}
