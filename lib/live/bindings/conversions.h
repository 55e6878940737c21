#pragma once

// How the system's small value types cross into Ruby.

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
