#include "lib/base/numbers.h"
#include "lib/base/text.h"
#include "lib/desktop/layout_check.h"
#include "lib/desktop/wm.h"
#include "lib/live/bindings/bindings.h"
#include "lib/live/bindings/conversions.h"
#include "lib/live/bindings/own_apps.h"
#include "lib/live/live_app.h"
#include "lib/sched/scheduler.h"
#include "lib/system/velmar.h"

using OwnApps::acted_on, Tessarine::Class, Tessarine::Printable;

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
        .def("invalidate", [](App& app) { acted_on(app).invalidate(); })
        .def<&App::width>("width")
        .def<&App::height>("height")
        .def("window", [](const App& app) { return std::weak_ptr(app.window()); })
        .def("layout_boxes", [](App& app) { return describe_boxes(acted_on(app)); })
        .def("functions",
             [](App& app) {
                 std::vector<std::string> names;
                 for (const App::Function& function : acted_on(app).functions())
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
        .def("key", [](App& app, const KeyEvent& event) { acted_on(app).window_is_open() ? app.key(event) : void(); })
        .def("mouse",
             [](App& app, const MouseEvent& event) { acted_on(app).window_is_open() ? app.mouse(event) : void(); })
        .def("open_file",
             [](App& app, const std::string& name) { acted_on(app).window_is_open() ? app.open_file(name) : void(); });

    Class<LiveApp, App>("LiveApp")
        .def("inspect", [](const LiveApp& app) { return fmt::format("#<LiveApp {}>", app.file_name()); })
        .def("script", [](LiveApp& app) { return acted_on(app), app.script(); })
        .def<&LiveApp::file_name>("file_name")
        .def<&LiveApp::is_sketch>("sketch?")
        .def("failed?", [](LiveApp& app) { return acted_on(app), app.failed(); })
        .def("failure", [](LiveApp& app) { return acted_on(app), app.failure(); })
        .def("failure_line", [](LiveApp& app) { return acted_on(app), app.failure_line(); })
        .def("failure_place", [](LiveApp& app) { return acted_on(app), app.failure_place(); })
        .def("failure_count", [](LiveApp& app) { return acted_on(app), app.failure_count(); });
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
        .def("canvas", [](Window& window) { return acted_on(window).shared_canvas(); })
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
        .def("draws", [](Window& window) { return acted_on(window).draws(); })
        .def("invalidate", [](Window& window) { acted_on(window).invalidate(); })
        .def("move_to",
             [](Window& window, int16_t x, int16_t y) {
                 acted_on(window).move_to({x, y});
             })
        .def("resize",
             [](Window& window, int w, int h) {
                 acted_on(window).resize({w, h});
             })
        .def("contains?", [](const Window& window, int x, int y) { return window.frame().contains(x, y); })
        .def("dock", [](Window& window, int16_t x, int16_t y, int16_t w,
                        int16_t h) { acted_on(window).dock(Rect::at(x, y, w, h)); })
        .def("undock", [](Window& window) { acted_on(window).undock(); })
        .def("detach", [](Window& window) { acted_on(window).detach(); })
        .def("layout_faults", [](Window& window) { return LayoutCheck::window_faults(acted_on(window)); });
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
        .def("open",
             [](WM& wm, std::shared_ptr<App> app) {
                 // An app in a window is focused, which is acting on it; one without a window becomes the opener's,
                 // unless another program launched or opened it.
                 OwnApps::taken_by_asker(app);
                 return std::weak_ptr(wm.open(std::move(app)));
             })
        .def("close", [](WM& wm, std::shared_ptr<Window> window) { wm.close(acted_on(window)); })
        .def("focus", [](WM& wm, std::shared_ptr<Window> window) { wm.focus(acted_on(window)); })
        .def("minimize", [](WM& wm, std::shared_ptr<Window> window) { wm.minimize(acted_on(window)); })
        .def("maximize", [](WM& wm, std::shared_ptr<Window> window) { wm.maximize(acted_on(window)); })
        .def("toggle_desktop",
             [](WM& wm) {
                 // It hides or shows every window that it finds: a program's only where all of them are its own.
                 for (const auto& window : wm.toggled_by_desktop())
                     acted_on(*window);
                 wm.toggle_desktop();
             })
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
