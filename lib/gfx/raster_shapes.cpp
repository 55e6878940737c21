#include "lib/gfx/raster_shapes.h"

#include "lib/base/error.h"
#include "lib/gfx/mask.h"

namespace {

void paint_mask(Raster& raster, const Mask& mask, const Mask::Placement& placement, Color color) {
    const int alpha = Gfx::alpha_of(color);
    mask.for_each_pixel(placement, raster.clip_rect(), [&](int x, int y, int weight) {
        Color& pixel = *raster.at(x, y);
        pixel = Gfx::over(pixel, color, alpha * weight / 255);
    });
}

void paint_corners(Raster& raster, const Mask& mask, const WideRect& area, Color color) {
    for (const Mask::Placement& corner : mask.corners_of(area))
        paint_mask(raster, mask, corner, color);
}

// The shadow of a horizontal edge, where every row has one darkness.
void darken_rows(Raster& raster, const Mask& edge, const WideRect& band, int64_t nearest_row) {
    const Rect part = raster.visible(band);
    for (int y = part.top(); y < part.bottom(); ++y)
        raster.fill({band.x, y, band.w, 1}, Gfx::alpha(Gfx::BLACK, edge.at(std::abs(y - nearest_row), 0)));
}

Point transposed(Point point) {
    return {point.y, point.x};
}

// A cross product of two differences of coordinates needs more than 64 bits.
using Product = __int128;

// Positive when the point, given in half pixels, lies on the inner side of the edge.
Product edge_function(Point from, Point to, int64_t half_x, int64_t half_y) {
    return Product{int64_t{to.x} - from.x} * (half_y - 2 * int64_t{from.y}) -
           Product{int64_t{to.y} - from.y} * (half_x - 2 * int64_t{from.x});
}

// The pixels of one row that may still belong to a triangle.
struct RowSpan {
    int y;
    int64_t first, last;

    void keep_inside(Point from, Point to) {
        // So far from zero that no step across a raster changes the sign, and near enough to divide in 64 bits.
        constexpr Product FAR = Product{1} << 62;
        const auto at_column_0 = static_cast<int64_t>(std::clamp(edge_function(from, to, 1, 2 * y + 1), -FAR, FAR));
        const int64_t fall_per_column = 2 * (int64_t{to.y} - from.y);
        if (fall_per_column > 0)
            last = std::min(last, floor_div(at_column_0, fall_per_column));
        else if (fall_per_column < 0)
            first = std::max(first, -floor_div(at_column_0, -fall_per_column));
        else if (at_column_0 < 0)
            last = -1;
    }
};

} // namespace

// The bands and the corners tile the area, so a translucent colour is blended once in every pixel.
void RasterShapes::rrect(Raster& raster, const WideRect& area, int radius, Color color) {
    radius = Mask::fitted_radius(radius, area);
    if (radius <= 0)
        return raster.fill(area, color);
    if (raster.visible(area).empty())
        return;
    const WideRect inner = area.inset(radius, radius);
    raster.fill(area.inset(0, radius), color);
    raster.fill({inner.x, area.y, inner.w, radius}, color);
    raster.fill({inner.x, inner.y + inner.h, inner.w, radius}, color);
    paint_corners(raster, Mask::corner(radius), area, color);
}

void RasterShapes::rrect_line(Raster& raster, Rect area, int radius, Color color) {
    if (area.empty() || radius < 0)
        return;
    const WideRect outer = WideRect::from(area), inner = outer.inset(radius, radius);
    raster.fill({inner.x, outer.y, inner.w, 1}, color);
    raster.fill({inner.x, outer.y + outer.h - 1, inner.w, 1}, color);
    raster.fill({outer.x, inner.y, 1, inner.h}, color);
    raster.fill({outer.x + outer.w - 1, inner.y, 1, inner.h}, color);
    paint_corners(raster, Mask::ring(radius), outer, color);
}

