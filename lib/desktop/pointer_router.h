#pragma once

#include <memory>
#include <optional>

#include "lib/desktop/window.h"
#include "lib/input/mouse.h"
#include "lib/platform/hw.h"

struct Shell;

// Turns the pointer's reports into presses, releases and moves, and hands each to what is under the pointer or holds
// it.
class PointerRouter {
public:
    static constexpr Ticks DOUBLE_CLICK_TICKS = 40;
    static constexpr int DOUBLE_CLICK_DISTANCE = 6;

    PointerRouter(Shell& shell, Point position) : shell_(shell), position_(position) {}

    Point position() const { return position_; }

    void report(const PointerState& state);
    void turn_wheel(int steps);
    // Lets go of the windows that are out of sight.
    void refresh();

private:
    struct Click {
        Point position;
        Ticks time;
    };

    std::shared_ptr<Window> window_under_pointer() const;
    void send(Window& window, MouseEvent event) const;
    bool completes_double_click();
    void press(MouseButton button, int host_clicks);
    void press_window(const std::shared_ptr<Window>& window, MouseButton button, int clicks);
    void press_title_bar(const std::shared_ptr<Window>& window, int clicks);
    void release(MouseButton button);
    void hover();
    void hover_client(const std::shared_ptr<Window>& window);

    Shell& shell_;
    Point position_;
    uint8_t buttons_ = 0;
    std::optional<Click> last_click_;
    // The window that got the press and gets the drags and the release, and the one that got the last move.
    std::weak_ptr<Window> captured_, hovered_;
};
