#pragma once

#include "lib/gfx/canvas.h"

// The night sky of the boot wallpaper: two wavering curtains of light and the glow around the gem.
namespace Wallpaper {

// Where the gem and its glow are, as a fraction of the width.
constexpr double GEM_ACROSS = 0.76;

Canvas sky(Size size);

} // namespace Wallpaper
