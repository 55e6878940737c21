#pragma once

#include <string_view>

#include "lib/gfx/font.h"
#include "lib/gfx/raster.h"

// Text on a raster: one line, without kerning.
namespace RasterText {

// Draws from the top-left of the line and answers where the pen ended. It stops once it has left the clip.
// The place may lie anywhere that 64 bits reach.
int64_t text(Raster& raster, WidePoint place, std::string_view text, Color color, const Gfx::Font& font,
             Gfx::Pace pace = nullptr);

} // namespace RasterText
