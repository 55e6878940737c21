#pragma once

#include "apps/games/rock_paper_scissors/rps_layout.h"
#include "apps/games/rock_paper_scissors/rps_match.h"
#include "apps/games/rock_paper_scissors/rps_pen.h"
#include "lib/gfx/canvas.h"

// The panel that announces the last round, the result of the match or a refusal. A new round flashes and slides in.
namespace RpsReveal {

void draw(RpsPen& pen, const RpsLayout& layout, const RpsMatch& match);

} // namespace RpsReveal
