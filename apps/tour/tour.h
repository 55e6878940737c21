#pragma once

#include <memory>
#include <string_view>

#include "lib/desktop/window.h"
#include "lib/platform/port.h"
#include "lib/sched/task.h"

// The guided tour: a task that works the desktop as a visitor would, until the real one takes over.
// Its script need not ask whether it still runs: once it is stopped, all of its moves do nothing and take no time.
class Tour {
public:
    // A window of the tour. Anyone may close it at any time, and is then rid of its app.
    using Exhibit = std::weak_ptr<Window>;

    static constexpr Ticks TYPE_TICKS = 4;
    // For this long the visitor's input is let pass, so that a double click does not end what it has started.
    static constexpr Ticks GRACE_TICKS = 50;
    static constexpr std::string_view HINT = "any key or click ends the tour";
    static constexpr std::string_view ENDED = "The tour has ended. Welcome, in the start menu, starts it again.";

    // Both put an end to the tour that is running.
    static Pid start();
    static void stop();
    static bool running();

    // For every press of a button or key. Answers whether it has ended the tour.
    static bool visitor_took_over();
    // The same, but answers whether the key is used up, as only Esc is.
    static bool visitor_key(const KeyEvent& event);

    // Minimizes every window.
    void clear_desktop() const;
    void say(std::string_view heading, std::string_view text) const;
    // The corner is that of the title bar.
    Exhibit show(std::shared_ptr<App> app, Point corner, Size client) const;
    // Keys go straight to the app, whether or not it has the focus.
    void type(const Exhibit& exhibit, std::string_view text) const;
    void press(const Exhibit& exhibit, Key key) const;
    void close(const Exhibit& exhibit) const;
    void wait(int seconds) const { rest(seconds * TICKS_PER_SECOND); }

private:
    enum class State { RUNNING, STOPPED, FINISHED };

    void play();
    void rest(Ticks ticks) const;
    bool is_running() const { return state_ == State::RUNNING; }
    // The window, as long as it is open and the tour runs.
    std::shared_ptr<Window> on_stage(const Exhibit& exhibit) const;
    // Answers whether the window was there to take it.
    bool send(const Exhibit& exhibit, const KeyEvent& event) const;

    State state_ = State::RUNNING;
    Ticks started_ = Port::ticks();
};
