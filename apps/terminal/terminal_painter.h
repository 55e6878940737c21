#pragma once

#include <string_view>
#include <vector>

#include "apps/terminal/terminal_screen.h"
#include "lib/desktop/app.h"
#include "lib/gfx/canvas.h"
#include "lib/ui/text_field.h"

// Draws the terminal on its grid of characters.
namespace TerminalPainter {

// A window without the keyboard shows the outline.
enum class Cursor { BRIGHT, FAINT, OUTLINE };

// How many columns and rows a client area holds.
Size grid_of(Size client);

// The rows in view and the prompt's row, each text as drawn.
std::vector<App::LayoutBox> boxes(Size client, const TerminalScreen& screen, std::string_view prompt,
                                  const TextField& input);

// Everything but the prompt's row.
void draw_lines(Canvas& canvas, const TerminalScreen& screen);
// That row alone, if it is in view. A line too long for it scrolls sideways.
void draw_prompt(Canvas& canvas, const TerminalScreen& screen, std::string_view prompt, const TextField& input,
                 Cursor cursor);

} // namespace TerminalPainter
