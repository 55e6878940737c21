/*
 * Runs a window manager, a scheduler and a file store against a canvas in memory and a fake
 * machine. The constructor installs them as the program's services and the destructor takes them
 * out again, so two desktops cannot share a process at the same time. Keys, pointer reports and
 * ticks go to the window manager or the machine, and then through frame(), which also searches the
 * serial log for an app that failed. Waiting comes down to skip(), which moves the machine's time
 * before it runs the frame.
 */
#include "tests/support/desktop/test_desktop.h"

#include "lib/base/utf8.h"
#include "lib/desktop/layout_check.h"
#include "lib/gfx/display.h"
#include "lib/input/mouse.h"
#include "lib/system/preferences.h"
#include "lib/ui/clipboard.h"
#include "lib/wallpapers/wallpapers.h"

namespace {

// The mark by which raise_app_failures() finds a failure in the serial log. Were the logged text
// to begin otherwise, a failing app would go unnoticed.
constexpr std::string_view APP_FAILED = "app failed: ";

// The real one is too slow to paint for every test under the sanitizers.
std::shared_ptr<const Canvas> plain_wallpaper(Size size) {
    auto picture = std::make_shared<Canvas>(size);
    picture->grad(picture->bounds(), 0xFF141A3A, 0xFF5A2050);
    return picture;
}

// The window manager is given its framebuffer as a plain address, so the canvas must keep its
// pixels where they are for as long as the window manager draws.
Address address_of(Canvas& canvas) {
    return reinterpret_cast<Address>(canvas.px().data());
}

uint8_t bit_of(MouseButton button) {
    return button == MouseButton::NONE ? 0 : 1 << (ordinal(button) - 1);
}

// What the keyboard reports for a chord.
KeyEvent event_for(std::string_view chord) {
    // Takes the modifier off the front of the chord if it is there. What is left after the last
    // one is the key's name.
    const auto take = [&chord](std::string_view modifier) {
        const bool held = chord.starts_with(modifier);
        chord.remove_prefix(held ? modifier.size() : 0);
        return held;
    };
    KeyEvent event{};
    // Goes round until a pass takes nothing, so the modifiers may come in any order:
    // "shift+ctrl+s" loses "shift+" in the first pass and "ctrl+" in the second, and the third
    // ends the loop.
    for (bool more = true; more;) {
        const size_t before = chord.size();
        event.ctrl |= take("ctrl+");
        event.alt |= take("alt+");
        event.shift |= take("shift+");
        more = chord.size() < before;
    }
    const auto key = key_named(chord);
    if (!key)
        throw ArgumentError("there is no key called {}", chord);
    event.key = *key;

    // These three keys have their own code as their character, even with ctrl or alt held. For the
    // others, each character from '~' down to '!' is tried, and the lowest one typed by this key
    // with the same shift stays. With ctrl or alt they get no character.
    const bool white = event.key == Key::ENTER || event.key == Key::TAB || event.key == Key::SPACE;
    if (white)
        event.character = ordinal(event.key);
    else if (!event.ctrl && !event.alt)
        for (char32_t character = '~'; character > ' '; --character)
            if (const KeyEvent typing = KeyEvent::typing(character);
                typing.key == event.key && typing.shift == event.shift)
                event.character = character;
    return event;
}

} // namespace

// Members are built from top to bottom and destroyed in reverse, so their order matters: the
// window manager draws into the screen, and the wallpapers use the scheduler and hand their
// pictures to the window manager.
struct TestDesktop::Parts {
    explicit Parts(Size size)
        : screen(size),
          wm(plain_wallpaper(size), address_of(screen), nullptr),
          wallpapers(sched, size, [this](Wallpapers::Picture picture) { wm.set_wallpaper(std::move(picture)); }) {}

    FakeMachine machine;
    Canvas screen;
    FileStore files;
    Scheduler sched;
    WM wm;
    Wallpapers wallpapers;
    // The buttons in the last report, which move() repeats to keep them held.
    uint8_t buttons = 0;
    // How much of the serial log has been searched for failures.
    size_t log_seen = 0;
};

TestDesktop::TestDesktop() : TestDesktop(Options{}) {}

TestDesktop::TestDesktop(Options options) : parts_(std::make_unique<Parts>(options.screen)) {
    Display::layout(options.screen.width * Display::BYTES_PER_PIXEL, false);
    Apps::set_table(std::move(options.apps), options.grouped_in_launcher);
    Velmar::install({.wm = &wm(), .sched = &sched(), .files = &files(), .wallpapers = &parts_->wallpapers});
    files().show_notices_with([this](const std::string& text) { wm().notify(text); });
    parts_->wallpapers.keep_default(wm().wallpaper());
}

// Windows, tasks and samples go while the services that their destructors may use are still there.
TestDesktop::~TestDesktop() {
    for (const auto& window : wm().windows())
        wm().close(window);
    // Walks a copy of the list, so that the loop does not depend on what a kill does to the
    // scheduler's own.
    for (const auto& task : std::vector(sched().tasks()))
        sched().kill(task->pid());
    sched().run_round();
    wm().frame();

    // Preferences, clipboard and console belong to no desktop, so what one test left in them would
    // reach the next.
    for (const char* key : {"accent", "clock", "seconds", "utc_offset", "welcome"})
        Preferences::apply(key, "");
    Clipboard::take_from_host({});
    Console::set_sink({});
    sched().set_desktop(nullptr);
    Velmar::install({});
}

