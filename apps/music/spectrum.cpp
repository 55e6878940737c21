/*
 * Measures how loud a block of sound is in each band, as integer levels from 0 to 1000. The
 * constructor turns each band's frequency into one filter coefficient, and measure() runs every
 * filter over the same block and keeps the larger of the new level and three quarters of the old
 * one.
 */
#include "apps/music/spectrum.h"

#include <algorithm>
#include <numbers>

#include "lib/base/numbers.h"

namespace {

constexpr double LOWEST_HERTZ = 110.0, OCTAVES = 5.0;
constexpr int FRACTION_BITS = 14, LEVEL_SCALE = 160;

// A Goertzel filter, which rings up at its one frequency. The coefficient is twice the cosine of that frequency's
// angle per sample.
int band_level(std::span<const int16_t> wave, int64_t coefficient) {
    int64_t previous = 0, before = 0;
    for (const int16_t sample : wave)
        before = std::exchange(previous, sample + (coefficient * previous >> FRACTION_BITS) - before);
    const int64_t power = previous * previous + before * before - (coefficient * previous >> FRACTION_BITS) * before;
    // An amplitude of 6250 comes out as isqrt(6250 * 160) = 1000, the full level. Rounding can
    // bring the power just below zero, hence the lower bound.
    const int64_t amplitude = isqrt(std::max<int64_t>(power, 0)) * 2 / Spectrum::SAMPLES;
    // The root makes quiet sounds visible.
    return std::min<int64_t>(isqrt(amplitude * LEVEL_SCALE), Spectrum::FULL_LEVEL);
}

} // namespace

Spectrum::Spectrum(int sample_rate) {
    for (int band = 0; band < BARS; ++band) {
        // Band 0 lies at 110 Hz and band 27 at 110 * 2^5 = 3520 Hz.
        const double hertz = LOWEST_HERTZ * std::pow(2.0, OCTAVES * band / (BARS - 1));
        const double angle = 2 * std::numbers::pi * hertz / sample_rate;
        coefficients_[band] = round_to_int(2.0 * std::cos(angle) * (1 << FRACTION_BITS));
    }
}

void Spectrum::measure(std::span<const int16_t> samples) {
    const auto wave = samples.first(std::min<size_t>(samples.size(), SAMPLES));
    for (int band = 0; band < BARS; ++band)
        levels_[band] = std::max(band_level(wave, coefficients_[band]), levels_[band] * 3 / 4);
}

void Spectrum::decay() {
    for (int& level : levels_)
        level = level * 2 / 3;
}
