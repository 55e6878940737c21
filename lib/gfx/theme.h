#pragma once

#include "lib/gfx/color.h"

// The colours of the desktop's dark theme, and the accent that the user chooses.
namespace Theme {

constexpr Color WINDOW = 0xFF1C1D26; // behind everything in a window
constexpr Color PANEL = 0xFF252733;  // cards, headers, rows and buttons
constexpr Color FIELD = 0xFF14151C;  // sunken wells
constexpr Color BORDER = 0xFF343747;
constexpr Color TEXT = 0xFFE8E9F0, DIM = 0xFF9095A8, FAINT = 0xFF5A5F73;
constexpr Color ACCENT = 0xFFE5245E; // only the default: draw with accent()
constexpr Color ACCENT2 = 0xFF7C5CFF;
constexpr Color BLUE = 0xFF4C9AFF, GREEN = 0xFF3DD68C, YELLOW = 0xFFFFC145, ORANGE = 0xFFFF8A3D;
constexpr Color SELECTION = Gfx::alpha(BLUE, 0x66);
constexpr Color TITLE_ON = 0xFF2A2C39, TITLE_OFF = 0xFF20212B;

Color accent();
void set_accent(Color color);
// For highlights drawn on top of the accent.
Color accent_light();
// For text written on the accent: the light colour given, or the window's dark one on an accent so light that the
// light colour would hardly stand out from it.
Color on_accent(Color light = Gfx::WHITE);

} // namespace Theme
