#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/base/program_mark.h"
#include "lib/gfx/canvas.h"
#include "lib/gfx/theme.h"
#include "lib/input/key_event.h"
#include "lib/input/mouse_event.h"
#include "lib/sched/console.h"
#include "lib/ui/layout_box.h"

class Window;
class WM;

// An application in a window. Its virtual functions are all that the window manager knows of it.
//
// An app lives in a shared_ptr. Its constructor is cheap and has no effects, because one object of every app is made
// only to be asked for its icon: loading files and starting tasks belong in opened(). It may close itself in any
// handler, and stays alive until the frame ends. An exception from a handler closes its window.
class App : public OutputSink, public std::enable_shared_from_this<App> {
public:
    App() = default;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Asked in every frame, so a new title needs no announcing.
    virtual std::string title() const { return "App"; }
    // One or two characters.
    virtual std::string icon_glyph() const { return "?"; }
    virtual Color icon_color() const { return Theme::ACCENT2; }
    // Of the client area, which is the window without its title bar.
    virtual Size initial_size() const { return {640, 420}; }

    // The first call that finds a window: before any event, tick or draw.
    virtual void opened() {}
    // Paints the client area. The canvas is unclipped and keeps the last picture until the size changes.
    virtual void draw(Canvas&) {}
    // Whether draw() only asks for a picture now, which the app puts on the canvas later, in a task of its own: see
    // Window::drawn_aside().
    virtual bool draws_aside() const { return false; }
    virtual void key(const KeyEvent&) {}
    virtual void mouse(const MouseEvent&) {}
    // Whether the user ends programs from it, as with a Terminal's ps and kill: where the programs hold all they may,
    // it is the way out, which opens and grows with what the desktop keeps for itself, and which other windows leave
    // it.
    virtual bool ends_programs() const { return false; }
    // Once a frame unless minimized or at rest, and once more when the window has just been closed or minimized.
    virtual void tick() {}
    // The window already has the new size and will be drawn.
    virtual void resized(Size) {}
    // The window is about to close, or the machine to restart: time to save.
    virtual void closed() {}
    void write(std::string_view) override {}
    // A new window was opened to show this file of the file store.
    virtual void open_file(const std::string& /*name*/) {}

    // A box of the layout at the current client size, in the client area's coordinates.
    using LayoutBox = ::LayoutBox;
    // What the layout gives at the current size, so that every size can be checked in the running system. None from
    // an app that does not tell.
    virtual std::vector<LayoutBox> layout_boxes() const { return {}; }

    // Something that the window is there to do, which must stay within reach at every size: through a control of the
    // layout, shown whole, or through a key, which reaches it whatever the size.
    struct Function {
        std::string name;
        // The names of the boxes in layout_boxes() of which any one does it, as any swatch picks a colour.
        std::vector<std::string> controls = {};
        // As in "ctrl+o", or empty when only the control reaches it.
        std::string key = {};
        // Where the window shows something else in the place of its controls: the control that brings them back in
        // one press, as the button that closes a list laid over a keypad.
        std::string shown_by = {};
        // Where what it does is drawn, as the chip that names the order or a line that says it: any of these boxes.
        // A window that shows none of them has a key that seems to do nothing.
        std::vector<std::string> shows = {};
    };
    // What the window must always let its user do. The layout check fails a size where one of them has neither its
    // control shown whole nor its key written where the user reads it, and an app with controls that tells none.
    virtual std::vector<Function> functions() const { return {}; }
    // What a button told as "button N" does, as the games and others name the buttons of their rows.
    static Function button_function(int index, std::string name, std::string key = {});

    // Asks for a draw() in this frame, or in the next one when called from draw().
    void invalidate();
    // Asks for no ticks until something new comes: an event, a new size or output for the app, an invalidate(), the
    // window shown again or its focus changed. For an app whose picture stands still meanwhile, so that it costs the
    // frames nothing; the last tick of a closed or minimized window still comes.
    void rest();

    // None before the app is opened, and again once its closed window has been destroyed.
    std::shared_ptr<Window> window() const { return window_.lock(); }
    bool window_is_open() const;
    bool has_focus() const;
    void close_window();
    static WM& wm();

    // The client area; initial_size() while there is no window.
    Size client_size() const;
    Rect client_rect() const { return Rect::of(client_size()); }
    int width() const { return client_size().width; }
    int height() const { return client_size().height; }

    // Whether the program that the share counts may act on the app from its code: the app runs as that program, or the
    // program launched or opened it, which counts it as its own.
    bool belongs_to(const ProgramMark::Share& share) const { return opener_.lock().get() == &share || runs_as(share); }
    void opened_by(ProgramMark::ShareNoted share) {
        opener_ = std::move(share);
        had_opener_ = true;
    }
    // Whether a program that still runs launched or opened it.
    bool has_opener() const { return !opener_.expired(); }
    // Whether a program launched or opened it that has ended since, with all that counted in its share: the app is the
    // user's now.
    bool opener_has_ended() const { return had_opener_ && opener_.expired(); }
    // The share of the program that launched or opened it, while that share still counts anything; none otherwise.
    ProgramMark::SharedBy opener() const { return opener_.lock(); }
    // The share that what the app does counts in: that of the program it runs as, or else of the one that launched or
    // opened it; none where it is the user's.
    virtual ProgramMark::SharedBy counted_in() const { return opener(); }

protected:
    virtual bool runs_as(const ProgramMark::Share&) const { return false; }

private:
    friend class Window;

    std::weak_ptr<Window> window_;
    ProgramMark::ShareNoted opener_;
    bool had_opener_ = false;
};
