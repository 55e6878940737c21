#pragma once

#include <utility>
#include <vector>

#include "lib/gfx/geometry.h"

// The parts of the screen to paint again in the next frame: a few rectangles, of which no two overlap.
class Damage {
public:
    // One more, and they all become the rectangle around them: more pixels, but far fewer passes.
    static constexpr int MOST = 10;

    explicit Damage(Size screen) : screen_(Rect::of(screen)) {}

    // Whether the rectangle around two overlapping ones is hardly more to paint than they are.
    static bool worth_joining(Rect one, Rect other);

    Rect screen() const { return screen_; }

    void add(Rect area);
    void add_all() { add(screen_); }
    std::vector<Rect> take() { return std::exchange(rects_, {}); }

private:
    void insert(Rect rect);

    Rect screen_;
    std::vector<Rect> rects_;
};
