#pragma once

// How the system's small value types cross into Ruby.

#include <algorithm>

#include "lib/gfx/canvas.h"
#include "lib/ruby/binding.h"

// A number; the fonts refuse one that is no font.
template <>
struct Tessarine::Convert<FontId> {
    static Raw to_ruby(FontId font) { return Convert<int>::to_ruby(static_cast<int>(font)); }
    static Raw coerce(Raw raw) { return Convert<int>::coerce(raw); }
    static FontId from_ruby(Raw raw) { return FontId{Convert<int>::from_ruby(raw)}; }
};

// [width, height]
template <>
struct Tessarine::Convert<Size> {
    static Raw to_ruby(Size size) { return Convert<std::vector<int>>::to_ruby({size.width, size.height}); }
};

// A font argument that may be left out.
using AnyFont = std::optional<FontId>;

// A coordinate or size of a drawing call. Drawing cuts everything to the canvas, so no number is too large for one:
// an Integer of any size, or a Float truncated, is taken as the nearest value that 64 bits hold.
struct Coordinate {
    int64_t value;

    // As a place of its own, for which the nearest int is as far outside.
    operator int() const { return saturate<int>(value); }
};

template <>
struct Tessarine::Convert<Coordinate> {
    static Raw coerce(Raw raw) { return Convert<int64_t>::coerce(raw); }
    static Coordinate from_ruby(Raw raw) {
        return {Native::is_small_integer(raw) ? static_cast<int64_t>(raw) >> 1 : Native::to_nearest_integer(raw)};
    }
};

// A rectangle of a drawing call, its edges cut to a range far beyond every canvas, so that what falls inside stays as
// it is.
inline Rect drawn_area(Coordinate x, Coordinate y, Coordinate w, Coordinate h) {
    static constexpr int64_t REACH = 1 << 29;
    // A sum beyond 64 bits lies beyond the reach on the side of its operands, which share their sign.
    const auto edge = [](int64_t start, int64_t length = 0) {
        int64_t end = 0;
        if (__builtin_add_overflow(start, length, &end))
            return static_cast<int>(start < 0 ? -REACH : REACH);
        return static_cast<int>(std::clamp(end, -REACH, REACH));
    };
    return Rect::between(edge(x.value), edge(y.value), edge(x.value, w.value), edge(y.value, h.value));
}

// The same, whole, for the shapes that reach into the canvas from their corners.
inline WideRect whole_area(Coordinate x, Coordinate y, Coordinate w, Coordinate h) {
    return {x.value, y.value, w.value, h.value};
}
