#include "lib/gfx/raster_shapes.h"

#include "lib/base/error.h"
#include "lib/gfx/mask.h"

namespace {

void fill_edges(Raster& raster, const WideEdges& area, Color color) {
    raster.fill(WideRect::from(area.cut_to(raster.clip_rect())), color);
}

// a × b / c rounded toward zero, where a and b are below 2**64 in size and c is not 0; held to 2**120 in size.
Wide scaled(Wide a, Wide b, Wide c) {
    using Unsigned = unsigned __int128;
    const auto size = [](Wide value) { return static_cast<Unsigned>(value < 0 ? -value : value); };
    const Wide quotient = static_cast<Wide>(std::min(size(a) * size(b) / size(c), Unsigned{1} << 120));
    return ((a < 0) != (b < 0)) != (c < 0) ? -quotient : quotient;
}

// The place across a line, in 1/65536 pixel and rounded down, at one of its columns and then at each next one: the
// first end's place plus rise × steps / run, exact, so that no error grows along a line however far it reaches. The
// rounded slope goes on at every step and the remainder that it leaves out is carried.
template <typename Number>
struct LineTrack {
    Number place, slope, left, run, remainder;

    template <typename Other>
    LineTrack<Other> as() const {
        return {static_cast<Other>(place), static_cast<Other>(slope), static_cast<Other>(left), static_cast<Other>(run),
                static_cast<Other>(remainder)};
    }

    void step() {
        place += slope;
        remainder += left;
        if (remainder >= run) {
            remainder -= run;
            ++place;
        }
    }
};

// For a line of a run below 2**64 and a rise no larger in size, at 0 <= steps <= run from its first end. The quotient
// and remainder of the 16.16 slope keep every product within 128 bits.
LineTrack<Wide> track_line(Wide start, Wide rise, Wide run, Wide steps) {
    using Unsigned = unsigned __int128;
    run = std::max<Wide>(run, 1);
    const Wide slope = floor_div(rise << 16, run), left = (rise << 16) - slope * run;
    const Unsigned carried = static_cast<Unsigned>(left) * static_cast<Unsigned>(steps);
    return {start + slope * steps + static_cast<Wide>(carried / static_cast<Unsigned>(run)), slope, left, run,
            static_cast<Wide>(carried % static_cast<Unsigned>(run))};
}

void paint_mask(Raster& raster, const Mask& mask, const Mask::Placement& placement, Color color,
                Gfx::Pace pace = nullptr) {
    const int alpha = Gfx::alpha_of(color);
    mask.for_each_pixel(
        placement, raster.clip_rect(),
        [&](int x, int y, int weight) {
            Color& pixel = *raster.at(x, y);
            pixel = Gfx::over(pixel, color, alpha * weight / 255);
        },
        pace);
}

void paint_corners(Raster& raster, const Mask& mask, const WideEdges& area, Color color, Gfx::Pace pace = nullptr) {
    for (const std::optional<Mask::Placement>& corner : mask.corners_within(area, raster.clip_rect()))
        if (corner)
            paint_mask(raster, mask, *corner, color, pace);
}

// The shadow of a horizontal edge, where every row has one darkness.
void darken_rows(Raster& raster, const Mask& edge, const WideEdges& band, Wide nearest_row) {
    const Rect part = band.cut_to(raster.clip_rect());
    for (int y = part.top(); y < part.bottom(); ++y)
        raster.fill(WideRect{part.left(), y, part.width(), 1},
                    Gfx::alpha(Gfx::BLACK,
                               edge.at(static_cast<int64_t>(y > nearest_row ? y - nearest_row : nearest_row - y), 0)));
}

// The shadow of a vertical edge, where every column has one darkness: only the rows inside the clip are placed, so the
// placement fits in 64 bits however tall the band is.
void darken_columns(Raster& raster, const Mask& edge, const WideEdges& band, bool mirror_x) {
    const Rect part = band.cut_to(raster.clip_rect());
    if (!part.empty())
        paint_mask(raster, edge,
                   {.area = {static_cast<int64_t>(band.left), part.top(), static_cast<int64_t>(band.right - band.left),
                             part.height()},
                    .mirror_x = mirror_x},
                   Gfx::BLACK);
}

WidePoint transposed(WidePoint point) {
    return {point.y, point.x};
}

// The sign of a sum of numbers that each fit in 128 bits, where the sum itself may not.
int sign_of_sum(std::initializer_list<Wide> terms) {
    Wide sum = 0;
    int carries = 0;
    for (const Wide term : terms)
        if (__builtin_add_overflow(sum, term, &sum))
            carries += term > 0 ? 1 : -1;
    return carries != 0 ? sign(carries) : sign(sum);
}

// from × to. It fits in 128 bits whatever 64-bit numbers the two points have.
template <typename Number>
Number cross(WidePoint from, WidePoint to) {
    return Number{from.x} * to.y - Number{to.x} * from.y;
}

// One edge of a triangle, walked down its rows, as the test of the side of it on which a pixel centre lies. At the
// centre of pixel (x, y), in half pixels (2x + 1, 2y + 1), twice the cross product of the edge and the way to the
// centre is 2 × (from × to) + run × (2y + 1) − rise × (2x + 1): taken apart so, no term outgrows 128 bits however far
// off the corners are, and the column where the sign changes comes out exactly. Corners near the canvas need only
// 64 bits.
template <typename Number>
class Edge {
public:
    Edge(WidePoint from, WidePoint to, int64_t first_row)
        : run_(Number{to.x} - from.x),
          rise_(Number{to.y} - from.y),
          cross_(cross<Number>(from, to)),
          across_(run_ * (2 * Number{first_row} + 1) - rise_) {
        if (rise_ == 0)
            return;
        // The last column where the test holds is (2 × cross + across) / (2 × fall) rounded down. It is worked out
        // once, far off in parts so that none overflows, and then moved on each row by a whole step and a remainder.
        constexpr Number FAR = std::numeric_limits<Number>::max() >> 4; // past it, every column is as far off
        const Number fall = rise_ > 0 ? rise_ : -rise_;
        divisor_ = 2 * fall;
        Number whole = 0, rest = 2 * cross_ + across_;
        if constexpr (std::is_same_v<Number, Wide>) {
            whole = floor_div(cross_, fall);
            rest = 2 * (cross_ - whole * fall) + across_;
        }
        const Number more = floor_div(rest, divisor_);
        limit_ = std::clamp(whole, -FAR, FAR) + more;
        remainder_ = rest - more * divisor_;
        step_ = floor_div(run_, fall);
        step_remainder_ = 2 * (run_ - step_ * fall);
    }

