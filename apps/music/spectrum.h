#pragma once

#include <array>
#include <cstdint>
#include <span>

// How strongly each band sounds in what is heard now. The bands are spaced evenly in pitch, over five octaves from
// 110 Hz. A level jumps up at once and falls slowly.
class Spectrum {
public:
    static constexpr int BARS = 28, SAMPLES = 512, FULL_LEVEL = 1000;

    explicit Spectrum(int sample_rate);

    const std::array<int, BARS>& levels() const { return levels_; }
    bool moving() const { return levels_ != std::array<int, BARS>{}; }

    void measure(std::span<const int16_t> samples);
    // The quicker fall after the sound has stopped.
    void decay();
    void clear() { levels_ = {}; }

private:
    std::array<int, BARS> coefficients_, levels_{};
};
