/*
 * Connects the Welcome window to its input, to the startup preference and to the tour. Positions
 * are not kept: drawing, mouse handling and layout_boxes() each build a WelcomePage for the
 * current size, so a resize needs no extra step. Keys and clicks both end in activate(), after the
 * keys button has had its chance to take the event.
 */
#include "apps/welcome/welcome.h"

#include "apps/tour/tour.h"
#include "lib/desktop/wm.h"
#include "lib/system/preferences.h"

namespace {

// Does not keep the window alive; it expires by itself when the user closes the greeting.
std::weak_ptr<Window> greeting;

void remember(bool opens_at_startup) {
    // An unchanged choice is not written to storage again.
    if (Preferences::welcome() == opens_at_startup)
        return;
    Preferences::set_welcome(opens_at_startup);
    Preferences::save();
}

} // namespace

void Welcome::greet() {
    if (Preferences::welcome())
        greeting = wm().open(std::make_shared<Welcome>());
}

void Welcome::step_aside() {
    // The exchange forgets the window at once, so a second call does not find it again. lock()
    // gives null if it is already gone, and close() is then called with null.
    wm().close(std::exchange(greeting, {}).lock());
}

void Welcome::draw(Canvas& canvas) {
    WelcomePage(canvas.size()).draw(canvas, {chosen_, pointer_.hot(), Preferences::welcome()});
    keys_.draw(canvas, layout_boxes());
}

void Welcome::key(const KeyEvent& event) {
    if (keys_.key(event, layout_boxes(), [this] { invalidate(); }))
        return;
    switch (event.key) {
    case Key::ENTER:
    case Key::SPACE: return activate(chosen_);
    case Key::ESC: return activate(Button::LATER);
    case Key::T: return activate(Button::TOUR);
    case Key::S: return activate(Button::STARTUP);
    case Key::RIGHT:
    case Key::DOWN:
    case Key::TAB: return choose_neighbour(1);
    case Key::LEFT:
    case Key::UP: return choose_neighbour(-1);
    default: return;
    }
}

void Welcome::mouse(const MouseEvent& event) {
    if (keys_.mouse(event, layout_boxes(), [this] { invalidate(); }))
        return;
    const auto under = WelcomePage(client_size()).button_at(event.position());
    if (event.is_move() || event.is_drag()) {
        // The single | is deliberate: both hover calls must run to update their state, and ||
        // would skip the second whenever the first reports a change.
        if (pointer_.hover(under) | keys_.hover(event.position(), layout_boxes()))
            invalidate();
    } else if (event.is_press()) {
        pointer_.press(under);
        // A press beside the buttons keeps the present choice.
        choose(under.value_or(chosen_));
    } else if (event.is_release() && pointer_.release(under)) {
        // The dereference relies on release() answering true only when there is a button under the
        // pointer.
        activate(*under);
    }
}

void Welcome::choose(Button button) {
    chosen_ = button;
    invalidate();
}

void Welcome::choose_neighbour(int step) {
    // floor_mod wraps at both ends: from TOUR, 0 - 1 gives 2, STARTUP, where % would give -1.
    choose(static_cast<Button>(floor_mod(ordinal(chosen_) + step, WelcomePage::BUTTON_COUNT)));
}

void Welcome::activate(Button button) {
    switch (button) {
    case Button::TOUR: return take_tour();
    case Button::LATER: return close_window();
    case Button::STARTUP: return toggle_startup();
    }
}

void Welcome::take_tour() {
    // Taking the tour also counts as having seen the greeting, so it no longer opens at startup.
    remember(false);
    close_window();
    Tour::start();
}

void Welcome::toggle_startup() {
    remember(!Preferences::welcome());
    // Reads the preference after the change, so this branch is the one that has just turned it on.
    if (Preferences::welcome()) {
        wm().notify("Welcome opens at startup again");
        invalidate();
    } else {
        wm().notify("Welcome stays in the start menu");
        close_window();
    }
}

std::vector<App::LayoutBox> Welcome::layout_boxes() const {
    using enum LayoutBox::Kind;
    const WelcomePage page(client_size());
    const bool at_startup = Preferences::welcome();
    std::vector<LayoutBox> boxes{
        {BAND, "banner", page.banner()},
        {.kind = TEXT, .name = "hint", .rect = page.hint(), .text = page.hint_text(), .font = Gfx::SMALL}};
    // The startup button gets a fixed name because its label changes with the preference.
    // functions() refers to the buttons by these names, so both lists must change together.
    for (const auto& [button, name] :
         {std::pair{Button::TOUR, "Take the tour"}, {Button::LATER, "Not now"}, {Button::STARTUP, "startup"}})
        boxes.push_back(
            {.kind = CONTROL, .name = name, .rect = page.rect(button), .text = page.label(button, at_startup)});
    for (const auto& line : page.banner_lines())
        boxes.push_back({.kind = TEXT, .name = line.text, .rect = line.box, .text = line.text, .font = line.font});
    for (const auto& line : page.paragraph_lines())
        boxes.push_back({.kind = TEXT, .name = line.text, .rect = line.box, .text = line.text, .font = line.font});
    if (const auto keys = page.keys())
        keys_.tell(boxes, functions(), *keys, client_rect());
    return boxes;
}

std::vector<App::Function> Welcome::functions() const {
    return {{"take the tour", {"Take the tour"}, "t"},
            {"not now", {"Not now"}, "esc"},
            {"show at startup or not", {"startup"}, "s"}};
}
