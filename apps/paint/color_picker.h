#pragma once

#include <array>
#include <optional>

#include "lib/gfx/canvas.h"

// A pop-up panel in which a colour is mixed with sliders for red, green and blue.
class ColorPicker {
public:
    static constexpr int W = 236, H = 132;
    // A panel lower than H leaves out its title; one narrower than W has shorter tracks and leaves out the levels'
    // numbers. The least it can be:
    static constexpr Size LEAST{100, 98};

    // The box is the panel's place and size, at least LEAST and at most W by H.
    void open(Rect box, Color color);
    // Moves an open panel, as when the window under it is resized.
    void move_to(Rect box) { box_ = box; }
    void close();
    bool is_open() const { return open_; }
    Rect rect() const { return box_; }
    Color color() const { return Gfx::rgb(levels_[0], levels_[1], levels_[2]); }

    // Answers whether the press is inside the panel. One on a slider's row grabs that slider.
    bool press(Point pointer);
    // Answers whether a slider is held, which then follows the pointer.
    bool drag(int x);
    void release() { dragged_.reset(); }

    void draw(Canvas& canvas, Color current) const;

private:
    void draw_slider(Canvas& canvas, int channel, Point row) const;
    bool has_title() const { return box_.height() >= H; }
    bool has_numbers() const { return box_.width() >= W; }
    int track_w() const;

    bool open_ = false;
    Rect box_;
    std::array<int, 3> levels_{};
    std::optional<int> dragged_;
};
