#include "lib/gfx/pixel_runs.h"

#include <cstring>

#include <emmintrin.h>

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
    Quad pixels() const { return Quad(red_blue >> 8 | (alpha_green & 0xFF00)); }
    Quad opaque_pixels() const { return pixels() | Gfx::ALPHA_BITS; }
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

// Four registers' worth, the step of a copy.
constexpr int GROUP = 4 * QUAD;
struct Group {
    Quad first, second, third, fourth;
};

Group load_group(const Color* pixels) {
    return {load(pixels), load(pixels + QUAD), load(pixels + 2 * QUAD), load(pixels + 3 * QUAD)};
}

void store_group(Color* pixels, const Group& group) {
    store(pixels, group.first);
    store(pixels + QUAD, group.second);
    store(pixels + 2 * QUAD, group.third);
    store(pixels + 3 * QUAD, group.fourth);
}

// The source's part of a blend, with the half that rounds it.
Channels share(Quad source, Lanes alpha) {
    return Channels::of(source) * alpha + Channels{in_every_lane(128), in_every_lane(128)};
}

Quad over(Quad dest, Channels source_share, Lanes alpha) {
    return (source_share + Channels::of(dest) * (255 - alpha)).opaque_pixels();
}

bool none(Lanes truths) {
    return _mm_movemask_epi8(__m128i(truths)) == 0;
}

bool all(Lanes truths) {
    return _mm_movemask_epi8(__m128i(truths)) == 0xFFFF;
}

// Gfx::over with an alpha for each pixel. Most of an image is wholly clear or wholly solid and needs no arithmetic.
[[gnu::always_inline]] inline void blend_quad(Color* run, Quad source, Quad alphas) {
    const Lanes alpha = Lanes(alphas | alphas << 16), clear = Lanes(alpha == 0), solid = Lanes(alpha == 255);
    if (none(clear | solid))
        return store(run, over(load(run), share(source, alpha), alpha));
    if (all(clear))
        return;
    if (all(solid))
        return store(run, source);
    // A true lane is -1, so these weights are 256 where one side must come through unchanged.
    const Channels sum = share(source, alpha - solid) + Channels::of(load(run)) * (255 - alpha - clear);
    store(run, sum.pixels() | (~Quad(clear) & Gfx::ALPHA_BITS));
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

// Not memmove: the C library chooses its copy by processor, and on some it runs ten times slower where the run lies a
// few bytes past its source within a 4 KB page, as a window somewhere on the screen may. Plain unaligned loads and
// stores, four registers at a time, with each group read before the one before it is written (so that a load does not
// wait behind a store to the same place of another page), were measured as fast as any other way there, where the two
// lie differently against 16-byte lines, and where they lie alike. A run that lies before its source and overlaps it
// thus reads every pixel before it is written over.
void PixelRuns::copy(Color* run, const Color* source, int count) {
    int i = 0;
    if (!feeds_back(run, source, count) && count >= GROUP) {
        Group group = load_group(source);
        for (; i + 2 * GROUP <= count; i += GROUP) {
            const Group next = load_group(source + i + GROUP);
            store_group(run + i, group);
            group = next;
        }
        store_group(run + i, group);
        i += GROUP;
        for (; i + QUAD <= count; i += QUAD)
            store(run + i, load(source + i));
    }
    for (; i < count; ++i)
        run[i] = source[i];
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
    if (alpha <= 255 && !feeds_back(run, source, count)) {
        const Lanes fade = in_every_lane(alpha);
        for (; i + QUAD <= count; i += QUAD) {
            const Quad pixels = load(source + i);
            blend_quad(run + i, pixels, alpha == 255 ? pixels >> 24 : scaled_by(pixels >> 24, fade));
        }
    }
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
