#include "lib/gfx/pixel_runs.h"

#include <cstring>

#include "lib/base/numbers.h"

namespace {

// Four pixels in one SSE2 register, and the same bits as the 16-bit lanes in which channels are multiplied. Channels
// are parted by masks and shifts, not by pack and shuffle instructions, which an emulator runs many times slower.
using Quad = uint32_t __attribute__((vector_size(16)));
using Lanes = uint16_t __attribute__((vector_size(16)));
constexpr int QUAD = 4;

// The channels of four pixels, each with room to be multiplied by a weight.
struct Channels {
    Lanes red_blue, alpha_green;

    static Channels of(Quad pixels) { return {Lanes(pixels) & 0xFF, Lanes(pixels) >> 8}; }
    Channels operator*(Lanes weight) const { return {red_blue * weight, alpha_green * weight}; }
    Channels operator+(Channels other) const { return {red_blue + other.red_blue, alpha_green + other.alpha_green}; }

    // Divides by 256.
    Quad opaque_pixels() const { return Quad(red_blue >> 8 | (alpha_green & 0xFF00)) | Gfx::ALPHA_BITS; }
};

Lanes in_every_lane(int value) {
    return Lanes{} + static_cast<uint16_t>(value);
}

Quad load(const Color* pixels) {
    Quad quad;
    std::memcpy(&quad, pixels, sizeof quad);
    return quad;
}

void store(Color* pixels, Quad quad) {
    std::memcpy(pixels, &quad, sizeof quad);
}

// The source's part of a blend, with the half that rounds it.
Channels share(Quad source, Lanes alpha) {
    return Channels::of(source) * alpha + Channels{in_every_lane(128), in_every_lane(128)};
}

Quad over(Quad dest, Channels source_share, Lanes alpha) {
    return (source_share + Channels::of(dest) * (255 - alpha)).opaque_pixels();
}

// Gfx::over with an alpha for each pixel, including its exact answers at 0 and 255.
Quad over_each(Quad dest, Quad source, Quad alphas) {
    const Lanes alpha = Lanes(alphas | alphas << 16);
    const Quad blended = over(dest, share(source, alpha), alpha);
    return alphas == 0 ? dest : alphas == 255 ? source | Gfx::ALPHA_BITS : blended;
}

// value * alpha / 255, exact for two bytes.
Quad scaled_by(Quad values, Lanes alpha) {
    const Quad products = Quad(Lanes(values) * alpha);
    return (products + 1 + (products >> 8)) >> 8;
}

// Whether writing the run changes source pixels that are still to be read. Such a run goes pixel by pixel.
bool feeds_back(const Color* run, const Color* source, int count) {
    const uintptr_t ahead = reinterpret_cast<uintptr_t>(run) - reinterpret_cast<uintptr_t>(source);
    return ahead != 0 && ahead < count * sizeof(Color);
}

// Most of an image with transparency is wholly clear or wholly solid, and needs no arithmetic.
enum class Opacity { CLEAR, SOLID, MIXED };

Opacity opacity_of_quad(const Color* pixels) {
    constexpr uint64_t BOTH_ALPHAS = 0xFF000000'FF000000;
    uint64_t pairs[2];
    std::memcpy(pairs, pixels, sizeof pairs);
    if (((pairs[0] | pairs[1]) & BOTH_ALPHAS) == 0)
        return Opacity::CLEAR;
    return (pairs[0] & pairs[1] & BOTH_ALPHAS) == BOTH_ALPHAS ? Opacity::SOLID : Opacity::MIXED;
}

void blend_quad_per_pixel(Color* run, const Color* source, int alpha) {
    const Opacity opacity = opacity_of_quad(source);
    if (opacity == Opacity::CLEAR)
        return;
    const Quad pixels = load(source);
    if (alpha < 255)
        store(run, over_each(load(run), pixels, scaled_by(pixels >> 24, in_every_lane(alpha))));
    else
        store(run, opacity == Opacity::SOLID ? pixels : over_each(load(run), pixels, pixels >> 24));
}

} // namespace

void PixelRuns::fill(Color* run, int count, Color color) {
    const Quad quad = Quad{} + color;
    int i = 0;
#pragma GCC unroll 4
    for (; i + QUAD <= count; i += QUAD)
        store(run + i, quad);
    for (; i < count; ++i)
        run[i] = color;
}

void PixelRuns::paint(Color* run, int count, Color color) {
    const int alpha = Gfx::alpha_of(color);
    if (alpha == 0)
        return;
    if (alpha == 255)
        return fill(run, count, color);
    const Lanes alphas = in_every_lane(alpha);
    const Channels color_share = share(Quad{} + color, alphas);
    int i = 0;
    for (; i + QUAD <= count; i += QUAD)
        store(run + i, over(load(run + i), color_share, alphas));
    for (; i < count; ++i)
        run[i] = Gfx::over(run[i], color, alpha);
}

void PixelRuns::paint_through(Color* run, const uint8_t* coverage, int count, Color color) {
    const int alpha = Gfx::alpha_of(color);
    for (int i = 0; i < count; ++i)
        if (coverage[i] != 0)
            run[i] = Gfx::over(run[i], color, alpha * coverage[i] / 255);
}

void PixelRuns::copy(Color* run, const Color* source, int count) {
    if (feeds_back(run, source, count)) {
        for (int i = 0; i < count; ++i)
            run[i] = source[i];
    } else {
        std::memmove(run, source, count * sizeof(Color));
    }
}

void PixelRuns::blend(Color* run, const Color* source, int count, int alpha) {
    const Lanes alphas = in_every_lane(alpha);
    int i = 0;
    if (!feeds_back(run, source, count))
        for (; i + QUAD <= count; i += QUAD)
            store(run + i, over(load(run + i), share(load(source + i), alphas), alphas));
    for (; i < count; ++i)
        run[i] = Gfx::over(run[i], source[i], alpha);
}

void PixelRuns::blend_per_pixel(Color* run, const Color* source, int count, int alpha) {
    int i = 0;
    if (alpha <= 255 && !feeds_back(run, source, count))
        for (; i + QUAD <= count; i += QUAD)
            blend_quad_per_pixel(run + i, source + i, alpha);
    for (; i < count; ++i)
        run[i] = Gfx::over(run[i], source[i], saturate<int>(int64_t{alpha} * Gfx::alpha_of(source[i]) / 255));
}

void PixelRuns::mix(Color* run, const Color* upper, const Color* lower, int count, int weight) {
    const Lanes take = in_every_lane(weight), keep = 256 - take;
    int i = 0;
    for (; i + QUAD <= count; i += QUAD)
        store(run + i, (Channels::of(load(upper + i)) * keep + Channels::of(load(lower + i)) * take).opaque_pixels());
    for (; i < count; ++i)
        run[i] = Gfx::opaque(Gfx::mix256(upper[i], lower[i], weight));
}
