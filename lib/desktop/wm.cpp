/*
 * Runs the desktop's frame and passes calls from outside on to the pieces held in the shell and
 * the input router. A frame takes input and console output, lets the apps tick and draw, closes
 * those that failed, and only then composites. Closing takes two stages: the stack sets a closed
 * window aside at once, and bury_closed_windows() later collects it and reports its failure.
 * Failures, refusals and lack of memory reach the user as notices.
 */
#include "lib/desktop/wm.h"

#include "lib/desktop/input_router.h"
#include "lib/desktop/layout_check.h"
#include "lib/desktop/shell.h"
#include "lib/platform/port.h"
#include "lib/platform/serial.h"
#include "lib/sched/memory_watch.h"
#include "lib/ui/ui.h"

namespace {

WM* current_wm = nullptr;

} // namespace

// The order of the members matters: work_area() reads size_, which is taken before the wallpaper
// is moved away, and the input router needs the finished shell.
WM::WM(std::shared_ptr<const Canvas> wallpaper, Address framebuffer, HostLink* host_link)
    : size_(wallpaper->size()),
      shell_(std::make_unique<Shell>(std::move(wallpaper), work_area(), framebuffer)),
      input_(std::make_unique<InputRouter>(*shell_, host_link)) {
    // Set last, so current() does not hand out this manager while its shell and input are still
    // being built.
    current_wm = this;
}

// The windows go first, while their apps can still reach everything.
WM::~WM() {
    // The top window is looked up afresh each round, because an app's closing handler may itself
    // open or close windows.
    while (!shell_->stack.windows().empty())
        close(shell_->stack.windows().back());
    bury_closed_windows();
    current_wm = nullptr;
}

WM& WM::current() {
    if (!current_wm)
        throw Error("RuntimeError", "there is no window manager");
    return *current_wm;
}

void WM::frame() {
    // Input comes before the ticks, so the apps act on it in the same frame.
    input_->handle_keys();
    input_->handle_mouse();
    drain_stdout();

    WindowStack& stack = shell_->stack;
    stack.tick_apps();
    stack.refresh_labels();
    stack.redraw_apps();
    // Comes after the ticks, labels and redraws, so a window that failed in any of them is closed
    // and reported in this frame.
    stack.close_failed();
    bury_closed_windows();
    // A corner dragged on is refused at each step, and told once while the notice shows.
    for (const auto& window : stack.windows())
        if (window->take_refusal()) {
            const std::string refusal = "Not enough memory to enlarge " + window->shown_title();
            // The text itself is the key: once the notice has gone, a further refusal adds it
            // again.
            if (const auto shown = shell_->notices.texts(); std::ranges::find(shown, refusal) == shown.end())
                notify(refusal);
        }

    // No app runs from here on, so what the pieces see now is what gets painted.
    const Ticks now = Port::ticks();
    stack.damage_moved();
    shell_->drag.refresh();
    shell_->taskbar.refresh(now);
    shell_->notices.expire(now);
    // Comes last, since the steps before it may still add damage.
    shell_->compositor.composite(input_->pointer());
}

void WM::bury_closed_windows() {
    shell_->switcher.refresh();
    // Taking the list empties it, so each failure is reported once. The list holds the windows
    // until the loop ends.
    for (const auto& window : shell_->stack.take_closed())
        if (window->failure())
            report_failure(window->shown_title(), *window->failure(),
                           Serial::Whose::about(window->app() ? window->app()->counted_in() : nullptr));
}

std::shared_ptr<Window> WM::open(std::shared_ptr<App> app, int64_t room) {
    if (!app)
        throw ArgumentError("there is no app to open");
    // An app that is already open needs no new memory, so it is brought forward before the room is
    // checked.
    if (app->window_is_open()) {
        focus(app->window());
        return app->window();
    }
    if (!MemoryWatch::has_room(room)) {
        notify("Not enough memory to open " + app->title());
        return nullptr;
    }
    shell_->hooks.before_open();
    // Copied now, because `app` is moved into the stack and the title may still be needed for the
    // notice below.
    const std::string title = app->title();
    auto window = shell_->stack.open(std::move(app), shell_->icons.right());
    // An app that runs short of memory as it opens never opened: the desktop closes it and says so, as where there was
    // no room to open it.
    if (window->short_of_memory()) {
        shell_->stack.close(window);
        // Follows close(), which can itself record a failure from the app's closing handler. The
        // window now waits in the stack's closed list, and the next bury_closed_windows() would
        // report a failure left on it beside the notice below.
        window->excuse_failure();
        notify("Not enough memory to open " + title);
        return nullptr;
    }
    return window;
}

void WM::close(std::shared_ptr<Window> window) {
    shell_->stack.close(std::move(window));
}

void WM::focus(std::shared_ptr<Window> window) {
    shell_->stack.focus(std::move(window));
}

void WM::minimize(std::shared_ptr<Window> window) {
    shell_->stack.minimize(std::move(window));
}

void WM::maximize(std::shared_ptr<Window> window) {
    shell_->stack.maximize(std::move(window));
}

void WM::toggle_desktop() {
    shell_->stack.toggle_desktop();
}

