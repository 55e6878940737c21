#pragma once

#include <array>
#include <compare>
#include <memory>
#include <optional>
#include <vector>

#include "lib/gfx/pace.h"
#include "lib/gfx/raster.h"

// The weights, 0..255, through which a round corner or a shadow is drawn. A mask is the top-left corner of its shape:
// the arc's centre is its bottom-right point. Masks of everyday sizes are worked out once and shared through a bounded
// cache; a huge one works out only the pixels that are asked for.
class Mask {
public:
    // Where a mask lies on a raster, and how it is turned.
    struct Placement {
        WideRect area;
        bool mirror_x = false, mirror_y = false;
    };

    // Radii and sizes are not negative, and an alpha is 0..255.
    static Mask corner(int64_t radius) { return Mask({Kind::DISC, radius}); }
    static Mask ring(int64_t radius) { return Mask({Kind::RING, radius}); }
    static Mask shadow_corner(int radius, int size, int alpha) { return Mask({Kind::SHADOW, radius, size, alpha}); }
    // Exactly the pixels that a shadow's corner spares.
    static Mask shadow_core(int radius) { return Mask({Kind::SHADOW_CORE, radius}); }
    // The shadow right of a straight edge: column k lies k pixels away, and all rows are alike.
    static Mask shadow_edge(int size, int alpha) { return Mask({Kind::SHADOW_EDGE, 0, size, alpha}); }

    // The radius, or the largest that fits the area.
    static int64_t fitted_radius(int64_t radius, const WideRect& area) {
        return std::min({radius, area.w / 2, area.h / 2});
    }

    int64_t side() const { return shape_.side(); }
    int at(int64_t column, int64_t row) const {
        return table_ ? (*table_)[row * row_stride_ + column] : shape_.weight(column, row);
    }

    // This mask in each corner of an area: top-left, top-right, bottom-left, bottom-right.
    std::array<Placement, 4> corners_of(const WideRect& area) const;
    // The same in the same order for an area anywhere that 64 bits and more reach, without the corners that lie wholly
    // outside the limit: the place of each corner given then fits in 64 bits.
    std::array<std::optional<Placement>, 4> corners_within(const WideEdges& area, Rect limit) const;

    // Calls paint(x, y, weight) for each pixel of the placed mask that lies inside the limit and has any weight.
    template <typename Paint>
    // A large mask, whose weights are worked out as they go, calls the pace after each row: a small one shares a table
    // that a caller's frame must not hold through a pause, and takes no time to speak of.
    void for_each_pixel(const Placement& placement, Rect limit, Paint paint, Gfx::Pace pace = nullptr) const {
        const WideRect& area = placement.area;
        const Rect part = area.cut_to(limit);
        Gfx::Pacer pacer(table_ ? nullptr : pace, 1);
        for (int y = part.top(), bottom = part.bottom(); y < bottom; ++y, pacer.count()) {
            // Measured from the area's own edge first, so that an area reaching far off overflows nothing.
            const int64_t row = placement.mirror_y ? area.h - 1 - (y - area.y) : y - area.y;
            for (int x = part.left(), right = part.right(); x < right; ++x)
                if (const int weight = at(placement.mirror_x ? area.w - 1 - (x - area.x) : x - area.x, row))
                    paint(x, y, weight);
        }
    }

private:
    enum class Kind { DISC, RING, SHADOW, SHADOW_CORE, SHADOW_EDGE };
    using Table = std::vector<uint8_t>;

    struct Shape {
        Kind kind;
        int64_t radius;
        int size = 0, alpha = 0;

        int64_t side() const { return radius + size; }
        int weight(int64_t column, int64_t row) const;
        Table tabulate() const;
        auto operator<=>(const Shape&) const = default;
    };

    explicit Mask(const Shape& shape);
    static std::shared_ptr<const Table> cached_table(const Shape& shape);

    Shape shape_;
    int64_t row_stride_;
    std::shared_ptr<const Table> table_;
};
