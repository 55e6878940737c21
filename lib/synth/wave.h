#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The four waveforms that every sound is made of, each as a table of one period.
namespace Wave {

constexpr int STEPS = 256, AMPLITUDE = 8000;

enum class Shape { SINE, TRIANGLE, SQUARE, ORGAN };
using Table = std::array<int16_t, STEPS>;

const Table& table(Shape shape);
std::string_view name(Shape shape);

} // namespace Wave
