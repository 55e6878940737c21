/*
 * Paints greyscale shapes into a grid of samples finer than the picture, then reduces the grid to
 * a few dithered levels. Each shape comes down to paint, which runs a brush over a box of samples;
 * round ones pass through paint_ellipse, and a curve is a chain of strokes, each a polygon with
 * two ellipses. The samples are the only state and change at once, so the order of calls decides
 * what covers what. Reading the levels changes nothing.
 */
#include "tools/draw_maze_pictures/sketch.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using Spot = Sketch::Spot;

// The grid holds 480 by 606 samples, nine for each pixel.
constexpr int OVERSAMPLING = 3, COLUMNS = Sketch::WIDTH * OVERSAMPLING, ROWS = Sketch::HEIGHT * OVERSAMPLING;
constexpr int DARKEST_LEVEL = Sketch::LEVELS - 1;
// An ordered dither, which hides the bands that 16 levels leave in smooth shading.
constexpr double DITHER[2][2] = {{0.125, 0.625}, {0.875, 0.375}};

Spot between(Spot from, Spot to, double share) {
    return {std::lerp(from.x, to.x, share), std::lerp(from.y, to.y, share)};
}

// Rounds an edge to the nearest sample boundary: 10.4 becomes 31.2 and then 31. The clamp lets
// shapes hang over the picture's edge without paint leaving the grid. The limit itself is a valid
// answer, because paint excludes its right and lower bounds.
int sample_at(double coordinate, int limit) {
    return std::clamp(static_cast<int>(std::round(coordinate * OVERSAMPLING)), 0, limit);
}

// The sign of a cross product tells on which side of each edge the spot lies. Inside a convex
// shape it is the same side for all edges, whichever way round the corners run. Starting from the
// last corner includes the closing edge, so the list must not be empty.
bool inside(std::initializer_list<Spot> corners, Spot spot) {
    bool to_the_left = false, to_the_right = false;
    Spot previous = corners.end()[-1];
    for (const Spot corner : corners) {
        const Spot from = std::exchange(previous, corner);
        const double side = (corner.x - from.x) * (spot.y - from.y) - (corner.y - from.y) * (spot.x - from.x);
        (side < 0 ? to_the_left : to_the_right) = true;
    }
    return to_the_left != to_the_right;
}

} // namespace

Sketch::Sketch(double top_grey, double bottom_grey) : samples_(COLUMNS * ROWS) {
    paint({0, 0}, {WIDTH, HEIGHT},
          [&](Spot spot, double) { return std::lerp(top_grey, bottom_grey, spot.y / HEIGHT); });
}

void Sketch::paint(Spot top_left, Spot bottom_right, const Brush& brush) {
    const int left = sample_at(top_left.x, COLUMNS), right = sample_at(bottom_right.x, COLUMNS);
    for (int row = sample_at(top_left.y, ROWS); row < sample_at(bottom_right.y, ROWS); ++row) {
        for (int column = left; column < right; ++column) {
            double& sample = samples_[row * COLUMNS + column];
            // The brush gets the sample's centre in pixels, so column 0 is asked at x = 0.167.
            sample = brush({(column + 0.5) / OVERSAMPLING, (row + 0.5) / OVERSAMPLING}, sample);
        }
    }
}

void Sketch::paint_ellipse(Spot center, Spot radii, const Brush& brush) {
    paint({center.x - radii.x, center.y - radii.y}, {center.x + radii.x, center.y + radii.y},
          [&](Spot spot, double old) {
              // A radius of zero makes the box empty, so this division by it is never reached.
              const Spot unit{(spot.x - center.x) / radii.x, (spot.y - center.y) / radii.y};
              return std::hypot(unit.x, unit.y) < 1 ? brush(unit, old) : old;
          });
}

void Sketch::polygon(std::initializer_list<Spot> corners, double grey) {
    const auto [leftmost, rightmost] = std::ranges::minmax(corners, {}, &Spot::x);
    const auto [highest, lowest] = std::ranges::minmax(corners, {}, &Spot::y);
    paint({leftmost.x, highest.y}, {rightmost.x, lowest.y},
          [&](Spot spot, double old) { return inside(corners, spot) ? grey : old; });
}

