#pragma once

// How the system's small value types cross into Ruby.

#include <algorithm>

#include "lib/gfx/canvas.h"
#include "lib/ruby/binding.h"

// A number; the fonts refuse one that is no font.
template <>
struct Tessarine::Convert<FontId> {
    static Raw to_ruby(FontId font) { return Convert<int>::to_ruby(static_cast<int>(font)); }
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
// an Integer of any size, or a Float truncated, is held to a range far beyond every canvas that still leaves room
// for sums of a few of them.
struct Coordinate {
    static constexpr int64_t FAR = int64_t{1} << 60;

    int64_t value;

    // As a place of its own, for which the nearest int is as far outside.
    operator int() const { return saturate<int>(value); }
};

template <>
struct Tessarine::Convert<Coordinate> {
    static Coordinate from_ruby(Raw raw) {
        const int64_t number =
            Native::is_small_integer(raw) ? static_cast<int64_t>(raw) >> 1 : Native::to_nearest_integer(raw);
        return {std::clamp(number, -Coordinate::FAR, Coordinate::FAR)};
    }
};

// A rectangle of a drawing call, cut to a range far beyond every canvas, so that what falls inside stays as it is.
inline Rect drawn_area(Coordinate x, Coordinate y, Coordinate w, Coordinate h) {
    constexpr int REACH = 1 << 29;
    return WideRect{x.value, y.value, w.value, h.value}.cut_to(Rect::between(-REACH, -REACH, REACH, REACH));
}
