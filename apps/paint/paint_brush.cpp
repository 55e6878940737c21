/*
 * Paints outlines and fills straight into a canvas. Lines, rectangles and ellipses all come down
 * to stroke, which sets discs so closely that they join into one trail. The flood fill stands
 * apart: it replaces one colour run by run, with its own stack of places still to visit.
 */
#include "apps/paint/paint_brush.h"

#include <numbers>
#include <vector>

namespace {

constexpr int FEWEST_SEGMENTS = 12, SEGMENT_LENGTH = 4;
constexpr double FULL_TURN = 2 * std::numbers::pi;

// One seed for each run of the target colour in that part of the row.
void queue_runs(const Canvas& canvas, int left, int right, int y, Color target, std::vector<Point>& seeds) {
    if (y < 0 || y >= canvas.h())
        return;
    const auto row = canvas.row(y);
    // With the target colour at 0, 1 and 3 between left = 0 and right = 3, the seeds are 0 and 3.
    for (int x = left; x <= right; ++x)
        if (row[x] == target && (x == left || row[x - 1] != target))
            seeds.push_back({x, y});
}

} // namespace

void PaintBrush::stamp(Canvas& canvas, Point center) const {
    // A little more than the radius squared, or the disc would have a lone pixel at each pole.
    const int reach = radius * radius + radius * 4 / 5;
    for (int dy = -radius; dy <= radius; ++dy) {
        // Radius 3 gives a reach of 9 + 2 = 11, so the top row has half = 1 and is 3 pixels wide.
        const int half = static_cast<int>(isqrt(reach - dy * dy));
        canvas.fill(center.x - half, center.y + dy, 2 * half + 1, 1, color);
    }
}

void PaintBrush::stroke(Canvas& canvas, Point from, Point to) const {
    const auto [dx, dy] = to - from;
    const int distance = std::max(std::abs(dx), std::abs(dy)), spacing = std::max(radius / 2, 1);
    // At least one step, so that a stroke to its own starting point still stamps and nothing is
    // divided by zero. Radius 4 over a distance of 10 gives a spacing of 2 and 5 steps.
    const int steps = std::max(distance / spacing, 1);
    for (int step = 0; step <= steps; ++step)
        stamp(canvas, from.moved(floor_div(dx * step, steps), floor_div(dy * step, steps)));
}

void PaintBrush::rectangle(Canvas& canvas, Point from, Point to) const {
    stroke(canvas, from, {to.x, from.y});
    stroke(canvas, {to.x, from.y}, to);
    stroke(canvas, to, {from.x, to.y});
    stroke(canvas, {from.x, to.y}, from);
}

void PaintBrush::ellipse(Canvas& canvas, Point from, Point to) const {
    const double cx = (from.x + to.x) / 2.0, cy = (from.y + to.y) / 2.0;
    const double rx = std::abs(to.x - from.x) / 2.0, ry = std::abs(to.y - from.y) / 2.0;
    const double perimeter = FULL_TURN * std::sqrt((rx * rx + ry * ry) / 2);
    // A box of 100 by 50 has a perimeter of about 248 and gets 62 segments.
    const int segments = std::max(static_cast<int>(perimeter / SEGMENT_LENGTH), FEWEST_SEGMENTS);

    Point previous{round_to_int(cx + rx), round_to_int(cy)};
    for (int segment = 1; segment <= segments; ++segment) {
        const double angle = FULL_TURN * segment / segments;
        const Point next{round_to_int(cx + std::cos(angle) * rx), round_to_int(cy + std::sin(angle) * ry)};
        stroke(canvas, previous, next);
        previous = next;
    }
}

void PaintBrush::flood_fill(Canvas& canvas, Point seed, Color color) {
    const Color target = canvas.get(seed.x, seed.y);
    // Filling a colour with itself could go on for ever, as filled pixels would still match the
    // target.
    if (!canvas.bounds().contains(seed) || target == color)
        return;
    for (std::vector<Point> seeds{seed}; !seeds.empty();) {
        const auto [x, y] = seeds.back();
        seeds.pop_back();
        const auto row = canvas.row(y);
        // An earlier run may have filled this seed since it was queued.
        if (row[x] != target)
            continue;
        int left = x, right = x;
        while (left > 0 && row[left - 1] == target)
            --left;
        while (right < canvas.w() - 1 && row[right + 1] == target)
            ++right;
        std::fill(&row[left], &row[right] + 1, color);
        queue_runs(canvas, left, right, y - 1, target, seeds);
        queue_runs(canvas, left, right, y + 1, target, seeds);
    }
}
