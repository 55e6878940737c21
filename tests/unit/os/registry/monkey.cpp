/*
 * Plays a random user on the test desktop to shake out crashes. Each call picks one weighted move,
 * which sends key and pointer events to the window manager, now and then lets a frame be drawn,
 * and then lets a little time pass. All choices come from one seeded dice, so the order and number
 * of rolls decide what a seed replays. While app code holds the processor, a hook on device
 * polling types Ctrl+C to get it back.
 */
#include "tests/unit/os/registry/monkey.h"

#include "apps/terminal/command_table.h"
#include "lib/base/utf8.h"
#include "lib/input/keyboard.h"
#include "lib/input/scancode.h"
#include "lib/ui/clipboard.h"
#include "tests/support/machine/real_alarms.h"

namespace {

// Random moves open windows faster than they close them, so each move ends with a look at this
// limit.
constexpr int MOST_WINDOWS = 8;
// Alarms come at moments that no seed decides, so only Ruby code that seems to be endless gets any.
constexpr int MILLIS_BEFORE_ALARMS = 500;
// While code holds the processor, the keyboard is read ahead; far more often than in any number of ordinary frames.
constexpr int POLLS_BEFORE_INTERRUPT = 200;
// The raw scancode of the C key, for feeding the keyboard below the level of key events.
constexpr uint8_t C_CODE = 0x2E;

constexpr Key NAMED_KEYS[] = {Key::HOME, Key::END,   Key::PAGE_UP,  Key::PAGE_DOWN, Key::INSERT, Key::DELETE,
                              Key::F1,   Key::F2,    Key::F3,       Key::F4,        Key::F5,     Key::F6,
                              Key::F7,   Key::F8,    Key::F9,       Key::F10,       Key::F11,    Key::F12,
                              Key::TAB,  Key::ENTER, Key::BACKSPACE};
constexpr Key ARROWS[] = {Key::UP, Key::DOWN, Key::LEFT, Key::RIGHT};

// clang-format off
constexpr std::string_view ODD_WORDS[] = {
    "0", "-1", "3", "1e308", "99999999999999999999", "1/0", "10.0.2.2", "example.org", "http://example.org/", "dns",
    "exit", "end", "def f", "\"", "(", "#{", "=begin", "puts 1", "sleep 1", "é", "日本語", "😀", "\xFF\xC3", "\t", "\r\n",
    "a_word_that_is_longer_than_any_name_on_the_disk_may_be_and_wider_than_a_narrow_window",
};
// clang-format on

} // namespace

Monkey::Monkey(TestDesktop& desktop, int seed) : desktop_(desktop), wm_(desktop.wm()), dice_(seed) {
    // The hook holds a pointer to this object, which is why the destructor has to put the default
    // back: the desktop is only borrowed and may be polled later.
    wm_.hooks().poll_devices = [this](Keyboard& keyboard, Mouse&) { interrupt_hog(keyboard); };
}

Monkey::~Monkey() {
    wm_.hooks().poll_devices = DesktopHooks().poll_devices;
}

void Monkey::work_app() {
    // The weights add up to 42, so a third of the moves are key presses and another third clicks.
    // Reordering or reweighting the rows changes what every seed plays.
    static constexpr Move MOVES[] = {
        {14, &Monkey::press_keys}, {3, &Monkey::type_line},  {1, &Monkey::paste},  {14, &Monkey::click_inside},
        {4, &Monkey::drag_inside}, {2, &Monkey::turn_wheel}, {1, &Monkey::resize}, {3, &Monkey::wait},
    };
    make_one_of(MOVES);
}

void Monkey::work_desktop() {
    // Here the weights add up to 25, and the menu, which opens apps, has the largest share with 6.
    static constexpr Move MOVES[] = {
        {6, &Monkey::choose_from_menu}, {3, &Monkey::switch_windows}, {1, &Monkey::show_desktop},
        {3, &Monkey::click_anywhere},   {2, &Monkey::click_taskbar},  {3, &Monkey::click_light},
        {3, &Monkey::drag_title_bar},   {2, &Monkey::drag_grip},      {2, &Monkey::close},
    };
    make_one_of(MOVES);
}

// One pass draws a move by weight: each row replaces the choice so far with the chance of its
// weight over the sum up to it. With 14 and then 3, the second wins 3 times in 17. The first row
// is taken at the start, so the choice is not null as long as the table has a row of positive
// weight.
void Monkey::make_one_of(std::span<const Move> moves) {
    const RealAlarms alarms(MILLIS_BEFORE_ALARMS);
    // Each move starts its own count, so polls of quick moves don't add up to an interrupt.
    polls_in_move_ = 0;
    const Move* chosen = nullptr;
    int weights = 0;
    for (const Move& move : moves)
        if (dice_.roll(weights += move.weight) < move.weight)
            chosen = &move;
    (this->*chosen->make)();
    if (count_of(wm_.windows()) > MOST_WINDOWS)
        wm_.close(wm_.windows().front());
    desktop_.skip(dice_.roll(20));
}

