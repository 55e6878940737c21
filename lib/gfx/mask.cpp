#include "lib/gfx/mask.h"

#include <cmath>
#include <map>

namespace {

constexpr int MAX_CACHED_SIDE = 512;
constexpr size_t CACHE_BYTES = 2 * MIB, ENTRY_OVERHEAD_BYTES = 160;

// A ramp one pixel wide across the circle: 255 × (radius + 1/2 − distance), held to 0..255, for the pixel whose
// centre lies (half_dx, half_dy) half pixels from the centre. It is worked out in whole numbers, so that a circle of
// any size has the edge that exact arithmetic gives, and one far off matches one near by. Unsigned, the numbers of
// any 64-bit radius fit: a sum of squares that passes 128 bits lies beyond the circle.
int disc_coverage(uint64_t half_dx, uint64_t half_dy, int64_t radius) {
    using Unsigned = unsigned __int128;
    Unsigned square;
    if (radius < 0 || __builtin_add_overflow(Unsigned{half_dx} * half_dx, Unsigned{half_dy} * half_dy, &square))
        return 0;
    const Unsigned outer = 2 * Unsigned(radius) + 1;
    if (square >= outer * outer)
        return 0;
    if (outer >= 2 && square <= (outer - 2) * (outer - 2))
        return 255;
    // 255 times the root rounded up, from its whole part: the least extra m with (255 × whole + m)² ≥ 65025 × square.
    const Unsigned root = root_of(square);
    const auto whole = static_cast<Wide>(root), remainder = static_cast<Wide>(square - root * root);
    int extra = 0;
    for (int step = 128; step > 0; step /= 2)
        if (const Wide above = extra + step - 1; above * above + 510 * above * whole < 65025 * remainder)
            extra += step;
    return static_cast<int>(std::clamp<Wide>(floor_div(255 * Wide(outer) - (255 * whole + extra), Wide{2}), 0, 255));
}

// The darkness at a distance outside a shape, falling off quadratically.
int fade(double distance, int size, int alpha) {
    if (distance < 0 || distance >= size)
        return 0;
    const double remaining = 1.0 - distance / size;
    return static_cast<int>(alpha * remaining * remaining);
}

} // namespace

int Mask::Shape::weight(int64_t column, int64_t row) const {
    if (kind == Kind::SHADOW_EDGE)
        return fade(static_cast<double>(column) + 0.5, size, alpha);
    if (kind == Kind::DISC || kind == Kind::RING) {
        const uint64_t half_dx = 2 * uint64_t(side() - column) - 1, half_dy = 2 * uint64_t(side() - row) - 1;
        const int hole = kind == Kind::RING ? disc_coverage(half_dx, half_dy, radius - 1) : 0;
        return disc_coverage(half_dx, half_dy, radius) - hole;
    }
    const double dx = static_cast<double>(side() - column) - 0.5, dy = static_cast<double>(side() - row) - 0.5;
    const double distance = std::sqrt(dx * dx + dy * dy);
    if (kind == Kind::SHADOW)
        return fade(distance - radius, size, alpha);
    return distance < radius ? 255 : 0;
}

Mask::Table Mask::Shape::tabulate() const {
    const int64_t rows = kind == Kind::SHADOW_EDGE ? 1 : side();
    Table table(rows * side());
    for (int64_t row = 0; row < rows; ++row)
        for (int64_t column = 0; column < side(); ++column)
            table[row * side() + column] = static_cast<uint8_t>(weight(column, row));
    return table;
}

Mask::Mask(const Shape& shape)
    : shape_(shape),
      row_stride_(shape.kind == Kind::SHADOW_EDGE ? 0 : shape.side()),
      table_(shape.side() <= MAX_CACHED_SIDE ? cached_table(shape) : nullptr) {}

// The desktop's own masks fill a fraction of the cache. When a program floods it, it simply starts afresh.
std::shared_ptr<const Mask::Table> Mask::cached_table(const Shape& shape) {
    static std::map<Shape, std::shared_ptr<const Table>> tables;
    static size_t bytes = 0;

    if (const auto found = tables.find(shape); found != tables.end())
        return found->second;
    if (bytes > CACHE_BYTES) {
        tables.clear();
        bytes = 0;
    }
    const auto table = std::make_shared<const Table>(shape.tabulate());
    tables.emplace(shape, table);
    bytes += table->size() + ENTRY_OVERHEAD_BYTES;
    return table;
}

std::array<std::optional<Mask::Placement>, 4> Mask::corners_within(const WideEdges& area, Rect limit) const {
    const int64_t size = side();
    std::array<std::optional<Placement>, 4> corners;
    for (int corner = 0; corner < 4; ++corner) {
        const bool right = corner & 1, bottom = corner & 2;
        const Wide x = right ? area.right - size : area.left, y = bottom ? area.bottom - size : area.top;
        if (x < limit.right() && y < limit.bottom() && x + size > limit.left() && y + size > limit.top())
            corners[corner] = {.area = {static_cast<int64_t>(x), static_cast<int64_t>(y), size, size},
                               .mirror_x = right,
                               .mirror_y = bottom};
    }
    return corners;
}

std::array<Mask::Placement, 4> Mask::corners_of(const WideRect& area) const {
    const int64_t size = side(), right = area.x + area.w - size, bottom = area.y + area.h - size;
    return {{{.area = {area.x, area.y, size, size}},
             {.area = {right, area.y, size, size}, .mirror_x = true},
             {.area = {area.x, bottom, size, size}, .mirror_y = true},
             {.area = {right, bottom, size, size}, .mirror_x = true, .mirror_y = true}}};
}