WindowList WM::toggled_by_desktop() const {
    return shell_->stack.toggled_by_desktop();
}

WindowList WM::windows() const {
    return shell_->stack.windows();
}

std::vector<std::string> WM::layout_faults() const {
    std::vector<std::string> found;
    // Puts the place before each fault, as in "the taskbar: " and then the fault's text.
    const auto add = [&found](std::string_view place, std::vector<std::string> faults) {
        for (std::string& fault : faults)
            found.push_back(fmt::format("{}: {}", place, fault));
    };
    add("the taskbar", LayoutCheck::faults(shell_->taskbar.layout_boxes(), shell_->taskbar.area()));
    add("the switcher", LayoutCheck::faults(shell_->switcher.layout_boxes(), Rect::of(size_)));
    add("the start menu", LayoutCheck::faults(shell_->menu.layout_boxes(), work_area()));
    add("the desktop's icons", LayoutCheck::faults(shell_->icons.layout_boxes(), work_area()));
    add("the notices", LayoutCheck::faults(shell_->notices.layout_boxes(), Rect::of(size_)));
    for (const auto& window : shell_->stack.windows())
        if (window->visible())
            add(window->shown_title(), LayoutCheck::faults(window->frame_boxes(), window->frame()));
    return found;
}

std::shared_ptr<Window> WM::focused() const {
    return shell_->stack.focused();
}

void WM::notify(std::string_view text) {
    shell_->notices.add(text, Port::ticks());
}

std::vector<std::string> WM::notices() const {
    return shell_->notices.texts();
}

void WM::report_failure(std::string_view app_name, const Error& failure, const Serial::Whose& about) {
    Serial::log_about(about, "app failed: {}: {}", app_name, failure.describe());
    // The log gets the whole description, while the notice has it shortened to half the screen's
    // width: 512 pixels on a screen 1024 wide.
    notify(fmt::format("{} failed: {}", app_name, UI::ellipsis(failure.describe(), w() / 2)));
}

void WM::show_caption(std::string_view heading, std::string_view text, std::string_view hint) {
    shell_->caption.show(heading, text, hint);
}

void WM::hide_caption() {
    shell_->caption.hide();
}

bool WM::caption_shown() const {
    return shell_->caption.shown();
}

void WM::set_shortcuts(std::vector<Shortcut> in_menu, std::vector<Shortcut> on_desktop) {
    // Looked up before the list is moved into the menu. Without such a shortcut the taskbar gets
    // an empty icon.
    const auto settings = std::ranges::find(in_menu, Taskbar::SETTINGS_APP, &Shortcut::name);
    shell_->taskbar.set_settings_icon(settings == in_menu.end() ? AppIcon{} : settings->icon);
    shell_->menu.set_shortcuts(std::move(in_menu));
    shell_->icons.set_shortcuts(std::move(on_desktop));
}

const std::shared_ptr<const Canvas>& WM::wallpaper() const {
    return shell_->compositor.wallpaper();
}

void WM::set_wallpaper(std::shared_ptr<const Canvas> picture) {
    shell_->compositor.set_wallpaper(std::move(picture));
    // The glass is made from the compositor's frost, so the new picture must be set first.
    shell_->taskbar.make_glass(shell_->compositor.frost());
}

void WM::accent_changed() {
    // Minimized windows are included, since redraw_apps() passes over them until they are visible
    // again.
    for (const auto& window : shell_->stack.windows())
        window->invalidate();
    damage_all();
}

void WM::damage_all() {
    shell_->damage.add_all();
}

void WM::key(const KeyEvent& event) {
    input_->key(event);
}

Keyboard& WM::keyboard() {
    return input_->keyboard();
}

Mouse& WM::mouse() {
    return input_->mouse();
}

DesktopHooks& WM::hooks() {
    return shell_->hooks;
}

// The console's sink is the system's code's: once its window has closed, that code prints to the log.
void WM::drain_stdout() {
    const auto sink = Console::sink();
    const auto app = std::dynamic_pointer_cast<App>(sink);
    // Both a closed app and a missing sink end up as an empty pointer here.
    drain_stdout(app && !app->window_is_open() ? std::weak_ptr<OutputSink>() : std::weak_ptr<OutputSink>(sink),
                 Serial::Whose());
}

// Text goes to an app through its window, to any other sink directly, and to the log only if `to`
// names no sink at all.
void WM::drain_stdout(const std::weak_ptr<OutputSink>& to, const Serial::Whose& whose) {
    // Taken out before the receiver is known, so text for a sink that has since gone, or for an
    // app whose window has closed, is dropped.
    const std::string text = Console::take();
    if (text.empty())
        return;
    // The lock keeps the receiver alive while it writes.
    const auto sink = to.lock();
    const auto app = std::dynamic_pointer_cast<App>(sink);
    if (app && app->window_is_open())
        app->window()->call([&](App& receiver) { receiver.write(text); });
    else if (sink && !app)
        sink->write(text);
    else if (Console::is_none(to))
        Serial::log(whose, text);
}

bool WM::interrupt_key() {
    return input_->interrupt_key();
}

void WM::announce(std::string_view text) {
    shell_->compositor.show_banner(text);
}
