#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "lib/base/numbers.h"

// A place in pixels, or the step from one place to another. x grows to the right and y downward.
struct Point {
    int x = 0, y = 0;

    constexpr Point moved(int dx, int dy) const { return {x + dx, y + dy}; }
    constexpr Point operator+(Point step) const { return {x + step.x, y + step.y}; }
    constexpr Point operator-(Point step) const { return {x - step.x, y - step.y}; }
    constexpr Point operator-() const { return {-x, -y}; }
    bool operator==(const Point&) const = default;
};

// An extent in pixels.
struct Size {
    int width = 0, height = 0;

    bool operator==(const Size&) const = default;
};

// A rectangle of pixels. Its left column and top row are inside it, right() and bottom() are the first ones outside.
// It never changes and never has a negative size, and its sums saturate instead of overflowing.
// Four bare numbers could mean two things, so one is made by name: at() from a corner and a size, between() from edges.
class Rect {
public:
    constexpr Rect() = default;

    static constexpr Rect at(int x, int y, int width, int height) { return {x, y, width, height}; }
    static constexpr Rect at(Point origin, Size size) { return {origin.x, origin.y, size.width, size.height}; }
    static constexpr Rect of(Size size) { return at({}, size); }
    static constexpr Rect between(int left, int top, int right, int bottom) {
        return {left, top, int64_t{right} - left, int64_t{bottom} - top};
    }
    static constexpr Rect centered_on(Point center, Size size) { return at(center, {}).centered(size); }

    constexpr int left() const { return left_; }
    constexpr int top() const { return top_; }
    constexpr int right() const { return saturate<int>(int64_t{left_} + width_); }
    constexpr int bottom() const { return saturate<int>(int64_t{top_} + height_); }
    constexpr int width() const { return width_; }
    constexpr int height() const { return height_; }
    constexpr Point origin() const { return {left_, top_}; }
    constexpr Size size() const { return {width_, height_}; }
    constexpr Point center() const { return centered({}).origin(); }
    constexpr int64_t area() const { return int64_t{width_} * height_; }
    constexpr bool empty() const { return width_ == 0 || height_ == 0; }

    constexpr bool contains(int x, int y) const { return x >= left_ && x < right() && y >= top_ && y < bottom(); }
    constexpr bool contains(Point point) const { return contains(point.x, point.y); }
    constexpr bool contains(Rect other) const {
        return other.left_ >= left_ && other.right() <= right() && other.top_ >= top_ && other.bottom() <= bottom();
    }
    // Touching along an edge does not count.
    constexpr bool intersects(Rect other) const {
        return left_ < other.right() && other.left_ < right() && top_ < other.bottom() && other.top_ < bottom();
    }

    constexpr Rect intersection(Rect other) const {
        return between(std::max(left_, other.left_), std::max(top_, other.top_), std::min(right(), other.right()),
                       std::min(bottom(), other.bottom()));
    }
    // The smallest rectangle around both. An empty one still widens it.
    constexpr Rect united(Rect other) const {
        return between(std::min(left_, other.left_), std::min(top_, other.top_), std::max(right(), other.right()),
                       std::max(bottom(), other.bottom()));
    }
    // What is left without a hole that lies inside: the strips above, below, left and right of it, where there are any.
    std::vector<Rect> around(Rect hole) const;

    constexpr Rect moved(int dx, int dy) const { return {int64_t{left_} + dx, int64_t{top_} + dy, width_, height_}; }
    constexpr Rect moved(Point step) const { return moved(step.x, step.y); }
    constexpr Rect moved_to(Point origin) const { return at(origin, size()); }
    constexpr Rect with_width(int width) const { return {left_, top_, width, height_}; }
    constexpr Rect with_height(int height) const { return {left_, top_, width_, height}; }

    // Smaller by a margin on each side; a negative margin makes it larger.
    constexpr Rect inset(int margin) const { return inset(margin, margin); }
    constexpr Rect inset(int dx, int dy) const { return inset(dx, dy, dx, dy); }
    constexpr Rect inset(int64_t left, int64_t top, int64_t right, int64_t bottom) const {
        return {left_ + left, top_ + top, width_ - left - right, height_ - top - bottom};
    }

    // The strip of a given thickness along the inside of one edge.
    constexpr Rect left_strip(int width) const { return with_width(width); }
    constexpr Rect top_strip(int height) const { return with_height(height); }
    constexpr Rect right_strip(int width) const { return {int64_t{right()} - width, top_, width, height_}; }
    constexpr Rect bottom_strip(int height) const { return {left_, int64_t{bottom()} - height, width_, height}; }

    // A rectangle of that size in the middle of this one. An odd spare pixel goes to the right and below.
    constexpr Rect centered(Size size) const {
        return {left_ + floor_div(int64_t{width_} - size.width, 2), top_ + floor_div(int64_t{height_} - size.height, 2),
                size.width, size.height};
    }

    bool operator==(const Rect&) const = default;

private:
    constexpr Rect(int64_t left, int64_t top, int64_t width, int64_t height)
        : left_(saturate<int>(left)), top_(saturate<int>(top)), width_(length(width)), height_(length(height)) {}

    static constexpr int length(int64_t pixels) { return saturate<int>(std::max<int64_t>(pixels, 0)); }

    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};
