/*
 * Computes the picture row by row: prepare() sets the step between pixels for the round, and
 * render_row() colours each point by the number of iterations it takes to escape.
 */
#include "apps/race/race_mandelbrot.h"

namespace {

constexpr double FIRST_VIEW_WIDTH = 3.2, NARROWING = 0.96;

} // namespace

RaceMandelbrot::RaceMandelbrot(Size size) : RaceScene(size.height), size_(size), pixels_(size.width * size.height) {
    start(0);
}

// A chain of products and not a power, which would round differently from the twin's.
void RaceMandelbrot::prepare(int64_t round) {
    step_ = FIRST_VIEW_WIDTH / size_.width;
    // Round 125 narrows 5 times, as round 5 does.
    for (int zooms = 0; zooms < round % ZOOM_ROUNDS; ++zooms)
        step_ *= NARROWING;
}

void RaceMandelbrot::render_row(int row) {
    const int middle_row = size_.height / 2, middle_column = size_.width / 2;
    const double imaginary = CENTER_Y + (row - middle_row) * step_;
    double real = CENTER_X - middle_column * step_;
    for (int column = 0; column < size_.width; ++column) {
        pixels_[row * size_.width + column] = color(iterations(real, imaginary));
        real += step_;
    }
}

int RaceMandelbrot::iterations(double real, double imaginary) {
    double x = 0.0, y = 0.0;
    int count = 0;
    while (count < MAX_ITERATIONS && x * x + y * y < 4.0) {
        // Held back until y is done, which needs the old x.
        const double next_x = x * x - y * y + real;
        y = 2.0 * x * y + imaginary;
        x = next_x;
        ++count;
    }
    return count;
}

Color RaceMandelbrot::color(int count) {
    if (count == MAX_ITERATIONS)
        return INSIDE;
    // A count of 10 gives red 40 + 33 = 73, green 4 and blue 90 + 370 % 120 = 100.
    const int red = 40 + count * 215 / MAX_ITERATIONS;
    const int green = count * count * 200 / (MAX_ITERATIONS * MAX_ITERATIONS);
    const int blue = 90 + count * 37 % 120;
    return Gfx::rgb(red, green, blue);
}
