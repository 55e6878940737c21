#include "lib/base/numbers.h"
#include "lib/base/text.h"
#include "lib/desktop/layout_check.h"
#include "lib/desktop/wm.h"
#include "lib/live/bindings/bindings.h"
#include "lib/live/bindings/conversions.h"
#include "lib/live/live_app.h"
#include "lib/sched/scheduler.h"
#include "lib/system/velmar.h"

using Tessarine::Class, Tessarine::Printable;

namespace {

std::vector<std::string> describe_boxes(const App& app) {
    std::vector<std::string> lines;
    for (const App::LayoutBox& box : app.layout_boxes())
        lines.push_back(box.describe());
    return lines;
}

void bind_apps() {
    Class<App>("App")
        .def("inspect", [](const App& app) { return fmt::format("#<App {}>", app.title()); })
        .def<&App::title>("title")
        .def<&App::icon_glyph>("icon_glyph")
        .def<&App::icon_color>("icon_color")
        .def<&App::initial_size>("initial_size")
        .def<&App::invalidate>("invalidate")
        .def<&App::width>("width")
        .def<&App::height>("height")
        .def("window", [](const App& app) { return std::weak_ptr(app.window()); })
        .def("layout_boxes", [](const App& app) { return describe_boxes(app); })
        .def("functions",
             [](const App& app) {
                 std::vector<std::string> names;
                 for (const App::Function& function : app.functions())
                     names.push_back(function.name);
                 return names;
             })
        .def("wm", [](const App&) { return std::ref(App::wm()); })
        .def("write",
             [](App& app, const Printable& shown) {
                 // What another program prints, in its Terminal, is its own.
                 if (Velmar::has_sched() && !Velmar::sched().may_write_to(&app))
                     throw Error("SecurityError", fmt::format("{} shows no output of this program's", app.title()));
                 app.write(shown.text);
             })
        .def("key", [](App& app, const KeyEvent& event) { app.window_is_open() ? app.key(event) : void(); })
        .def("mouse", [](App& app, const MouseEvent& event) { app.window_is_open() ? app.mouse(event) : void(); })
        .def("open_file",
             [](App& app, const std::string& name) { app.window_is_open() ? app.open_file(name) : void(); });

    Class<LiveApp, App>("LiveApp")
        .def("inspect", [](const LiveApp& app) { return fmt::format("#<LiveApp {}>", app.file_name()); })
        .def<&LiveApp::script>("script")
        .def<&LiveApp::file_name>("file_name")
        .def<&LiveApp::is_sketch>("sketch?")
        .def<&LiveApp::failed>("failed?")
        .def<&LiveApp::failure>("failure")
        .def<&LiveApp::failure_line>("failure_line")
        .def<&LiveApp::failure_place>("failure_place")
        .def<&LiveApp::failure_count>("failure_count");
}

std::string inspect_window(const Window& window) {
    return fmt::format("#<Window {} {}x{} at {},{}>", window.shown_title(), window.cw(), window.ch(), window.x(),
                       window.y());
}

// The narrow coordinates keep every sum that the window manager makes of them in range.
void bind_window() {
    Class<Window>("Window")
        .constant("TITLE_H", Window::TITLE_H)
        .constant("MIN_W", Window::MIN_W)
        .constant("MIN_H", Window::MIN_H)
        .def<&inspect_window>("inspect")
        .def("app", [](const Window& window) { return std::weak_ptr(window.app()); })
        .def<&Window::shared_canvas>("canvas")
        .def<&Window::shown_title>("shown_title")
        .def<&Window::x>("x")
        .def<&Window::y>("y")
        .def<&Window::w>("w")
        .def<&Window::h>("h")
        .def<&Window::cw>("cw")
        .def<&Window::ch>("ch")
        .def<&Window::is_open>("open?")
        .def<&Window::minimized>("minimized")
        .def<&Window::maximized>("maximized?")
        .def<&Window::docked>("docked?")
        .def<&Window::draws>("draws")
        .def<&Window::invalidate>("invalidate")
        .def("move_to",
             [](Window& window, int16_t x, int16_t y) {
                 window.move_to({x, y});
             })
        .def("resize",
             [](Window& window, int w, int h) {
                 window.resize({w, h});
             })
        .def("contains?", [](const Window& window, int x, int y) { return window.frame().contains(x, y); })
        .def("dock",
             [](Window& window, int16_t x, int16_t y, int16_t w, int16_t h) { window.dock(Rect::at(x, y, w, h)); })
        .def<&Window::undock>("undock")
        .def<&Window::detach>("detach")
        .def<&LayoutCheck::window_faults>("layout_faults");
}

std::vector<std::weak_ptr<Window>> watch_windows(const WM& wm) {
    const WindowList windows = wm.windows();
    return {windows.begin(), windows.end()};
}

void bind_wm() {
    Class<WM>("WM")
        .constant("TASKBAR_H", WM::TASKBAR_H)
        .def("inspect",
             [](const WM& wm) {
                 return fmt::format("#<WM {}x{}, {}>", wm.w(), wm.h(), Text::counted(count_of(wm.windows()), "window"));
             })
        .def<&WM::w>("w")
        .def<&WM::h>("h")
        .def<&WM::bar_top>("bar_top")
        .def<&watch_windows>("windows")
        .def("focused", [](const WM& wm) { return std::weak_ptr(wm.focused()); })
        .def<&WM::layout_faults>("layout_faults")
        .def("open", [](WM& wm, std::shared_ptr<App> app) { return std::weak_ptr(wm.open(std::move(app))); })
        .def<&WM::close>("close")
        .def<&WM::focus>("focus")
        .def<&WM::minimize>("minimize")
        .def<&WM::maximize>("maximize")
        .def<&WM::toggle_desktop>("toggle_desktop")
        .def("notify", [](WM& wm, const Printable& notice) { wm.notify(notice.text); })
        .def<&WM::show_caption>("show_caption")
        .def<&WM::hide_caption>("hide_caption")
        .def<&WM::accent_changed>("accent_changed")
        .def<&WM::damage_all>("damage_all");
}

} // namespace

void Bindings::bind_desktop() {
    bind_apps();
    bind_window();
    bind_wm();
}