// Runs inside the desktop's device polling, possibly while a move has not returned yet. The keys
// go in as scancodes, Ctrl first and released last, on the 200th poll of a move, the 400th and so
// on.
void Monkey::interrupt_hog(Keyboard& keyboard) {
    if (++polls_in_move_ % POLLS_BEFORE_INTERRUPT != 0)
        return;
    using namespace Scancode;
    for (const int code : {+CTRL, +C_CODE, C_CODE | RELEASE, CTRL | RELEASE})
        keyboard.feed(code);
}

void Monkey::press_keys() {
    for (int keys = dice_.between(1, 12); keys > 0; --keys) {
        // Drawn once for all repeats, so that these act like a key held down.
        const KeyEvent event = any_key();
        for (int repeats = one_in(30) ? dice_.between(2, 40) : 1; repeats > 0; --repeats)
            press(event);
    }
}

// Random letters would never spell a command or the name of a file.
void Monkey::type_line() {
    // Two lines in three begin with a real command; up to two words follow as its arguments.
    std::string line(one_in(3) ? any_word() : any_of(CommandTable::all()).name);
    if (line == "churn") // It takes seconds under the sanitizers.
        return;
    for (int words = dice_.roll(3); words > 0; --words)
        line += " " + any_word();
    // Goes by characters and not by bytes, so that a word such as é arrives as one key event.
    for (const Utf8::Character& character : Utf8::Characters(line))
        press(KeyEvent::typing(character.code));
    press(KeyEvent::typing('\n'));
}

void Monkey::paste() {
    std::string text;
    // Usually up to three words, but one time in five up to 99, to paste text that fills many
    // lines. No words at all leaves an empty text to paste.
    for (int words = dice_.roll(one_in(5) ? 100 : 4); words > 0; --words)
        text.append(any_word()).append(one_in(2) ? " " : "\n");
    Clipboard::take_from_host(text);
    press(KeyEvent::with_ctrl(Key::V));
}

void Monkey::click_inside() {
    for (int places = dice_.between(1, 3); places > 0; --places) {
        // The place is drawn once for both clicks, so they can count as a double click. The
        // focused window is asked for again each time, because a click may have closed or changed
        // it.
        const Point place = any_point(focused(&Window::client));
        for (int clicks = one_in(5) ? 2 : 1; clicks > 0; --clicks)
            click(place, any_buttons());
    }
}

void Monkey::drag_inside() {
    const Point from = any_point(focused(&Window::client));
    // One drag in three may end outside the window.
    const Point to = any_point(one_in(3) ? screen() : focused(&Window::client));
    drag(from, to, any_buttons());
}

void Monkey::turn_wheel() {
    const Point place = any_point(focused(&Window::client));
    report(place, 0);
    // The frame lets the pointer arrive before the wheel turns. One turn in five may reach the
    // ends of a signed byte.
    desktop_.frame();
    report(place, 0, one_in(5) ? dice_.between(-128, 127) : dice_.between(-4, 4));
}

// The extremes come often, because that is where layouts break.
void Monkey::resize() {
    // A third of the lengths are 0, a fifteenth the most allowed, and the rest below two thirds of
    // it. Width and height are drawn apart, so windows may be extreme in one direction only.
    const auto any_length = [this](int most) { return one_in(3) ? 0 : one_in(10) ? most : dice_.roll(most * 2 / 3); };
    ++events_;
    if (const auto window = wm_.focused())
        window->resize({any_length(Window::MAX_W), any_length(Window::MAX_H)});
}

void Monkey::wait() {
    // One wait in twenty may jump ahead by up to 1000 seconds, which brings timers due that short
    // waits don't reach.
    for (int frames = dice_.roll(4); frames > 0; --frames)
        desktop_.skip(dice_.roll(one_in(20) ? 1000 * TICKS_PER_SECOND : 2 * TICKS_PER_SECOND));
}

void Monkey::choose_from_menu() {
    press({Key::SUPER});
    // Up to twice as many steps as there are apps, so that the selection also runs past the end of
    // the menu. These keys bypass press and are not counted as events.
    for (int steps = dice_.between(1, 2 * count_of(Velmar::app_names())); steps > 0; --steps)
        wm_.key({one_in(10) ? any_of(ARROWS) : Key::DOWN});
    sometimes_show_frame();
    // One time in ten the menu stays open, and the next move has to deal with it.
    if (!one_in(10))
        press({Key::ENTER});
}