void Sketch::rectangle(Spot top_left, Spot bottom_right, double grey) {
    paint(top_left, bottom_right, [grey](Spot, double) { return grey; });
}

void Sketch::stroke(Spot from, Spot to, double width, double grey) {
    // The offset (dx, dy) is at right angles to the line and half the width long. From (0, 0) to
    // (10, 0) at width 2 it is (0, 1), a band from y = -1 to 1. The ends must differ, since their
    // distance is a divisor.
    const double radius = width / 2, scale = radius / std::hypot(to.x - from.x, to.y - from.y);
    const double dx = (from.y - to.y) * scale, dy = (to.x - from.x) * scale;
    polygon({{from.x + dx, from.y + dy}, {to.x + dx, to.y + dy}, {to.x - dx, to.y - dy}, {from.x - dx, from.y - dy}},
            grey);
    // Discs round off both ends and also fill the notches where the pieces of a curve meet at an
    // angle.
    ellipse(from, {radius, radius}, grey);
    ellipse(to, {radius, radius}, grey);
}

void Sketch::curve(Spot from, Spot pull, Spot to, double width, double grey) {
    constexpr int PIECES = 16;
    // A quadratic Bézier curve: halfway along, the point is a quarter from, half pull and a
    // quarter to. Counting in whole pieces makes the first and last points exactly the given ends.
    const auto along = [&](int piece) {
        const double share = static_cast<double>(piece) / PIECES;
        return between(between(from, pull, share), between(pull, to, share), share);
    };
    for (int piece = 0; piece < PIECES; ++piece)
        stroke(along(piece), along(piece + 1), width, grey);
}

void Sketch::ellipse(Spot center, Spot radii, double grey) {
    paint_ellipse(center, radii, [grey](Spot, double) { return grey; });
}

void Sketch::ball(Spot center, Spot radii, double grey) {
    paint_ellipse(center, radii, [grey](Spot unit, double) {
        // The height of a unit sphere above this spot, which with unit.x and unit.y forms the
        // surface normal. The max guards the root against a rounding error at the rim.
        const double toward_viewer = std::sqrt(std::max(1 - unit.x * unit.x - unit.y * unit.y, 0.0));
        const double light = std::max(-0.3 * unit.x - 0.6 * unit.y + 0.74 * toward_viewer, 0.0);
        // The shaded side keeps 0.4 of the grey, and the high power confines the highlight to a
        // small spot. The sum may pass 1, as 0.92 can reach about 1.12; level_at clamps the
        // result.
        return grey * (0.4 + 0.6 * light) + 0.2 * std::pow(light, 24);
    });
}

void Sketch::shadow(Spot center, Spot radii) {
    // The factor rises from 0.35 at the centre to 1 at the rim, so the shadow has no visible edge.
    paint_ellipse(center, radii,
                  [](Spot unit, double old) { return old * (0.35 + 0.65 * (unit.x * unit.x + unit.y * unit.y)); });
}

int Sketch::level_at(int x, int y) const {
    double sum = 0;
    for (int row = y * OVERSAMPLING; row < (y + 1) * OVERSAMPLING; ++row) {
        for (int column = x * OVERSAMPLING; column < (x + 1) * OVERSAMPLING; ++column)
            sum += samples_[row * COLUMNS + column];
    }
    const double darkness = 1 - sum / (OVERSAMPLING * OVERSAMPLING);
    // The cast cuts off the fraction, so the dither decides which pixels round up. A darkness of
    // 0.5 gives 7.5, which becomes 7 at two places of each 2 by 2 block and 8 at the other two.
    return std::clamp(static_cast<int>(darkness * DARKEST_LEVEL + DITHER[y % 2][x % 2]), 0, DARKEST_LEVEL);
}

std::vector<uint8_t> Sketch::levels() const {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x)
            pixels.push_back(level_at(x, y));
    }
    return pixels;
}
