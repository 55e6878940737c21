#pragma once

#include <array>
#include <optional>

#include "lib/gfx/canvas.h"

// A pop-up panel in which a colour is mixed with sliders for red, green and blue.
class ColorPicker {
public:
    static constexpr int W = 236, H = 132;

    void open(Point corner, Color color);
    void close();
    bool is_open() const { return open_; }
    Rect rect() const { return Rect::at(corner_, {W, H}); }
    Color color() const { return Gfx::rgb(levels_[0], levels_[1], levels_[2]); }

    // Answers whether the press is inside the panel. One on a slider's row grabs that slider.
    bool press(Point pointer);
    // Answers whether a slider is held, which then follows the pointer.
    bool drag(int x);
    void release() { dragged_.reset(); }

    void draw(Canvas& canvas, Color current) const;

private:
    void draw_slider(Canvas& canvas, int channel, Point row) const;

    bool open_ = false;
    Point corner_;
    std::array<int, 3> levels_{};
    std::optional<int> dragged_;
};
