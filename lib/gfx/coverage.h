#pragma once

// Rounded rectangles at real coordinates, for code that computes its own pixels.
namespace Gfx {

struct RealPoint {
    double x, y;

    bool operator==(const RealPoint&) const = default;
};

// A radius above half of a side raises ArgumentError wherever the corners are looked at.
struct RoundedRect {
    double x, y, w, h, radius;
};

// The nearest point of the rectangle shrunk by its radius: in a corner, the centre of that corner's circle.
RealPoint nearest_inner(double px, double py, const RoundedRect& shape);

// How much of the pixel centred on the point the shape covers, 0..255.
int coverage(double px, double py, const RoundedRect& shape);

} // namespace Gfx
