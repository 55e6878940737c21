#pragma once

#include <span>

#include "lib/gfx/color.h"

// Where both engines hand in the rows that they have finished. Any line of Ruby can reach it, so it trusts no number,
// and it knows a lane's picture only for the length of a delivery.
namespace RaceBoard {

// While one of these lives, deliveries go into its frame. Without one there is no room for any.
class [[nodiscard]] Target {
public:
    explicit Target(std::span<Color> frame);
    Target(const Target&) = delete;
    ~Target();

private:
    std::span<Color> previous_;
};

// Copies `count` pixels from index `from` on to the frame's index `first`. It answers the count as cut to fit both:
// zero or less if nothing was copied. A negative index raises IndexError.
int deliver(std::span<const Color> pixels, int from, int first, int count);

// Gives Ruby `RaceBoard.deliver`.
void bind();

} // namespace RaceBoard
