#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

// A greyscale drawing for the maze game's about panel. Greys run from 0 for black to 1 for white.
class Sketch {
public:
    static constexpr int WIDTH = 160, HEIGHT = 202, LEVELS = 16;

    struct Spot {
        double x, y;
    };

    // Starts as a backdrop that changes from top to bottom.
    Sketch(double top_grey, double bottom_grey);

    // The corners are those of a convex shape, in either order.
    void polygon(std::initializer_list<Spot> corners, double grey);
    void rectangle(Spot top_left, Spot bottom_right, double grey);
    void stroke(Spot from, Spot to, double width, double grey);
    // From one point to another, pulled toward a third.
    void curve(Spot from, Spot pull, Spot to, double width, double grey);
    void ellipse(Spot center, Spot radii, double grey);
    // An ellipse that looks round, lit from the upper left.
    void ball(Spot center, Spot radii, double grey);
    // Darkens an ellipse, less and less toward its rim.
    void shadow(Spot center, Spot radii);

    // The pixels row by row, in even levels from 0 for white to black.
    std::vector<uint8_t> levels() const;

private:
    // Given a sample's place and its grey so far, answers its new grey.
    using Brush = std::function<double(Spot, double)>;

    void paint(Spot top_left, Spot bottom_right, const Brush& brush);
    // The brush sees the ellipse as the unit circle.
    void paint_ellipse(Spot center, Spot radii, const Brush& brush);
    int level_at(int x, int y) const;

    std::vector<double> samples_;
};
