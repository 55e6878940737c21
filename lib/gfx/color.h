#pragma once

#include <cstdint>

// 0xAARRGGBB. The alpha byte is the colour's opacity when it is drawn: 255 replaces a pixel, 0 leaves it alone.
using Color = uint32_t;

// The colour arithmetic on which all drawing rests.
namespace Gfx {

constexpr Color BLACK = 0xFF000000, WHITE = 0xFFFFFFFF, TRANSPARENT = 0;
constexpr Color ALPHA_BITS = 0xFF000000, RGB_BITS = 0x00FFFFFF;
// Two channels with a spare byte above each, so that one multiplication scales both.
constexpr Color RED_BLUE_BITS = 0x00FF00FF, GREEN_BITS = 0x0000FF00;

// Each part is 0..255; a larger one spills into its neighbour.
constexpr Color rgb(int red, int green, int blue, int alpha = 255) {
    return Color(alpha) << 24 | Color(red) << 16 | Color(green) << 8 | Color(blue);
}

constexpr int alpha_of(Color color) {
    return static_cast<int>(color >> 24);
}

constexpr int red_of(Color color) {
    return static_cast<int>(color >> 16 & 0xFF);
}

constexpr int green_of(Color color) {
    return static_cast<int>(color >> 8 & 0xFF);
}

constexpr int blue_of(Color color) {
    return static_cast<int>(color & 0xFF);
}

// The colour with its alpha replaced.
constexpr Color alpha(Color color, int alpha) {
    return (color & RGB_BITS) | Color(alpha) << 24;
}

constexpr Color opaque(Color color) {
    return color | ALPHA_BITS;
}

// The colour over an opaque pixel at an alpha of 0..255: (c * alpha + d * (255 - alpha) + 128) >> 8 in each channel.
// The alpha bytes of both take no part.
constexpr Color over(Color dest, Color color, int alpha) {
    if (alpha >= 255)
        return opaque(color);
    if (alpha <= 0)
        return dest;
    const Color take = alpha, keep = 255 - take;
    const Color red_blue = (color & RED_BLUE_BITS) * take + (dest & RED_BLUE_BITS) * keep + 0x800080;
    const Color green = (color & GREEN_BITS) * take + (dest & GREEN_BITS) * keep + 0x8000;
    return opaque((red_blue >> 8 & RED_BLUE_BITS) | (green >> 8 & GREEN_BITS));
}

// over() for an alpha that was computed as a real number, which is truncated.
Color blend(Color dest, Color color, double alpha);

// All four channels moved weight/256 of the way, truncating. The weight is 0..256.
constexpr Color mix256(Color from, Color to, int weight) {
    const Color take = weight, keep = 256 - take;
    const Color red_blue = (from & RED_BLUE_BITS) * keep + (to & RED_BLUE_BITS) * take;
    const Color alpha_green = (from >> 8 & RED_BLUE_BITS) * keep + (to >> 8 & RED_BLUE_BITS) * take;
    return (red_blue >> 8 & RED_BLUE_BITS) | (alpha_green & ~RED_BLUE_BITS);
}

// mix256() of red, green and blue alone: the result's alpha is 0.
constexpr Color lerp(Color from, Color to, int weight) {
    return mix256(from & RGB_BITS, to & RGB_BITS, weight);
}

// mix256() by an amount that is cut to 0.0..1.0. One that is not finite raises FloatDomainError.
Color mix(Color from, Color to, double amount);

} // namespace Gfx
