/*
 * Turns a position into a blend of two neighbouring colours.
 */
#include "lib/wallpapers/wallpaper_design.h"

#include <algorithm>

Color WallpaperDesign::ramp(std::span<const Color> colors, int position) {
    const int spans = count_of(colors) - 1;
    const int scaled = std::clamp(position, 0, 256) * spans;
    // At position 256, scaled / 256 equals spans, and colors[index + 1] would be past the end.
    const int index = std::min(scaled / 256, spans - 1);
    return Gfx::opaque(Gfx::lerp(colors[index], colors[index + 1], scaled - index * 256));
}