    // Narrows the columns of the row reached, first to last, to those whose centres lie inside the edge or on it, and
    // moves on to the next row.
    void keep_inside(int64_t& first, int64_t& last) {
        if (rise_ == 0) {
            if (sign_of_sum({cross_, cross_, Wide{across_}}) < 0)
                last = first - 1;
            across_ += 2 * run_;
            return;
        }
        if (rise_ > 0)
            last = std::min(last, saturate<int64_t>(limit_));
        else
            first = std::max(first, saturate<int64_t>(-limit_));
        limit_ += step_;
        if ((remainder_ += step_remainder_) >= divisor_) {
            remainder_ -= divisor_;
            ++limit_;
        }
    }

private:
    Number run_, rise_, cross_, across_;
    Number divisor_ = 0, limit_ = 0, remainder_ = 0, step_ = 0, step_remainder_ = 0;
};

template <typename Number>
void fill_triangle_rows(Raster& raster, WidePoint a, WidePoint b, WidePoint c, int64_t top, int64_t bottom,
                        Color color) {
    const int area = sign_of_sum({cross<Number>(a, b), cross<Number>(b, c), cross<Number>(c, a)});
    if (area == 0)
        return;
    if (area < 0)
        std::swap(b, c);
    const Rect clip = raster.clip_rect();
    Edge<Number> edges[] = {{a, b, top}, {b, c, top}, {c, a, top}};
    for (int64_t y = top; y < bottom; ++y) {
        int64_t first = clip.left(), last = clip.right() - 1;
        for (Edge<Number>& edge : edges)
            edge.keep_inside(first, last);
        if (first <= last)
            raster.fill(WideRect{first, y, last - first + 1, 1}, color);
    }
}

// The bands and the corners tile the area, so a translucent colour is blended once in every pixel.
void fill_round(Raster& raster, const WideEdges& area, Wide radius, Color color, Gfx::Pace pace) {
    radius = std::min({radius, (area.right - area.left) / 2, (area.bottom - area.top) / 2});
    if (radius <= 0)
        return fill_edges(raster, area, color);
    if (area.cut_to(raster.clip_rect()).empty())
        return;
    const WideEdges inner = area.inset(radius, radius);
    fill_edges(raster, area.inset(0, radius), color);
    fill_edges(raster, {inner.left, area.top, inner.right, inner.top}, color);
    fill_edges(raster, {inner.left, inner.bottom, inner.right, area.bottom}, color);
    paint_corners(raster, Mask::corner(static_cast<int64_t>(radius)), area, color, pace);
}

} // namespace

void RasterShapes::rrect(Raster& raster, const WideRect& area, int64_t radius, Color color, Gfx::Pace pace) {
    fill_round(raster, area.edges(), radius, color, pace);
}

void RasterShapes::circle(Raster& raster, WidePoint center, int64_t radius, Color color, Gfx::Pace pace) {
    fill_round(raster,
               {Wide{center.x} - radius, Wide{center.y} - radius, Wide{center.x} + radius, Wide{center.y} + radius},
               radius, color, pace);
}

void RasterShapes::rrect_line(Raster& raster, const WideRect& area, int64_t radius, Color color) {
    if (area.w <= 0 || area.h <= 0 || radius < 0)
        return;
    const WideEdges outer = area.edges(), inner = outer.inset(radius, radius);
    fill_edges(raster, {inner.left, outer.top, inner.right, outer.top + 1}, color);
    fill_edges(raster, {inner.left, outer.bottom - 1, inner.right, outer.bottom}, color);
    fill_edges(raster, {outer.left, inner.top, outer.left + 1, inner.bottom}, color);
    fill_edges(raster, {outer.right - 1, inner.top, outer.right, inner.bottom}, color);
    paint_corners(raster, Mask::ring(radius), outer, color);
}

