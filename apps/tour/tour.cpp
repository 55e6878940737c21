/*
 * Runs the guided tour as a task of its own and ends it at a press by the visitor once the grace
 * period is over. The two sides meet in state_: stop() only sets it, and the task notices at its
 * next move or yield. The moves ask is_running() or on_stage() first, so the script can run on to
 * its end without effect. Windows are held weakly and looked up again for each key.
 */
#include "apps/tour/tour.h"

#include "apps/tour/tour_script.h"
#include "lib/base/utf8.h"
#include "lib/desktop/wm.h"
#include "lib/platform/serial.h"
#include "lib/system/velmar.h"

namespace {

constexpr Ticks SHOW_TICKS = TICKS_PER_SECOND / 2;

// The one that was started last.
std::shared_ptr<Tour> current;

Tour::Exhibit open_at(std::shared_ptr<App> app, Point corner, Size client) {
    const auto window = Velmar::wm().open(std::move(app));
    if (!window)
        return {};
    window->detach(); // On a small screen it has opened maximized.
    window->move_to(corner);
    window->resize(client);
    return window;
}

} // namespace

Pid Tour::start() {
    stop();
    current = std::make_shared<Tour>();
    Serial::log("tour: started");
    // The task holds its own reference, so a tour that start() has replaced in current lives until
    // its script returns.
    return Velmar::sched().spawn("tour", [tour = current] { tour->play(); });
}

void Tour::stop() {
    if (running())
        current->state_ = State::STOPPED;
    Velmar::wm().hide_caption();
}

bool Tour::running() {
    return current && current->is_running();
}

bool Tour::visitor_took_over() {
    if (!running()) {
        Velmar::wm().hide_caption();
        return false;
    }
    // A press 50 ticks after the start still passes; from 51 on it ends the tour.
    if (Port::ticks() - current->started_ <= GRACE_TICKS)
        return false;
    stop();
    Serial::log("tour: ended by the visitor");
    Velmar::wm().notify(ENDED);
    return true;
}

bool Tour::visitor_key(const KeyEvent& event) {
    // The call stands first because it does the ending; with the operands swapped, only Esc would
    // stop the tour.
    return visitor_took_over() && event.key == Key::ESC;
}

void Tour::play() {
    TourScript::play(*this);
    // The caption may be a newer tour's by now.
    if (state_ == State::STOPPED)
        return Serial::log("tour: stopped");
    Serial::log("tour: finished");
    Velmar::wm().hide_caption();
    state_ = State::FINISHED;
}

void Tour::clear_desktop() const {
    if (is_running())
        for (const auto& window : Velmar::wm().windows())
            Velmar::wm().minimize(window);
}

void Tour::say(std::string_view heading, std::string_view text) const {
    if (!is_running())
        return;
    Serial::log("tour: {}", heading);
    Velmar::wm().show_caption(heading, text, HINT);
}

Tour::Exhibit Tour::show(std::shared_ptr<App> app, Point corner, Size client) const {
    if (!is_running())
        return {};
    const Exhibit exhibit = open_at(std::move(app), corner, client);
    rest(SHOW_TICKS);
    return exhibit;
}

void Tour::type(const Exhibit& exhibit, std::string_view text) const {
    for (const Utf8::Character& character : Utf8::Characters(text)) {
        // A window closed in mid-text ends the typing here, without resting for the characters
        // that are left.
        if (!send(exhibit, KeyEvent::typing(character.code)))
            return;
        rest(TYPE_TICKS);
    }
}

void Tour::press(const Exhibit& exhibit, Key key) const {
    send(exhibit, {key});
}

void Tour::close(const Exhibit& exhibit) const {
    Velmar::wm().close(on_stage(exhibit));
}

void Tour::rest(Ticks ticks) const {
    // Yields at least once, even when stopped, and then checks the state every round, so a stop
    // cuts a long wait short.
    const Ticks till = Port::ticks() + ticks;
    do
        Fiber::yield();
    while (is_running() && Port::ticks() < till);
}

std::shared_ptr<Window> Tour::on_stage(const Exhibit& exhibit) const {
    auto window = exhibit.lock();
    return is_running() && window && window->is_open() ? window : nullptr;
}

bool Tour::send(const Exhibit& exhibit, const KeyEvent& event) const {
    const auto window = on_stage(exhibit);
    if (window)
        window->call([&](App& app) { app.key(event); });
    return window != nullptr;
}
