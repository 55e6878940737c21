#include "lib/live/live_app.h"

#include <algorithm>
#include <span>

#include "lib/base/numbers.h"
#include "lib/base/scope_exit.h"
#include "lib/base/text.h"
#include "lib/desktop/window.h"
#include "lib/platform/port.h"
#include "lib/platform/serial.h"
#include "lib/sched/scheduler.h"
#include "lib/system/velmar.h"

namespace {

constexpr std::string_view SKETCH_TITLE = "Sketch";

// The lines of an identity. Any further ones are a report.
enum IdentityLine { TITLE, GLYPH, COLOR, SIZE, IDENTITY_LINES };

// An app can make the system call it again, by resizing its own window say. That must end before the stack does,
// because an overflow among C++ frames would skip their destructors. The scheduler counts the calls in each task,
// so a task that is killed in the middle of one takes its count along.
constexpr int DEEPEST_CALL = 32;

Size size_from(std::string_view line) {
    auto words = Text::words(line);
    words.resize(2);
    return {std::clamp(saturate<int>(Text::to_i(words[0])), Window::MIN_W, Window::MAX_W),
            std::clamp(saturate<int>(Text::to_i(words[1])), Window::MIN_H, Window::MAX_H)};
}

// Whether the interval has passed since the last time that it had.
bool due(std::optional<Ticks>& last, Ticks interval) {
    if (last && Port::ticks() - *last < interval)
        return false;
    last = Port::ticks();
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

template <typename... Arguments>
std::optional<std::string> LiveApp::bridge(const char* adapter, const Arguments&... arguments) {
    if (blocked_)
        return std::nullopt;
    std::string answer;
    const auto failure = attempt([&] {
        Scheduler& sched = Velmar::sched();
        const int depth = sched.enter_live_call(program_);
        const ScopeExit leave([&] { sched.leave_live_call(); });
        const Tessarine::StandardStreams::Entered own_streams(program_->streams());
        const Tessarine::ProgramOwner::Entered own_settings(program_.get(), Tessarine::ProgramOwner::As::PROGRAM);
        if (depth > DEEPEST_CALL)
            throw Error("SystemStackError", "stack level too deep");
        answer = Tessarine::call(script_, adapter, arguments...).to_s();
    });
    if (!failure)
        return answer;
    fail({0, failure->describe()});
    return std::nullopt;
}

template <typename... Arguments>
bool LiveApp::forward(const char* adapter, const Arguments&... arguments) {
    const auto report = bridge(adapter, arguments...);
    if (report && !report->empty())
        fail(LiveFailure::from_report(*report));
    return report && report->empty();
}

// The object only watches its host. Were it to own it, each would keep the other alive for ever.
void LiveApp::connect() {
    const auto identity = bridge("live_identity", weak_from_this());
    if (!identity)
        return;
    const auto lines = Text::split(*identity, "\n");
    if (lines.size() < IDENTITY_LINES)
        return fail(LiveFailure::from_report(Text::join(lines, "\n")));

    show_title(lines[TITLE]);
    icon_glyph_ = lines[GLYPH];
    if (const int64_t color = Text::to_i(lines[COLOR]))
        icon_color_ = Gfx::opaque(static_cast<Color>(color));
    initial_size_ = size_from(lines[SIZE]);
    if (lines.size() > IDENTITY_LINES)
        fail(LiveFailure::from_report(Text::join(std::span(lines).subspan(IDENTITY_LINES), "\n")));
}

void LiveApp::adopt(const LiveApp& fresh) {
    previous_ = drawn_ && !blocked_ ? std::optional(script_) : std::nullopt;
    script_ = fresh.script_;
    kind_ = fresh.kind_;
    file_name_ = fresh.file_name_;
    failure_ = {};
    blocked_ = drawn_ = false;
    connect();
    invalidate();
}

void LiveApp::fail(LiveFailure failure) {
    failure_ = std::move(failure);
    ++failure_count_;
    Serial::log("live app {}: {}", file_name_, failure_.text);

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
    if (is_sketch() ? forward("live_frame", ruby_canvas_, seconds) : forward("live_draw", ruby_canvas_))
        drawn_ = true;
}

void LiveApp::tick() {
    if (blocked_ || (is_sketch() && !due(frame_at_, FRAME_TICKS)))
        return;
    if (is_sketch())
        invalidate();
    else
        forward("live_tick");
    if (const auto title = due(title_at_, TITLE_TICKS) ? bridge("live_title") : std::nullopt)
        show_title(*title);
}

void LiveApp::key(const KeyEvent& event) {
    forward("live_key", event);
}

void LiveApp::mouse(const MouseEvent& event) {
    forward("live_mouse", event);
}

void LiveApp::resized(Size size) {
    forward("live_resized", size.width, size.height);
}

void LiveApp::closed() {
    forward("live_closed");
}

void LiveApp::open_file(const std::string& name) {
    forward("live_open_file", name);
}
