#pragma once

#include "apps/paint/paint_pen.h"

// The pictures on the tool buttons.
namespace PaintIcons {

void draw(Canvas& canvas, PaintTool tool, Point center, Color color);

} // namespace PaintIcons