void RasterShapes::shadow(Raster& raster, Rect area, int radius, int size, int alpha) {
    if (size < 0)
        throw ArgumentError("negative array size");
    const WideRect shape = WideRect::from(area), outer = shape.inset(-size, -size);
    if (area.empty() || radius < 0 || raster.visible(outer).empty())
        return;
    radius = Mask::fitted_radius(radius, shape);
    alpha = std::clamp(alpha, 0, 255);
    paint_corners(raster, Mask::shadow_corner(radius, size, alpha), outer, Gfx::BLACK);

    const Mask edge = Mask::shadow_edge(size, alpha);
    const WideRect inner = shape.inset(radius, radius);
    const int64_t right = shape.x + shape.w, bottom = shape.y + shape.h;
    darken_rows(raster, edge, {inner.x, outer.y, inner.w, size}, shape.y - 1);
    darken_rows(raster, edge, {inner.x, bottom, inner.w, size}, bottom);
    paint_mask(raster, edge, {.area = {outer.x, inner.y, size, inner.h}, .mirror_x = true}, Gfx::BLACK);
    paint_mask(raster, edge, {.area = {right, inner.y, size, inner.h}}, Gfx::BLACK);
}

// Wu's method in 16.16 fixed point: each step along the longer axis shares full coverage between two pixels.
void RasterShapes::line(Raster& raster, Point from, Point to, Color color) {
    const bool steep = std::abs(int64_t{to.y} - from.y) > std::abs(int64_t{to.x} - from.x);
    const auto turned = [steep](Point point) { return steep ? transposed(point) : point; };
    from = turned(from);
    to = turned(to);
    if (from.x > to.x)
        std::swap(from, to);
    const auto plot = [&](int along, int64_t across, int coverage) {
        const Point pixel = turned({along, saturate<int>(across)});
        raster.plot(pixel.x, pixel.y, color, coverage);
    };

    const Rect clip = raster.clip_rect();
    const Point clip_start = turned(clip.origin()), clip_end = turned({clip.right(), clip.bottom()});
    int first = std::max(from.x, clip_start.x), last = std::min(to.x, clip_end.x - 1);
    if (first > last)
        return;
    const int64_t slope = from.x == to.x ? 0 : floor_div((int64_t{to.y} - from.y) << 16, int64_t{to.x} - from.x);
    if (slope != 0) { // Leave out the steps that pass beside the clip, give or take one.
        const auto x_at = [&](int y) { return from.x + ((int64_t{y} - from.y) << 16) / slope; };
        const int64_t enters = x_at(clip_start.y - 1), leaves = x_at(clip_end.y);
        first = std::max(first, saturate<int>(std::min(enters, leaves) - 1));
        last = std::min(last, saturate<int>(std::max(enters, leaves) + 1));
    }
    for (int x = first; x <= last; ++x) {
        const int64_t y = (int64_t{from.y} << 16) + slope * (int64_t{x} - from.x);
        const int part = static_cast<int>(y >> 8 & 0xFF);
        plot(x, y >> 16, 255 - part);
        plot(x, (y >> 16) + 1, part);
    }
}

void RasterShapes::tri(Raster& raster, Point a, Point b, Point c, Color color) {
    const Product area = edge_function(a, b, 2 * int64_t{c.x}, 2 * int64_t{c.y});
    if (area == 0)
        return;
    if (area < 0)
        std::swap(b, c);
    const Rect clip = raster.clip_rect();
    const int top = std::max(std::min({a.y, b.y, c.y}), clip.top());
    const int bottom = std::min(std::max({a.y, b.y, c.y}), clip.bottom());
    for (int y = top; y < bottom; ++y) {
        RowSpan span{y, clip.left(), clip.right() - 1};
        span.keep_inside(a, b);
        span.keep_inside(b, c);
        span.keep_inside(c, a);
        if (span.first <= span.last)
            raster.fill({span.first, y, span.last - span.first + 1, 1}, color);
    }
}
