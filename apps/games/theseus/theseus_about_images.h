#pragma once

#include "lib/gfx/canvas.h"

// The about panel's two illustrations. Each is decoded when it is first asked for.
namespace TheseusAboutImages {

constexpr int WIDTH = 160, HEIGHT = 202;

// The maze on its cabinet.
const Canvas& tolvane();
const Canvas& mouse();

} // namespace TheseusAboutImages
