#include "lib/live/live_app.h"

#include <algorithm>
#include <span>

#include "lib/base/numbers.h"
#include "lib/base/scope_exit.h"
#include "lib/base/text.h"
#include "lib/desktop/window.h"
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
                                       std::string_view problem, Tessarine::ProgramOwner::Held program) {
    std::shared_ptr<LiveApp> app(new LiveApp(std::move(script), std::move(file_name), kind));
    app->program_ = std::move(program);
    if (problem.empty())
        app->connect();
    else
        app->fail(LiveFailure::from_report(problem));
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

// The object only watches its host. Were it to own it, each would keep the other alive for ever.
void LiveApp::connect() {
    std::optional<Tessarine::ProgramFailure> failed;
    std::string title, glyph;
    int64_t color = 0;
    Size size = {};
    const bool called = bridge([&] {
        Tessarine::set_instance_variable(script_, "@live_host", Tessarine::Value::from(weak_from_this()));
        const auto ask = [&](const char* method) {
            auto asked = Tessarine::call_guarded(USER_FILE, script_, method);
            if (asked.failure && !failed)
                failed = std::move(asked.failure);
            return failed ? Tessarine::Value() : asked.answer;
        };
        title = line_of(ask("title"));
        glyph = line_of(ask("icon_glyph"));
        color = integer_of(ask("icon_color"));
        const Tessarine::Value sized = ask("initial_size");
        if (!failed)
            size = size_from(sized);
    });
    if (!called)
        return;
    if (failed) {
        title = "Live app", glyph = "?", color = 0, size = {640, 420};
    }
    show_title(title);
    icon_glyph_ = glyph;
    if (color)
        icon_color_ = Gfx::opaque(static_cast<Color>(color));
    initial_size_ = {std::clamp(size.width, Window::MIN_W, Window::MAX_W),
                     std::clamp(size.height, Window::MIN_H, Window::MAX_H)};
    if (failed)
        fail({failed->line, failed->text});
}

void LiveApp::adopt(const LiveApp& fresh) {
    previous_ = drawn_ && !blocked_ ? std::optional(script_) : std::nullopt;
    script_ = fresh.script_;
    kind_ = fresh.kind_;
    file_name_ = fresh.file_name_;
    failure_ = {};
    blocked_ = drawn_ = false;
    // One that failed to start has no object to connect to.
    if (fresh.failure_count_ > 0)
        fail(fresh.failure_);
    else
        connect();
    invalidate();
}

void LiveApp::fail(LiveFailure failure) {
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

void LiveApp::draw(Canvas& canvas) {
    if (!blocked_)
        draw_script();
    canvas.noclip();
    if (blocked_)
        failure_.draw_page(canvas, file_name_);
    else if (!failure_.text.empty())
        failure_.draw_strip(canvas);
}

// Ruby shares the canvas, so one that the app keeps stays harmless after the window has dropped it.
void LiveApp::draw_script() {
    const std::shared_ptr<Canvas> canvas = window()->shared_canvas();
    if (canvas.get() != wrapped_canvas_) {
        ruby_canvas_ = Tessarine::Value::from(canvas);
        wrapped_canvas_ = canvas.get();
    }
    const double seconds = static_cast<double>(Port::ticks() - started_) / TICKS_PER_SECOND;
    if (is_sketch() ? forward("draw", ruby_canvas_, seconds) : forward("draw", ruby_canvas_))
        drawn_ = true;
}

void LiveApp::tick() {
    if (blocked_ || (is_sketch() && !due(frame_at_, FRAME_TICKS)))
        return;
    if (is_sketch())
        invalidate();
    else
        forward("tick");
    if (!due(title_at_, TITLE_TICKS))
        return;
    std::string title;
    const auto ask = [&] {
        const auto asked = Tessarine::call_guarded(USER_FILE, script_, "title");
        title = asked.failure ? "Live app" : line_of(asked.answer);
    };
    if (bridge(ask))
        show_title(title);
}

void LiveApp::key(const KeyEvent& event) {
    forward("key", event);
}

void LiveApp::mouse(const MouseEvent& event) {
    forward("mouse", event);
}

void LiveApp::resized(Size size) {
    forward("resized", size.width, size.height);
}

void LiveApp::closed() {
    forward("closed");
}

void LiveApp::open_file(const std::string& name) {
    forward("open_file", name);
}
