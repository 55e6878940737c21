#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "apps/paint/paint_pen.h"
#include "lib/input/key_event.h"

// The picture, its undo steps, and the stroke, shape or text that is under way. Points are in the picture's pixels.
class PaintEditor {
public:
    static constexpr Size IMAGE_SIZE{640, 380};
    static constexpr int UNDO_STEPS = 8, TEXT_LIMIT = 80;

    const Canvas& image() const { return image_; }
    PaintPen& pen() { return pen_; }
    const PaintPen& pen() const { return pen_; }

    // Blank paper with the picture in its top left corner. It can be undone.
    void replace_with(const Canvas& picture);
    void clear();
    bool can_undo() const { return !undo_.empty(); }
    void undo();

    // All from a press to its release is one undo step.
    void press(Point point);
    void drag(Point point);
    void release();
    bool is_dragging() const { return last_.has_value(); }

    bool is_typing() const { return typed_.has_value(); }
    void type(const KeyEvent& event);
    void commit_text();
    void drop_text() { typed_.reset(); }

    // The shape or text that is not in the picture yet, for a picture whose corner is drawn at the origin.
    void draw_unfinished(Canvas& canvas, Point origin) const;

private:
    void remember_for_undo();
    // Whether the newest undo step now holds the picture as it is.
    bool keep_undo_step();
    void change_or_refuse(std::string_view act, const std::function<void()>& change);
    void draw_shape(Canvas& canvas, Point origin) const;

    Canvas image_{IMAGE_SIZE, PaintFile::PAPER};
    std::deque<Canvas> undo_;
    PaintPen pen_;
    Point start_;
    std::optional<Point> last_;
    std::optional<std::string> typed_;
};
