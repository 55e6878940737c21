#include "lib/live/live_app.h"

#include <algorithm>
#include <span>

#include <fmt/core.h>

#include "lib/base/numbers.h"
#include "lib/base/scope_exit.h"
#include "lib/base/text.h"
#include "lib/desktop/started_from.h"
#include "lib/desktop/window.h"
#include "lib/desktop/wm.h"
#include "lib/platform/port.h"
#include "lib/platform/serial.h"
#include "lib/ruby/tessarine.h"
#include "lib/sched/scheduler.h"
#include "lib/system/velmar.h"

namespace {

constexpr std::string_view SKETCH_TITLE = "Sketch";

// An app can make the system call it again, by resizing its own window say. That must end before the stack does,
// because an overflow among C++ frames would skip their destructors. The scheduler counts the calls in each task,
// so a task that is killed in the middle of one takes its count along.
constexpr int DEEPEST_CALL = 32;

// Where the user's lines are, in the backtrace of a failure.
constexpr std::string_view USER_FILE = "(eval)";

// A line of text, as a title is: what the object answers to to_s, on one line.
std::string line_of(const Tessarine::Value& answer) {
    std::string line = answer.to_s();
    std::ranges::replace(line, '\n', ' ');
    return line;
}

// An Integer, or a Float cut to one; anything else is 0.
int64_t integer_of(const Tessarine::Value& answer) {
    Number number = 0;
    if (attempt([&] { number = answer.as<Number>(); }))
        return 0;
    return number.is_integer() ? number.integer() : saturate<int64_t>(std::trunc(number.real()));
}

// The first two numbers of a list of them, the width and the height.
Size size_from(const Tessarine::Value& answer) {
    std::vector<Tessarine::Value> numbers;
    if (attempt([&] { numbers = answer.as<std::vector<Tessarine::Value>>(); }))
        return {};
    numbers.resize(2);
    return {saturate<int>(integer_of(numbers[0])), saturate<int>(integer_of(numbers[1]))};
}

// Whether the interval has passed since the last time that it had. The times keep to the grid of the first, so that a
// time met a tick late, as the desktop's frames come when they can, costs no later one; one met a whole interval late
// starts the grid again, rather than making up for what was missed in a burst.
bool due(std::optional<Ticks>& last, Ticks interval) {
    const Ticks now = Port::ticks();
    if (last && now - *last < interval)
        return false;
    last = last && now - *last < 2 * interval ? *last + interval : now;
    return true;
}

} // namespace

LiveApp::LiveApp(Tessarine::Value script, std::string file_name, Kind kind)
    : script_(std::move(script)), file_name_(std::move(file_name)), kind_(kind), started_(Port::ticks()) {}

std::shared_ptr<LiveApp> LiveApp::make(Tessarine::Value script, std::string file_name, Kind kind,
                                       std::string_view problem, const Opening& opening,
                                       Tessarine::ProgramOwner::Held program) {
    std::shared_ptr<LiveApp> app(new LiveApp(std::move(script), std::move(file_name), kind));
    app->program_ = std::move(program);
    if (!problem.empty())
        app->fail(LiveFailure::from_report(problem));
    else if (app->connect())
        app->take_opening(opening);
    return app;
}

bool LiveApp::runs_as(const ProgramMark::Share& share) const {
    const ProgramMark::Held mark = program_ ? program_->mark() : nullptr;
    return mark && mark->share.get() == &share;
}

// The app's methods are called as the app defines them, but what is made of their answers, and of what they raise, is
// made here: the system calls no method of Ruby's that a program may have redefined.
template <typename Action>
bool LiveApp::bridge(const Action& action) {
    if (blocked_)
        return false;
    const auto failure = attempt([&] {
        Scheduler& sched = Velmar::sched();
        const int depth = sched.enter_live_call(program_);
        const ScopeExit leave([&] { sched.leave_live_call(); });
        const Tessarine::ProgramOwner::Entered as_its_own(program_.get(), Tessarine::ProgramOwner::As::PROGRAM);
        if (depth > DEEPEST_CALL)
            throw Error("SystemStackError", "stack level too deep");
        action();
    });
    if (!failure)
        return true;
    fail({0, failure->describe()});
    return false;
}

template <typename... Arguments>
bool LiveApp::forward(const char* method, const Arguments&... arguments) {
    std::optional<Tessarine::ProgramFailure> failed;
    if (!bridge([&] { failed = Tessarine::call_guarded(USER_FILE, script_, method, arguments...).failure; }))
        return false;
    if (failed)
        fail({failed->line, failed->text});
    return !failed;
}

