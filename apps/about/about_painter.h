#pragma once

#include <optional>
#include <string_view>

#include "lib/desktop/app.h"
#include "lib/gfx/canvas.h"
#include "lib/platform/hw.h"

// Paints the About window.
namespace AboutPainter {

// None in a window so narrow that it would cover the system's name.
std::optional<Rect> tour_button(int client_width);

// The banner, the two cards and the credits.
void draw_page(Canvas& canvas);
// Where each part lies at a size.
std::vector<App::LayoutBox> boxes(Size client);
// The one part that changes.
void draw_memory(Canvas& canvas, std::string_view line, const HW::MemoryStats& memory);

} // namespace AboutPainter
