/*
 * Computes one period of each waveform as 256 integers, so that playing a note needs no
 * trigonometry. The tables are built together on the first call of table() and shared from then
 * on.
 */
#include "lib/synth/wave.h"

#include <algorithm>
#include <numbers>

#include "lib/base/numbers.h"

namespace Wave {
namespace {

double angle(int step) {
    return 2.0 * std::numbers::pi * step / STEPS;
}

double sine(int step) {
    return std::sin(angle(step));
}

double triangle(int step) {
    // Rises from -1 at step 0 to 1 at step 128, then falls back.
    return step < STEPS / 2 ? 4.0 * step / STEPS - 1.0 : 3.0 - 4.0 * step / STEPS;
}

// A clipped sine sounds like a square without the harshest overtones.
double soft_square(int step) {
    return std::clamp(sine(step) * 3.0, -1.0, 1.0) * 0.8;
}

double organ(int step) {
    // The three weights add up to 1, which keeps the sum within the amplitude.
    return sine(step) * 0.6 + std::sin(angle(step) * 2.0) * 0.25 + std::sin(angle(step) * 3.0) * 0.15;
}

Table build(double (*value_at)(int step)) {
    Table table;
    for (int step = 0; step < STEPS; ++step)
        table[step] = round_to_int(value_at(step) * AMPLITUDE);
    return table;
}

} // namespace

const Table& table(Shape shape) {
    // In the order of Shape, whose ordinal is the index; so are the names below.
    static const Table tables[] = {build(sine), build(triangle), build(soft_square), build(organ)};
    return tables[ordinal(shape)];
}

std::string_view name(Shape shape) {
    constexpr std::string_view NAMES[] = {"Sine", "Triangle", "Soft square", "Organ"};
    return NAMES[ordinal(shape)];
}

} // namespace Wave
