#pragma once

#include <array>
#include <cstdint>

#include "lib/gfx/canvas.h"
#include "lib/platform/hw.h"

// Four waves added up and looked up in a ring of colours. A frame needs nothing but integers and two small tables.
class Plasma {
public:
    // Angles count 256 to the turn, so they wrap by themselves in a byte.
    static constexpr int TURN = 256, AMPLITUDE = 127;

    Plasma();

    // Reds, magentas and violets, of which the last leads back into the first.
    static Color palette_color(int index);
    int sine(int64_t angle) const { return sine_[static_cast<uint8_t>(angle)]; }

    // Covers the canvas with square cells of one colour each.
    void draw(Canvas& canvas, int cell, Ticks time) const;

private:
    void draw_row(std::span<Color> pixels, int y, int cell, Ticks time) const;

    std::array<int8_t, TURN> sine_;
    std::array<Color, TURN> palette_;
};
