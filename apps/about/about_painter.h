#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/desktop/app.h"
#include "lib/gfx/canvas.h"
#include "lib/platform/hw.h"

// Paints the About window.
namespace AboutPainter {

// The height of all there is to show; a shorter window scrolls it.
constexpr int PAGE_H = 580;

// None in a window so narrow that it would cover the system's name. On the page, which the scroll moves up.
std::optional<Rect> tour_button(int client_width);
// At the window's top right corner whatever the scroll, where there is no tour button or the scroll has taken it
// away. The page scrolls under it.
std::optional<Rect> keys_button(Size client, int scroll);

// The banner, the two cards and the credits, on a canvas of the page's height.
void draw_page(Canvas& page);
// Where each part lies in the window at a size and a scroll, with the memory line as last drawn.
std::vector<App::LayoutBox> boxes(Size client, int scroll, std::string_view memory);
// The one part that changes.
void draw_memory(Canvas& canvas, std::string_view line, const HW::MemoryStats& memory, int scroll);
// The memory line as the panel shows it, cut to its room.
std::string shown_memory(std::string_view line, int client_width);

} // namespace AboutPainter
