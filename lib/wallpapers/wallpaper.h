#pragma once

#include "lib/gfx/canvas.h"

// "Aurora", the wallpaper that the system starts with: a night sky, its stars, the gem and the system's name.
namespace Wallpaper {

Canvas paint(Size size);

// The cut gem, which About and Welcome show too. The size is half its width.
void ruby(Canvas& canvas, Point center, int size);

} // namespace Wallpaper