// Asked once, in order, as the window shows them until the title is asked again: a failure leaves the rest unasked.
LiveApp::Opening LiveApp::ask_opening(const Tessarine::Value& script) {
    std::optional<LiveFailure> failure;
    const auto ask = [&](const char* method) {
        if (failure)
            return Tessarine::Value();
        auto asked = Tessarine::call_guarded(USER_FILE, script, method);
        if (asked.failure)
            failure = LiveFailure{asked.failure->line, std::move(asked.failure->text)};
        return std::move(asked.answer);
    };
    Opening answered{line_of(ask("title")), line_of(ask("icon_glyph")), integer_of(ask("icon_color")),
                     size_from(ask("initial_size")), std::nullopt};
    return failure ? Opening{.failure = std::move(failure)} : answered;
}

// The object only watches its host. Were it to own it, each would keep the other alive for ever.
bool LiveApp::connect() {
    return bridge(
        [&] { Tessarine::set_instance_variable(script_, "@live_host", Tessarine::Value::from(weak_from_this())); });
}

void LiveApp::take_opening(const Opening& opening) {
    show_title(opening.title);
    icon_glyph_ = opening.glyph;
    if (opening.color)
        icon_color_ = Gfx::opaque(static_cast<Color>(opening.color));
    initial_size_ = {std::clamp(opening.size.width, Window::MIN_W, Window::MAX_W),
                     std::clamp(opening.size.height, Window::MIN_H, Window::MAX_H)};
    if (opening.failure)
        fail(*opening.failure);
}

void LiveApp::adopt(const LiveApp& fresh) {
    previous_ = drawn_ && !blocked_ ? std::optional(script_) : std::nullopt;
    script_ = fresh.script_;
    kind_ = fresh.kind_;
    file_name_ = fresh.file_name_;
    failure_ = {};
    blocked_ = drawn_ = false;
    // One that failed to start has no object to connect to. The newer build asked its object as it was built.
    if (fresh.failure_count_ > 0)
        fail(fresh.failure_);
    else if (connect())
        take_opening({fresh.title_, fresh.icon_glyph_, fresh.icon_color_, fresh.initial_size_, std::nullopt});
    invalidate();
}

void LiveApp::fail(LiveFailure failure) {
    // The closing of the window ended the call that ran, as a hang-up ends a process: the app has not failed, and its
    // closed() runs all the same.
    if (closing_ && failure.text == fmt::format("Interrupt: {}", Tessarine::HUNG_UP))
        return;
    failure_ = std::move(failure);
    ++failure_count_;
    Serial::log_about(Serial::Whose::about(counted_in()), "live app {}: {}", file_name_, failure_.text);

    blocked_ = !previous_ || drawn_;
    if (!blocked_) {
        script_ = *std::exchange(previous_, std::nullopt);
        drawn_ = true;
    }
    invalidate();
}

void LiveApp::show_title(const std::string& title) {
    title_ = is_sketch() && title == SKETCH_TITLE ? file_name_ + " — sketch" : title;
}

// The desktop's frame, and the system's code between the steps of tasks, run in no program's task.
bool LiveApp::from_desktop() {
    return !Velmar::sched().in_a_programs_task();
}

bool LiveApp::asked_for(Asked::Call call) const {
    return std::ranges::any_of(asked_, [call](const Asked& asked) { return asked.call == call; });
}

// From the closing on, the app's task answers closed() and the window's last tick alone, without a title, which
// nothing would end.
void LiveApp::ask(Asked asked) {
    notice_end_of_task();
    if (closing_ && asked.call != Asked::Call::CLOSED && asked.call != Asked::Call::TICK)
        return;
    asked.title = asked.title && !closing_;
    if (asked_.size() >= MOST_ASKED)
        return;
    asked_.push_back(std::move(asked));
    if (!task_)
        start_task();
}

