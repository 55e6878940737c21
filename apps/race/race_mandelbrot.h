#pragma once

#include <vector>

#include "apps/race/race_scene.h"
#include "lib/gfx/geometry.h"

// The Mandelbrot set in floating point, a row at a time; every round looks a little deeper into the same spot.
// The twin of mandelbrot.rb.
class RaceMandelbrot final : public RaceScene {
public:
    static constexpr int MAX_ITERATIONS = 64;
    // The rounds of one dive, after which the first picture comes again.
    static constexpr int ZOOM_ROUNDS = 120;
    static constexpr double CENTER_X = -0.16070135, CENTER_Y = 1.0375665;
    static constexpr Color INSIDE = 0xFF0B0B12;

    explicit RaceMandelbrot(Size size);

    std::span<const Color> pixels() const override { return pixels_; }

private:
    // How long the point takes to escape.
    static int iterations(double real, double imaginary);
    static Color color(int count);

    void prepare(int64_t round) override;
    void work(int row) override { render_row(row); }
    void render_row(int row);

    Size size_;
    std::vector<Color> pixels_;
    // The distance between two pixels in the complex plane.
    double step_ = 0;
};