FakeMachine& TestDesktop::machine() {
    return parts_->machine;
}

WM& TestDesktop::wm() {
    return parts_->wm;
}

Scheduler& TestDesktop::sched() {
    return parts_->sched;
}

FileStore& TestDesktop::files() {
    return parts_->files;
}

void TestDesktop::show(std::shared_ptr<App> app) {
    wm().open(std::move(app));
    frame();
}

// The tasks run after the window manager's frame, so what they change is drawn in the next one.
// The log is searched last, to catch failures from both.
void TestDesktop::frame() {
    ++frames_;
    wm().frame();
    sched().run_round();
    raise_app_failures();
}

void TestDesktop::raise_app_failures() {
    const std::string& log = machine().serial;
    // The mark moves to the end of the log before anything is thrown, so each failure is raised
    // once. With 100 characters seen and 140 there now, the search begins at 100 and the next one
    // at 140.
    const size_t found = log.find(APP_FAILED, std::exchange(parts_->log_seen, log.size()));
    if (found != log.npos)
        throw Error("RuntimeError", log.substr(found, log.find_first_of("\r\n", found) - found));
}

void TestDesktop::advance(Ticks ticks) {
    for (Ticks tick = 0; tick < ticks; ++tick)
        skip(1);
}

void TestDesktop::skip(Ticks ticks) {
    machine().advance(ticks);
    frame();
}

// An action that never gives up the processor answers 0, as the count only rises between rounds of
// the scheduler. If the action throws, `last` stays empty, and that is reported as an error.
int64_t TestDesktop::frames_inside_program(const std::function<void()>& action) {
    std::optional<int64_t> first, last;
    const Pid program = sched().run_interpreted("program",
                                                [&] {
                                                    first = frames_;
                                                    action();
                                                    last = frames_;
                                                },
                                                {});
    if (!advance_until([&] { return !sched().alive(program); }) || !last)
        throw Error("RuntimeError", "the program did not end well");
    return *last - *first;
}

// The condition is asked before the first tick, so one that holds already costs no time, and once
// more after the last. A limit of 3 asks after 0, 1, 2 and 3 ticks. It is asked twice when it
// holds, so it should change nothing.
bool TestDesktop::advance_until(const std::function<bool()>& condition, Ticks limit) {
    for (Ticks waited = 0; waited < limit && !condition(); ++waited)
        skip(1);
    return condition();
}

void TestDesktop::press(std::string_view chord) {
    wm().key(event_for(chord));
    frame();
}

void TestDesktop::type(std::string_view text) {
    for (const Utf8::Character& character : Utf8::Characters(text))
        wm().key(KeyEvent::typing(character.code));
    frame();
}

// Adds the origin of the focused client area: with that at 100,60, the point 5,5 is reported at
// 105,65. The focus is looked up anew for each report, so the same point can land elsewhere once
// the focus has moved.
void TestDesktop::report(Point in_client, uint8_t buttons, int wheel) {
    const auto focused = wm().focused();
    const Point position = in_client + (focused ? focused->client().origin() : Point{});
    parts_->buttons = buttons;
    wm().mouse().move_to(position.x, position.y, buttons, wheel);
    frame();
}

void TestDesktop::point(Point on_screen, uint8_t buttons) {
    parts_->buttons = buttons;
    wm().mouse().move_to(on_screen.x, on_screen.y, buttons);
    frame();
}

void TestDesktop::move(Point to) {
    report(to, parts_->buttons);
}

// The pointer arrives in a frame of its own before the button goes down, and buttons already held
// stay held.
void TestDesktop::mouse_down(Point at, MouseButton button) {
    move(at);
    report(at, parts_->buttons | bit_of(button));
}

// Releases every button, whichever was pressed.
void TestDesktop::mouse_up(Point at) {
    report(at, 0);
}

// The press may move the focus, so the release is aimed by the screen.
void TestDesktop::click(Point at, MouseButton button) {
    mouse_down(at, button);
    point(wm().mouse().position());
}

// The second press is aimed by the screen as well, since the first click may have focused another
// window and so changed what `at` means.
void TestDesktop::double_click(Point at) {
    click(at);
    const Point place = wm().mouse().position();
    wm().mouse().move_to(place.x, place.y, Mouse::LEFT, 0, 2);
    frame();
    point(place);
}

// `to` is counted from the window that has the focus after the press. The release goes where the
// pointer is on the screen, as the window itself may have moved with the drag.
void TestDesktop::drag(Point from, Point to, MouseButton button) {
    mouse_down(from, button);
    move(to);
    point(wm().mouse().position());
}

// The wheel turns where the pointer was in the frame before.
void TestDesktop::wheel(Point at, int steps) {
    move(at);
    report(at, parts_->buttons, steps);
}

Window& TestDesktop::window() {
    if (!wm().focused())
        throw Error("RuntimeError", "no window has the focus");
    return *wm().focused();
}

void TestDesktop::resize(Size client) {
    window().resize(client);
    frame();
}

std::vector<std::string> TestDesktop::layout_faults() {
    return LayoutCheck::window_faults(window());
}

void TestDesktop::close() {
    wm().close(wm().focused());
    frame();
}

std::string TestDesktop::last_notice() {
    const std::vector<std::string> texts = notices();
    return texts.empty() ? "" : texts.back();
}

const Canvas& TestDesktop::screen() const {
    return parts_->screen;
}

void TestDesktop::screenshot(const std::string& path) const {
    save_png(screen(), path);
}
