#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/gfx/canvas.h"

// Pictures as text: a header, the size, and for each row its runs ("3:E5245E 1:FFFFFF") or "=" for the row above.
namespace PaintFile {

constexpr std::string_view HEADER = "Velmar paint 1";
constexpr std::string_view EXTENSION = ".paint";
constexpr int MAX_SIDE = 2048;
// Every pixel that a file does not set.
constexpr Color PAPER = Gfx::WHITE;

// Alpha is not kept.
std::string encode(const Canvas& picture);
// None without the header, a size and a line for every row. A faulty row paints what it can and never spills over.
std::optional<Canvas> decode(std::string_view text);

} // namespace PaintFile