// The task holds the app while it answers, and from the closing until it has answered that, in what a killed task lets
// go of: its captures. It ends once the app has gone, or has closed and been answered.
void LiveApp::start_task() {
    std::weak_ptr<LiveApp> app = std::static_pointer_cast<LiveApp>(shared_from_this());
    // A task started for the closing itself holds the app from the start.
    auto keeper = std::make_shared<std::shared_ptr<LiveApp>>(closing_ ? app.lock() : nullptr);
    keeper_ = keeper;
    task_ = Velmar::sched().run_interpreted(
        fmt::format("app {}", file_name_),
        [app = std::move(app), keeper = std::move(keeper), held = std::shared_ptr<LiveApp>(),
         asked = std::optional<Asked>()]() mutable {
            const auto answer_all = [&] {
                for (;;) {
                    if (auto live = app.lock(); live && !live->asked_.empty()) {
                        held = std::move(live);
                    } else if (!live || live->closing_) {
                        return;
                    } else {
                        live.reset();
                        Fiber::yield();
                        continue;
                    }
                    asked = std::move(held->asked_.front());
                    held->asked_.pop_front();
                    held->answering_since_ = Port::ticks();
                    held->busy_told_ = false;
                    held->stops_asked_ = 0;
                    held->answer(*asked);
                    held->answering_since_.reset();
                    asked.reset();
                    // What the closing asked of a call that it ended is dropped only once the step is over: closed()
                    // comes in the next one.
                    const bool closing = held->closing_;
                    held.reset();
                    if (closing)
                        Fiber::yield();
                }
            };
            // A stop that outlasts the call it was typed for, one that comes as the call returns or the third, which
            // gives up the task, ends nothing more: the app has told of the call that it stopped, and the task goes on
            // to the next, or ends where it has been given up.
            const Pid own = Velmar::sched().running_pid();
            while (const std::optional<Error> failure = attempt(answer_all)) {
                if (!Tessarine::is_interrupt(*failure))
                    throw *failure;
                if (held)
                    held->answering_since_.reset();
                held.reset();
                asked.reset();
                if (!Velmar::sched().alive(own))
                    break;
            }
            keeper->reset();
        },
        {}, program_);
}

void LiveApp::notice_end_of_task() {
    if (!task_ || Velmar::sched().alive(*task_))
        return;
    task_.reset();
    asked_.clear();
    const bool answering = std::exchange(answering_since_, std::nullopt).has_value();
    if (closing_ || blocked_)
        return;
    fail({0, answering && stops_asked_ >= Tessarine::Stops::BEFORE_GIVING_UP
                 ? fmt::format("Interrupt: {}", Tessarine::STOPPED)
                 : std::string("Interrupt: the app's task was killed")});
}

// As the desktop would tell of a frame that a program held up, which it no longer is.
void LiveApp::tell_if_busy() {
    if (answering_since_ && Port::ticks() - *answering_since_ > HogWatch::NOTICE_AFTER &&
        !std::exchange(busy_told_, true))
        wm().notify(std::string(Scheduler::BUSY_NOTICE));
}

void LiveApp::answer(const Asked& asked) {
    const StartedFrom started_from(*this);
    using enum Asked::Call;
    switch (asked.call) {
    case TICK: return answer_tick(asked.title);
    case DRAW: return answer_draw();
    case KEY: forward("key", asked.key); return;
    case MOUSE: forward("mouse", asked.mouse); return;
    case RESIZED: forward("resized", asked.size.width, asked.size.height); return;
    case CLOSED:
        Velmar::sched().settle_running();
        forward("closed");
        return;
    case OPEN_FILE: forward("open_file", asked.name); return;
    }
}

// The app draws on a canvas of its own, which goes on from the picture before and is made here, as the system's: Ruby
// shares it, so one that the app keeps stays harmless after the window has dropped it. A frame that comes meanwhile
// shows the picture before.
void LiveApp::draw(Canvas& canvas) {
    if (!from_desktop()) {
        const std::shared_ptr<Canvas> own = window() ? window()->shared_canvas() : nullptr;
        return own.get() == &canvas ? draw_on(own) : void();
    }
    notice_end_of_task();
    if (blocked_) {
        canvas.noclip();
        return failure_.draw_page(canvas, file_name_);
    }
    // Without the memory for it, the window shows the picture before until a later frame finds it.
    if ((!drawing_ || drawing_->size() != canvas.size()) &&
        attempt([&] { drawing_ = std::make_shared<Canvas>(canvas); }))
        return;
    if (drawing_.get() != wrapped_canvas_) {
        ruby_canvas_ = Tessarine::Value::from(drawing_);
        wrapped_canvas_ = drawing_.get();
    }
    if (!asked_for(Asked::Call::DRAW))
        ask({Asked::Call::DRAW});
}

void LiveApp::draw_on(const std::shared_ptr<Canvas>& canvas) {
    if (!blocked_)
        draw_script(canvas);
    canvas->noclip();
    if (blocked_)
        failure_.draw_page(*canvas, file_name_);
    else if (!failure_.text.empty())
        failure_.draw_strip(*canvas);
}

