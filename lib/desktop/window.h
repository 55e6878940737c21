#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/base/error.h"
#include "lib/base/numbers.h"
#include "lib/desktop/app.h"
#include "lib/desktop/app_icon.h"
#include "lib/desktop/started_from.h"
#include "lib/platform/hw.h"

// One window: its place, its state, its app and the canvas that the app draws on. It stays safe to hold once closed.
// Anyone may move, resize or dock it; the window manager notices in the next frame.
class Window {
public:
    static constexpr int TITLE_H = 34, RADIUS = 10, GRIP = 14, GRIP_MARK = 9, GRIP_MARK_INSET = 3;
    // The limits of the client area in a resize.
    static constexpr int MIN_W = 200, MIN_H = 120, MAX_W = 1600, MAX_H = 1000;
    // What must stay free beside what a window of the way out (App::ends_programs) takes to grow, for the desktop's own
    // frames, where the programs hold the memory: so that the user can still maximize the Terminal that they opened
    // beside a program that holds all it can, and no more than that. Other windows grow only where they leave the room
    // for the work of the apps open (WM::ROOM_FOR_WORK).
    static constexpr int64_t ROOM_BESIDE_WHEN_GROWN = 2 * MIB;

    // The buttons in the title bar, from the left.
    enum class Light { CLOSE, MINIMIZE, MAXIMIZE };

    // A window that its app knows of.
    static std::shared_ptr<Window> make(std::shared_ptr<App> app, Point corner, Size client);

    const std::shared_ptr<App>& app() const { return app_; }
    const Canvas& canvas() const { return *canvas_; }
    // For an app that hands its canvas to code that may keep it.
    const std::shared_ptr<Canvas>& shared_canvas() { return canvas_; }
    const std::string& shown_title() const { return shown_title_; }
    const AppIcon& shown_icon() const { return shown_icon_; }

    int x() const { return corner_.x; }
    int y() const { return corner_.y; }
    int w() const { return cw(); }
    int h() const { return ch() + TITLE_H; }
    int cw() const { return canvas_->w(); }
    int ch() const { return canvas_->h(); }

    // On the screen: the whole window, and its two parts.
    Rect frame() const { return Rect::at(x(), y(), w(), h()); }
    Rect title_bar() const { return frame().top_strip(TITLE_H); }
    Rect client() const { return frame().bottom_strip(ch()); }
    // The frame with its shadow.
    Rect bounds() const { return frame().inset(-24, -18, -24, -30); }
    // The rows between the round corners, which hide all that is behind them.
    Rect opaque() const { return frame().inset(0, RADIUS); }
    Rect grip() const { return frame().bottom_strip(GRIP).right_strip(GRIP); }
    // Where the grip's mark is drawn, in its corner: a part of the app's corner where the app's texts cannot be read.
    Rect grip_mark() const { return grip_mark_in(canvas_->size()).moved(client().left(), client().top()); }
    // The same in the coordinates of a client area of that size.
    static constexpr Rect grip_mark_in(Size client) {
        return Rect::of(client)
            .bottom_strip(GRIP_MARK + GRIP_MARK_INSET)
            .right_strip(GRIP_MARK + GRIP_MARK_INSET)
            .inset(0, 0, GRIP_MARK_INSET, GRIP_MARK_INSET);
    }
    Point light_center(Light light) const;
    std::optional<Light> light_at(Point point) const;
    // Where the title is centred, clear of the lights; a longer title is cut at both of its ends.
    Rect title_box() const { return title_bar().inset(TITLE_MARGIN, 0); }
    // The lights and the title on the screen, as the layout's checks see them.
    std::vector<App::LayoutBox> frame_boxes() const;

