#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/desktop/wm.h"
#include "lib/storage/file_store.h"
#include "lib/system/apps.h"
#include "lib/system/velmar.h"
#include "tests/support/machine/fake_machine.h"
#include "tests/support/pictures/pictures.h"

// An app that counts how often it is drawn and ticked.
template <typename Kind>
struct DrawCounted : Kind {
    using Kind::Kind;

    void draw(Canvas& canvas) override {
        ++draws;
        Kind::draw(canvas);
    }
    void tick() override {
        ++ticks;
        Kind::tick();
    }

    int draws = 0, ticks = 0;
};

// A whole desktop in memory, installed as Velmar's services: keys, pointer and ticks go in, pixels come out.
//
//     TestDesktop desktop;
//     auto notes = desktop.open<Notes>();
//     desktop.type("milk\n");
//     desktop.press("ctrl+s");
//     EXPECT_EQ(desktop.files().read("notes"), "milk\n");
//
// Every action runs a frame, so its effect is on the screen when it returns. An exception that closes an app's window
// is raised again from that frame, and so fails the test unless it is expected.
class TestDesktop {
public:
    struct Options {
        Size screen{1280, 720};
        // What can be launched by name, as in {Apps::entry<Paint>("Paint")}.
        std::vector<Apps::Entry> apps;
        // Those of them that the games' launcher groups.
        std::span<const std::string_view> grouped_in_launcher;
    };

    TestDesktop();
    explicit TestDesktop(Options options);
    // Closes every window and puts the preferences back to their defaults.
    ~TestDesktop();

    FakeMachine& machine();
    WM& wm();
    Scheduler& sched();
    // In memory, with the files of a fresh system.
    FileStore& files();

    template <typename Kind, typename... Arguments>
    std::shared_ptr<Kind> open(Arguments&&... arguments) {
        auto app = std::make_shared<Kind>(std::forward<Arguments>(arguments)...);
        show(app);
        return app;
    }
    void show(std::shared_ptr<App> app);

    // One frame and one step of every task, while time stands still.
    void frame();
    // How many have run. A task that keeps the processor sees the count stand still.
    int64_t frames() const { return frames_; }
    // Runs the action in a program's task until it is done, and answers how many frames came in the middle of it.
    int64_t frames_inside_program(const std::function<void()>& action);
    // That many ticks, with a frame after each.
    void advance(Ticks ticks);
    // That many ticks at once, then one frame: quick, and what an app sees on a slow machine.
    void skip(Ticks ticks);
    // Advances until the condition holds, and answers whether it did in time.
    [[nodiscard]] bool advance_until(const std::function<bool()>& condition, Ticks limit = 10'000);
    // How often the app is drawn in the next ticks.
    template <typename Kind>
    int draws_in(Ticks ticks, DrawCounted<Kind>& app) {
        app.draws = 0;
        advance(ticks);
        return app.draws;
    }
    // How often the app is ticked in the next ticks.
    template <typename Kind>
    int ticks_in(Ticks ticks, DrawCounted<Kind>& app) {
        app.ticks = 0;
        advance(ticks);
        return app.ticks;
    }

    // A key's name after any modifiers: "enter", "f5", "ctrl+s", "ctrl+shift+left".
    void press(std::string_view chord);
    // One key for each character, then one frame.
    void type(std::string_view text);

    // The pointer, in the client coordinates of the focused window, or in the screen's when no window has the focus.
    // As for a user, a second click at the same place within 40 ticks is a double click.
    void move(Point to);
    void mouse_down(Point at, MouseButton button = MouseButton::LEFT);
    void mouse_up(Point at);
    void click(Point at, MouseButton button = MouseButton::LEFT);
    void double_click(Point at);
    void drag(Point from, Point to, MouseButton button = MouseButton::LEFT);
    // Positive steps scroll down.
    void wheel(Point at, int steps);
    // One report in screen coordinates; the buttons are a set of Mouse::LEFT, RIGHT and MIDDLE.
    void point(Point on_screen, uint8_t buttons = 0);

    // These act on the focused window.
    Window& window();
    void resize(Size client);
    void close();
    const Canvas& canvas() { return window().canvas(); }
    // What is wrong with the layout that the focused app tells at its size, and with its window's frame, by the rules
    // of LayoutCheck. Each is one readable line.
    std::vector<std::string> layout_faults();
    Color pixel(Point in_client) { return canvas().get(in_client.x, in_client.y); }

    std::vector<std::string> notices() { return wm().notices(); }
    // The newest notice on show, or the empty text.
    std::string last_notice();

    // The framebuffer, with the pointer on it.
    const Canvas& screen() const;
    // Writes the screen as a PNG file.
    void screenshot(const std::string& path) const;

private:
    struct Parts;

    void report(Point in_client, uint8_t buttons, int wheel = 0);
    void raise_app_failures();

    std::unique_ptr<Parts> parts_;
    int64_t frames_ = 0;
};