// The window takes the picture once it is whole, in one go that nothing pauses. One that another size has overtaken is
// dropped, as a new draw is due. The window is looked up again after the draw: the task may be killed inside it, and
// its stack, dropped unwound, would hold the window and its app for ever.
void LiveApp::answer_draw() {
    if (!window_is_open() || !drawing_)
        return;
    answering_canvas_ = drawing_;
    draw_on(answering_canvas_);
    if (const auto own = window(); own && own->is_open() && own->canvas().size() == answering_canvas_->size()) {
        std::ranges::copy(answering_canvas_->px(), own->shared_canvas()->px().begin());
        own->drawn_aside();
    }
    answering_canvas_.reset();
}

void LiveApp::draw_script(const std::shared_ptr<Canvas>& canvas) {
    if (canvas.get() != wrapped_canvas_) {
        ruby_canvas_ = Tessarine::Value::from(canvas);
        wrapped_canvas_ = canvas.get();
    }
    const double seconds = static_cast<double>(Port::ticks() - started_) / TICKS_PER_SECOND;
    if (is_sketch() ? forward("draw", ruby_canvas_, seconds) : forward("draw", ruby_canvas_))
        drawn_ = true;
}

void LiveApp::tick() {
    if (!from_desktop()) {
        if (!blocked_ && !is_sketch())
            forward("tick");
        return;
    }
    notice_end_of_task();
    if (blocked_)
        return;
    stop_if_held_up();
    tell_if_busy();
    if (is_sketch() && due(frame_at_, FRAME_TICKS))
        invalidate();
    const bool title = due(title_at_, TITLE_TICKS);
    const auto waiting = std::ranges::find(asked_, Asked::Call::TICK, &Asked::call);
    if (waiting != asked_.end())
        waiting->title |= title;
    else if (!is_sketch() || title)
        ask({.call = Asked::Call::TICK, .title = title});
}

void LiveApp::answer_tick(bool title) {
    if (blocked_)
        return;
    if (!is_sketch())
        forward("tick");
    std::string shown;
    const auto ask_title = [&] {
        const auto asked = Tessarine::call_guarded(USER_FILE, script_, "title");
        shown = asked.failure ? "Live app" : line_of(asked.answer);
    };
    if (title && !closing_ && bridge(ask_title))
        show_title(shown);
}

void LiveApp::key(const KeyEvent& event) {
    if (!from_desktop())
        return void(forward("key", event));
    ask({.call = Asked::Call::KEY, .key = event});
    stop_if_held_up();
}

// Ctrl+C typed in the window of an app whose call has tried our patience stops the call, as it would a program in its
// Terminal; until then it waits as the app's own key, for copying.
void LiveApp::stop_if_held_up() {
    if (!task_ || !answering_since_ || Port::ticks() - *answering_since_ <= HogWatch::PATIENCE)
        return;
    const auto stops = std::ranges::remove_if(
        asked_, [](const Asked& asked) { return asked.call == Asked::Call::KEY && asked.key.is_ctrl(Key::C); });
    for (size_t count = stops.size(); count > 0; --count) {
        ++stops_asked_;
        Velmar::sched().stop(*task_);
    }
    asked_.erase(stops.begin(), stops.end());
}

void LiveApp::mouse(const MouseEvent& event) {
    if (!from_desktop())
        return void(forward("mouse", event));
    ask({.call = Asked::Call::MOUSE, .mouse = event});
}

void LiveApp::resized(Size size) {
    if (!from_desktop())
        return void(forward("resized", size.width, size.height));
    ask({.call = Asked::Call::RESIZED, .size = size});
}

// Whatever the app's task answers then is ended, as a hang-up ends a process, and what waited goes: the window is
// gone. Then it answers closed(), in its own time, and ends.
void LiveApp::closed() {
    notice_end_of_task();
    closing_ = true;
    if (const auto keeper = keeper_.lock())
        *keeper = std::static_pointer_cast<LiveApp>(shared_from_this());
    asked_.clear();
    // A call that closes its own window goes on: it asked for the closing.
    if (task_ && answering_since_ && Velmar::sched().running_pid() != *task_)
        Velmar::sched().hang_up(*task_);
    if (!from_desktop())
        return void(forward("closed"));
    if (!blocked_)
        ask({Asked::Call::CLOSED});
}

void LiveApp::open_file(const std::string& name) {
    if (!from_desktop())
        return void(forward("open_file", name));
    ask({.call = Asked::Call::OPEN_FILE, .name = name});
}
