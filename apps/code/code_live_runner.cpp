/*
 * Carries a live app from source text to window. start() gives the text to a task of its own,
 * tick() polls that task, and finish() reports how it ended. A good build is adopted by the window
 * already open, or gets a new one. Between builds tick() watches the open window for new failures
 * and rebuilds a sketch once the typing pauses. A finished build shows up only at the next tick().
 */
#include "apps/code/code_live_runner.h"

#include "lib/base/scope_exit.h"
#include "lib/desktop/started_from.h"
#include "lib/desktop/wm.h"
#include "lib/live/live_app.h"
#include "lib/live/live_build.h"
#include "lib/live/live_code.h"
#include "lib/platform/port.h"
#include "lib/sched/scheduler.h"

void CodeLiveRunner::run() {
    start(Cursor::FOLLOWS, false);
    workspace_.status = "Building " + build_.file_name + "…  Ctrl+C stops it";
}

void CodeLiveRunner::stop() {
    if (build_.task)
        build_.task->stop();
}

bool CodeLiveRunner::tick(Ticks idle_ticks) {
    if (build_.task) {
        // While a build is under way, neither new failures nor typing are looked at, so tick()
        // never starts a second one over it.
        if (!build_.task->done())
            return false;
        finish();
        return true;
    }
    const std::shared_ptr<LiveApp> app = open_app();
    if (!app)
        return false;
    const bool failed = show_new_failure(*app);
    // follow_typing() stands first so that it runs even after a failure was shown; the other way
    // round, || would skip it.
    return follow_typing(*app, idle_ticks) || failed;
}

std::shared_ptr<LiveApp> CodeLiveRunner::open_app() const {
    const std::shared_ptr<LiveApp> app = link_.app.lock();
    // The app can outlive its window while something else still holds it, so a successful lock
    // alone does not mean that it can be updated.
    return app && app->window_is_open() ? app : nullptr;
}

// What the file's code prints goes to the editor, as a program's does.
void CodeLiveRunner::start(Cursor cursor, bool typing) {
    const std::string file_name = workspace_.document.file_name();
    const StartedFrom started_from(editor_);
    // Text, name and version are taken together. The user can type on or open another file during
    // the build, and finish() must still speak of what was built.
    build_ = {std::make_shared<LiveBuild>(file_name, workspace_.buffer().text(), editor_.weak_from_this()),
              cursor,
              typing,
              file_name,
              workspace_.buffer().version(),
              Port::ticks()};
    build_.task->start();
}

void CodeLiveRunner::finish() {
    // Empties build_ before anything is shown, so building() is already false, while the local
    // copy keeps the task alive to the end of the function.
    const Pending done = std::exchange(build_, {});
    const bool shown = show_live(*done.task, done.cursor, done.version);
    if (done.typing)
        workspace_.status = shown ? "Sketch follows " + done.file_name : "The sketch waits for the error to go";
    else
        workspace_.status = fmt::format("{} {} in {} ms", shown ? "Opened" : "Failed", done.file_name,
                                        (Port::ticks() - done.started) * MILLIS_PER_TICK);
}

// A text that does not load leaves the open window with the version that it has. A program may press F5 here, and the
// window's app is half-way from one version to the next until the hand-over ends, so that keeps the processor.
bool CodeLiveRunner::show_live(const LiveBuild& build, Cursor cursor, int64_t version) {
    if (build.state() != Program::State::FINISHED)
        return show_build_failure(build, cursor);
    const Scheduler::Held held;
    // Puts the former sink back on every way out, including the early return for an app that
    // failed. It is held weakly, so the guard does not keep it alive.
    const ScopeExit restore_sink([sink = std::weak_ptr(Console::sink())] { Console::set_sink(sink); });
    Console::set_sink(editor_.weak_from_this());

    const std::shared_ptr<LiveApp> fresh = build.app();
    if (fresh->failed()) {
        show_live_error(fresh->failure(), fresh->failure_line(), cursor);
        return false;
    }
    const std::string title = fresh->title();
    hand_over(fresh, version);
    workspace_.output.add(title + " runs in its window. F5 again changes it there.", Theme::GREEN);
    return true;
}

// Answers false, for a build that showed nothing.
bool CodeLiveRunner::show_build_failure(const LiveBuild& build, Cursor cursor) {
    if (build.state() == Program::State::STOPPED)
        workspace_.output.add("Interrupt: " + build.error_message(), Theme::YELLOW);
    else if (build.state() == Program::State::KILLED)
        workspace_.output.add("The build's task was ended.", Theme::YELLOW);
    else
        show_live_error(LiveCode::tidy(build.error_class() + ": " + build.error_message()),
                        error_line_in(build.error_message()).value_or(0), cursor);
    return false;
}

// A sketch leaves the keyboard with the editor.
void CodeLiveRunner::hand_over(const std::shared_ptr<LiveApp>& fresh, int64_t version) {
    if (const std::shared_ptr<LiveApp> app = open_app()) {
        app->adopt(*fresh);
        // The link stays with the app in the open window, not with the fresh one. Taking over its
        // failure count keeps failures up to now from being reported as new by the next tick().
        link_ = {app, version, app->failure_count()};
        if (!app->is_sketch())
            App::wm().focus(app->window());
        return;
    }
    link_ = {fresh, version, fresh->failure_count()};
    const std::shared_ptr<Window> window = App::wm().open(fresh);
    if (window && fresh->is_sketch() && !editor_.window()->docked())
        place_beside(*window);
}

void CodeLiveRunner::place_beside(Window& sketch) {
    const Rect area = App::wm().work_area();
    const Rect left_half = area.left_strip(area.width() / 2);
    editor_.window()->dock(left_half);
    // The sketch goes to the middle of the right half. In a work area 1000 wide from x = 0, a
    // sketch 300 wide would be centred at 100 in the left half, so it lands at 500 + 100 = 600.
    // One 700 wide gives -100, which becomes 0, and starts at 500 rather than under the editor.
    const Point middle = left_half.centered(sketch.frame().size()).origin();
    sketch.move_to({left_half.right() + std::max(middle.x, 0), std::max(middle.y, 0)});
    App::wm().focus(editor_.window());
}

bool CodeLiveRunner::show_new_failure(const LiveApp& app) {
    // Counts are compared, not messages, so the same error raised a second time is shown again.
    if (app.failure_count() == link_.failures_shown)
        return false;
    link_.failures_shown = app.failure_count();
    workspace_.output.clear();
    show_live_error(app.failure(), app.failure_line(), Cursor::STAYS);
    workspace_.status = app.title() + " failed";
    return true;
}

bool CodeLiveRunner::follow_typing(const LiveApp& app, Ticks idle_ticks) {
    const CodeDocument& document = workspace_.document;
    // Versions mean something only within one document, so a sketch built from another file is
    // left alone while this one is edited.
    const bool outdated = app.file_name() == document.file_name() && link_.version != document.buffer().version();
    if (!app.is_sketch() || !outdated || idle_ticks < LIVE_TYPING_TICKS)
        return false;
    link_.version = document.buffer().version(); // If this build fails, the next key tries again.
    workspace_.prepare_run();
    start(Cursor::STAYS, true);
    return true;
}

// Line 0 stands for an unknown one.
void CodeLiveRunner::show_live_error(const std::string& text, int line, Cursor cursor) {
    if (line > 0)
        workspace_.show_error(fmt::format("line {}: {}", line, text), line, cursor);
    else
        workspace_.show_error(text, std::nullopt, cursor);
}
