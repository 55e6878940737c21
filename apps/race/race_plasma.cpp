/*
 * Computes each frame from two tables filled once in the constructor, so that render_row() needs
 * only additions and lookups; prepare() sets the time a round's rows share.
 */
#include "apps/race/race_plasma.h"

#include <cmath>

namespace {

constexpr double TURN = 6.283185307;
// A mask wraps an index only while TABLE is a power of two: 300 & 255 gives 44.
constexpr int WRAP = RacePlasma::TABLE - 1;
constexpr int TIME_PER_ROUND = 5;

// From 1 to 255.
int wave(double angle) {
    return static_cast<int>(128.0 + 127.0 * std::sin(angle));
}

} // namespace

RacePlasma::RacePlasma(Size size) : RaceScene(size.height), width_(size.width), pixels_(size.width * size.height) {
    fill_tables();
}

// The palette is the same wave three times, a third of a turn apart.
void RacePlasma::fill_tables() {
    for (int index = 0; index < TABLE; ++index) {
        const double angle = index * TURN / TABLE;
        sine_[index] = wave(angle);
        palette_[index] = Gfx::rgb(sine_[index], wave(angle + 2.1), wave(angle + 4.2));
    }
}

void RacePlasma::prepare(int64_t round) {
    time_ = round * TIME_PER_ROUND;
}

void RacePlasma::render_row(int row) {
    const int down = sine_[(row * 3 + time_ * 2) & WRAP];
    for (int column = 0; column < width_; ++column) {
        const int across = sine_[(column * 2 + time_) & WRAP];
        const int diagonal = sine_[(column + row + time_ * 3) & WRAP];
        const int ripple = sine_[(across + down + time_ * 2) & WRAP];
        // The sum of four values up to 255 reaches at most 1020, so the mask folds it back into
        // the palette.
        pixels_[row * width_ + column] = palette_[(across + down + diagonal + ripple) & WRAP];
    }
}
