#pragma once

#include <iosfwd>
#include <string>

#include "lib/gfx/canvas.h"

// Writes the canvas as the screen would show it, without its alpha bytes.
void save_png(const Canvas& canvas, const std::string& path);

// Empty when both have the same size and pixels; otherwise it tells the first pixel that differs:
//     EXPECT_EQ(first_difference(drawn, expected), "");
std::string first_difference(const Canvas& actual, const Canvas& expected);

// How many pixels of an area have exactly this colour.
int count_pixels(const Canvas& canvas, Rect area, Color color);

// For the messages of failed assertions.
std::ostream& operator<<(std::ostream& out, Point point);
std::ostream& operator<<(std::ostream& out, Size size);
std::ostream& operator<<(std::ostream& out, Rect rect);
