#pragma once

#include <memory>
#include <optional>

#include "lib/desktop/window_stack.h"

// A window being moved by its title bar or resized by its grip, and the edge of the screen that it would snap to.
class Drag {
public:
    Drag(Damage& damage, const WindowStack& stack, Rect work_area)
        : damage_(damage), stack_(stack), work_area_(work_area) {}

    bool active() const { return dragged() != nullptr; }

    void start_move(const std::shared_ptr<Window>& window, Point pointer);
    void start_resize(const std::shared_ptr<Window>& window, Point pointer);
    // Only the snap preview keeps up with every report. The window waits for follow().
    void pointer_moved(Point pointer);
    // Once a frame: brings the window to the pointer.
    void follow(Point pointer);
    void release(Point pointer);
    // Catches up with what has happened to the windows.
    void refresh();

    void draw_snap_preview(Canvas& back) const;

private:
    enum class Mode { MOVE, RESIZE };

    // How far the pointer must travel to pull a window out of its dock.
    static constexpr int PULL_OUT_DISTANCE = 6;

    std::shared_ptr<Window> dragged() const;
    void start(const std::shared_ptr<Window>& window, Mode mode, Point pointer, Point corner);
    void stop();
    void move(Window& window, Point pointer);
    void pull_out_of_dock(Window& window);
    std::optional<Rect> snap_place(Point pointer) const;
    void show_preview(std::optional<Rect> place);
    void snap(Window& window, Rect place) const;

    Damage& damage_;
    const WindowStack& stack_;
    Rect work_area_;
    std::weak_ptr<Window> window_;
    Mode mode_ = Mode::MOVE;
    Point pressed_at_;
    // From the corner that follows the pointer to the pointer.
    Point grab_;
    bool pending_ = false;
    std::optional<Rect> preview_;
    int64_t seen_revision_ = 0;
};