// The shape's edges are found in wider numbers, so a shadow anywhere that 64 bits reach has the corners and the sides
// that its whole box gives.
void RasterShapes::shadow(Raster& raster, const WideRect& area, int radius, int size, int alpha) {
    if (size < 0)
        throw ArgumentError("negative array size");
    const WideEdges shape = area.edges(), outer = shape.inset(-size, -size);
    if (area.w <= 0 || area.h <= 0 || radius < 0 || outer.cut_to(raster.clip_rect()).empty())
        return;
    radius = static_cast<int>(Mask::fitted_radius(radius, area));
    alpha = std::clamp(alpha, 0, 255);
    paint_corners(raster, Mask::shadow_corner(radius, size, alpha), outer, Gfx::BLACK);

    const Mask edge = Mask::shadow_edge(size, alpha);
    const WideEdges inner = shape.inset(radius, radius);
    darken_rows(raster, edge, {inner.left, outer.top, inner.right, shape.top}, shape.top - 1);
    darken_rows(raster, edge, {inner.left, shape.bottom, inner.right, outer.bottom}, shape.bottom);
    darken_columns(raster, edge, {outer.left, inner.top, shape.left, inner.bottom}, true);
    darken_columns(raster, edge, {shape.right, inner.top, outer.right, inner.bottom}, false);
}

// Wu's method in 16.16 fixed point: each step along the longer axis shares full coverage between two pixels. The place
// across each step is the exact one rounded down, worked out in wide numbers, so a line from far off lights exactly the
// pixels that the same line drawn near lights, and a line under a clip is the crop of the whole one.
void RasterShapes::line(Raster& raster, WidePoint from, WidePoint to, Color color) {
    const bool steep = std::abs(Wide{to.y} - from.y) > std::abs(Wide{to.x} - from.x);
    const auto turned = [steep](WidePoint point) { return steep ? transposed(point) : point; };
    from = turned(from);
    to = turned(to);
    if (from.x > to.x)
        std::swap(from, to);
    const auto plot = [&](int64_t along, auto across, int coverage) {
        const int column = static_cast<int>(along), row = saturate<int>(across);
        steep ? raster.plot(row, column, color, coverage) : raster.plot(column, row, color, coverage);
    };

    const Rect clip = raster.clip_rect();
    const WidePoint clip_start = turned(clip.origin()), clip_end = turned(Point{clip.right(), clip.bottom()});
    int64_t first = std::max(from.x, clip_start.x), last = std::min(to.x, clip_end.x - 1);
    if (first > last)
        return;
    const Wide run = Wide{to.x} - from.x, rise = Wide{to.y} - from.y;
    if (rise != 0) { // Leave out the steps that pass beside the clip, give or take one.
        const auto x_at = [&](int64_t y) { return from.x + scaled(Wide{y} - from.y, run, rise); };
        const Wide enters = x_at(clip_start.y - 1), leaves = x_at(clip_end.y);
        first = std::max(first, saturate<int64_t>(std::min(enters, leaves) - 1));
        last = std::min(last, saturate<int64_t>(std::max(enters, leaves) + 1));
        if (first > last)
            return;
    }
    const auto walk = [&](auto track) {
        for (int64_t x = first; x <= last; ++x, track.step()) {
            const int part = static_cast<int>(track.place >> 8 & 0xFF);
            plot(x, track.place >> 16, 255 - part);
            plot(x, (track.place >> 16) + 1, part);
        }
    };
    // The steps left pass near the clip, where the place across fits in 64 bits; only a line far beside it needs more.
    const LineTrack<Wide> track = track_line(Wide{from.y} << 16, rise, run, Wide{first} - from.x);
    const Wide lowest = track.place + track.slope * (last - first), highest = lowest + (last - first);
    const auto fits = [](Wide number) { return number >= INT64_MIN / 2 && number <= INT64_MAX / 2; };
    if (fits(track.place) && fits(lowest) && fits(highest) && fits(track.run))
        walk(track.as<int64_t>());
    else
        walk(track);
}

void RasterShapes::tri(Raster& raster, WidePoint a, WidePoint b, WidePoint c, Color color) {
    const Rect clip = raster.clip_rect();
    const int64_t top = std::max<int64_t>(std::min({a.y, b.y, c.y}), clip.top());
    const int64_t bottom = std::min<int64_t>(std::max({a.y, b.y, c.y}), clip.bottom());
    if (top >= bottom)
        return;
    constexpr int64_t NEAR = int64_t{1} << 30;
    const auto near = [](int64_t coordinate) { return coordinate > -NEAR && coordinate < NEAR; };
    if (std::ranges::all_of(std::array{a.x, a.y, b.x, b.y, c.x, c.y}, near))
        fill_triangle_rows<int64_t>(raster, a, b, c, top, bottom, color);
    else
        fill_triangle_rows<Wide>(raster, a, b, c, top, bottom, color);
}