void Monkey::switch_windows() {
    // Alt goes in as a scancode because the switching lasts while the keyboard counts it as held;
    // the events below carry it only as a flag. The release at the end is needed, or later moves
    // would run with Alt down.
    wm_.keyboard().feed(Scancode::ALT);
    for (int steps = dice_.between(1, 4); steps > 0; --steps)
        press({.key = Key::TAB, .shift = one_in(4), .alt = true});
    if (one_in(4))
        click_light();
    wm_.keyboard().feed(Scancode::ALT | Scancode::RELEASE);
}

void Monkey::show_desktop() {
    press({.key = Key::D, .ctrl = true, .alt = true});
}

void Monkey::click_anywhere() {
    const Point place = any_point(screen());
    for (int clicks = dice_.between(1, 2); clicks > 0; --clicks)
        click(place, any_buttons());
}

void Monkey::click_taskbar() {
    click(any_point(screen().bottom_strip(WM::TASKBAR_H)));
}

void Monkey::click_light() {
    if (const auto window = wm_.focused())
        click(window->light_center(Window::Light(dice_.roll(3))));
}

// Beyond an edge of the screen, the window snaps.
void Monkey::drag_title_bar() {
    const Point from = any_point(focused(&Window::title_bar));
    // The negative inset widens the screen by a fifth of its width on every side.
    drag(from, any_point(screen().inset(-wm_.w() / 5)));
}

void Monkey::drag_grip() {
    const Point from = any_point(focused(&Window::grip));
    drag(from, any_point(screen()));
}

void Monkey::close() {
    press(KeyEvent::with_ctrl(Key::W));
}

void Monkey::press(const KeyEvent& event) {
    ++events_;
    wm_.key(event);
    sometimes_show_frame();
}

void Monkey::report(Point on_screen, uint8_t buttons, int wheel) {
    ++events_;
    wm_.mouse().move_to(on_screen.x, on_screen.y, buttons, wheel);
    sometimes_show_frame();
}

// The first report only moves the pointer, so that the press happens at the place and is not a
// drag from wherever the pointer was.
void Monkey::click(Point on_screen, uint8_t buttons) {
    report(on_screen, 0);
    report(on_screen, buttons);
    report(on_screen, 0);
}

// Now and then the other hand does something before the button comes up.
void Monkey::drag(Point from, Point to, uint8_t buttons) {
    report(from, 0);
    report(from, buttons);
    // A detour through a random point, so that the drag is more than a jump from start to end.
    report(any_point(screen()), buttons);
    if (one_in(4)) {
        desktop_.frame();
        // The button is still held here, so windows can be resized, closed or lose the focus in
        // the middle of a drag.
        one_in(4) ? resize() : press_keys();
    }
    report(to, buttons);
    report(to, 0);
}

void Monkey::sometimes_show_frame() {
    // Most events are followed by no frame, so several of them pile up before the desktop is
    // drawn.
    if (one_in(16))
        desktop_.skip(1);
}

Point Monkey::any_point(Rect area) {
    // The right and bottom edges are excluded. Braces evaluate in order, x before y, so a seed
    // leads to the same point with every compiler.
    return area.origin() + Point{dice_.roll(area.width()), dice_.roll(area.height())};
}

Rect Monkey::screen() const {
    return Rect::of(wm_.size());
}

// The whole screen stands in while no window has the focus.
Rect Monkey::focused(Rect (Window::*part)() const) const {
    const auto window = wm_.focused();
    return window ? (*window.*part)() : screen();
}

uint8_t Monkey::any_buttons() {
    // The range starts at 1 because 0 would be no button and the click would do nothing.
    return one_in(4) ? dice_.between(1, Mouse::ALL_BUTTONS) : Mouse::LEFT;
}

KeyEvent Monkey::any_key() {
    switch (dice_.roll(10)) {
    case 0:
    // Enter and space stand twice in the string and so come twice as often as tab and backspace.
    // Escape is rare, since it would cut short much of what the other keys begin.
    case 1: return KeyEvent::typing(one_in(12) ? '\x1B' : U"\n\n  \t\b"[dice_.roll(6)]);
    case 2: return {.key = Key('a' + dice_.roll(26)), .shift = one_in(6), .ctrl = true};
    case 3:
    case 4: return {.key = any_of(ARROWS), .shift = one_in(4), .ctrl = one_in(8), .alt = one_in(16)};
    case 5: return {.key = any_of(NAMED_KEYS), .shift = one_in(4), .ctrl = one_in(4)};
    case 6: return KeyEvent::typing('0' + dice_.roll(10));
    case 7: return KeyEvent::typing('a' + dice_.roll(26));
    default: return KeyEvent::typing(dice_.between(' ', '~'));
    }
}

std::string Monkey::any_word() {
    const std::vector<std::string> names = one_in(4) ? Velmar::all_app_names() : desktop_.files().names();
    // The check for an empty list comes first, so nothing is drawn from it when the disk has no
    // files.
    return names.empty() || one_in(2) ? std::string(any_of(ODD_WORDS)) : any_of(names);
}