    bool is_open() const { return state_ != State::CLOSED; }
    bool minimized() const { return state_ == State::MINIMIZED; }
    bool visible() const { return state_ == State::VISIBLE; }
    // When the window last came back from being minimized. It got no ticks before, so its app may leave that time out.
    Ticks shown_at() const { return shown_at_; }
    // Maximized, or snapped to a half of the screen.
    bool docked() const { return free_frame_.has_value(); }
    bool maximized() const { return maximized_; }
    bool dirty() const { return dirty_; }
    // How many times the app has drawn the client area, so that a watcher can wait for a picture of a new size.
    int64_t draws() const { return draws_; }
    // Has the app draw now what its window is due to show, as the next frame would, for a look at it before that
    // frame; the window stays due, so that the frame still puts it on the screen.
    void draw_ahead();
    void invalidate() {
        dirty_ = true;
        resting_ = false;
    }
    // The app has put a new picture on the canvas in its own time, outside the frame: the next frame shows it.
    void drawn_aside() {
        ++draws_;
        drawn_aside_ = true;
    }

    void move_to(Point corner);
    // A new size, once limited, brings a blank canvas and a call of the app's resized(). A window grows only while the
    // desktop keeps room for its own work beside the canvas and what the app makes at that size: else it keeps its
    // size, as it does where there is no memory for the canvas, and the refusal is noted.
    void resize(Size client);
    // Whether growing has been refused since the last call.
    bool take_refusal() { return std::exchange(refused_, false); }
    // Fills the place, title bar included, and remembers where the window was free; unless it may not grow to it.
    // Answers whether it took the place.
    bool dock(Rect place);
    // Back to where it was free, unless it may not grow to that.
    void undock();
    // Makes the window free where it stands.
    void detach();
    void toggle_maximize(Rect work_area);

    // Runs action(app), which brings the app something new: so an app at rest is ticked again. An exception from it is
    // kept as the window's failure, for which the window manager closes the window; until then the app is called no
    // more.
    template <typename Action>
    void call(Action&& action) {
        resting_ = false;
        ask(action);
    }
    // The app's tick in a frame, which an app at rest goes without.
    void step();
    // No steps until the app is called again or asks for a draw, or the window is shown again or gains or loses the
    // focus.
    void rest() { resting_ = true; }
    bool resting() const { return resting_; }
    const std::optional<Error>& failure() const { return failure_; }
    // Whether the app failed for want of memory. A window whose app failed so as it opened is closed as one that never
    // opened, its failure excused, and the desktop tells that there was not the memory to open it.
    bool short_of_memory() const { return failure_ && failure_->class_name() == "NoMemoryError"; }
    void excuse_failure() { failure_.reset(); }

private:
    friend class WindowStack;

    static constexpr int TITLE_MARGIN = 70;

    enum class State { VISIBLE, MINIMIZED, CLOSED };

    Window(std::shared_ptr<App> app, Point corner, Size client);

    // Answers whether the window took the place; where it did not, it is as it was.
    bool fill(Rect place);
    // Whether the window may take this client size, once limited; a refusal is noted.
    bool may_take(Size client);
    // Answers whether the title or the icon has changed.
    bool refresh_label();
    void redraw();
    // As call(), for what the desktop asks of the app in its frames, which leaves an app at rest as it is. What the app
    // starts meanwhile is started by its window's owner.
    template <typename Action>
    void ask(Action&& action) {
        if (failure_)
            return;
        if (auto failure = attempt([&] {
                const StartedFrom started_from(*app_);
                action(*app_);
            }))
            failure_ = std::move(failure);
    }

    std::shared_ptr<App> app_;
    Point corner_;
    // Shared, because an app may resize its window while it draws.
    std::shared_ptr<Canvas> canvas_;
    State state_ = State::VISIBLE;
    Ticks shown_at_ = 0;
    bool dirty_ = true;
    bool drawn_aside_ = false;
    bool resting_ = false;
    int64_t draws_ = 0;
    bool maximized_ = false;
    bool closing_ = false;
    bool refused_ = false;
    std::optional<Rect> free_frame_;
    std::optional<Error> failure_;
    std::string shown_title_;
    AppIcon shown_icon_;
    Rect shown_bounds_;
};

using WindowList = std::vector<std::shared_ptr<Window>>;

// The window, unless it is minimized, closed or gone.
inline std::shared_ptr<Window> if_visible(const std::weak_ptr<Window>& reference) {
    auto window = reference.lock();
    return window && window->visible() ? window : nullptr;
}
