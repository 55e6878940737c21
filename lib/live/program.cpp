#include "lib/live/program.h"

#include <algorithm>
#include <new>
#include <utility>

#include "lib/base/utf8.h"
#include "lib/platform/port.h"
#include "lib/ruby/held_memory.h"
#include "lib/ruby/tessarine.h"
#include "lib/sched/scheduler.h"
#include "lib/system/velmar.h"

Program::Program(std::string name, std::string source, std::weak_ptr<OutputSink> sink,
                 Tessarine::ProgramOwner::Held program, std::string file)
    : name_(std::move(name)),
      source_(std::move(source)),
      file_(std::move(file)),
      sink_(std::move(sink)),
      program_(std::move(program)),
      started_(Port::ticks()) {}

void Program::start() {
    const auto body = [self = shared_from_this()] { self->execute(); };
    if (ends_here())
        program_->definitions().undo_at_end();
    code_ = program_;
    owner_ = Tessarine::ProgramOwner::kept(program_);
    if (ends_here())
        ending_ = Tessarine::ProgramOwner::kept(program_);
    program_->take_file(file_);
    pid_ = Velmar::sched().run_interpreted(name_, body, sink_, std::exchange(program_, nullptr));
}

std::vector<Pid> Program::tasks() const {
    return ends_here() ? Velmar::sched().tasks_of(code_) : std::vector<Pid>{pid_};
}

// A stop that comes once its code has ended is for the tasks that it left.
void Program::stop() {
    stopped_after_ = stopped_after_ || state_ != State::RUNNING;
    ++stops_;
    count_stops_in_end();
    const std::vector<Pid> pids = tasks();
    for (const Pid pid : pids)
        Velmar::sched().stop(pid);
    // Once they are gone, the finalizers of its end are what is left of it.
    if (pids.empty() && ends_here())
        Velmar::sched().stop_finalizers(owner_);
}

// A part of a longer program has no end of its own.
void Program::count_stops_in_end() {
    if (const Tessarine::ProgramOwner::Kept owner = ends_here() ? owner_.lock() : nullptr)
        owner->count_stops_in_end(stops_);
}

// What its end runs, it runs in its own time, with nobody left to stop it but a kill.
void Program::hang_up() {
    for (const Pid pid : tasks())
        Velmar::sched().hang_up(pid);
}

void Program::kill() {
    Velmar::sched().kill_each(tasks());
}

bool Program::done() {
    if (state_ == State::RUNNING && !Velmar::sched().alive(pid_))
        end(State::KILLED);
    if (state_ == State::RUNNING)
        return false;
    if (std::ranges::any_of(tasks(), [this](Pid pid) { return pid != pid_; }) ||
        (ends_here() && Velmar::sched().finalizing(owner_))) {
        outlived_ = true;
        return false;
    }
    if (undoing())
        return false;
    if (std::exchange(outlived_, false)) {
        // It ended with its last task, which a stop that came meanwhile ended, or a kill, or an exit! in its end.
        ended_ = Port::ticks();
        if (ending_ && ending_->killed())
            state_ = State::KILLED;
        else if (stopped_after_ && state_ == State::FINISHED) {
            state_ = State::STOPPED;
            error_message_ = Tessarine::STOPPED;
        }
    }
    ending_.reset();
    return true;
}

// What its code defined is put back once its last task has ended, however it ended, and its Terminal waits for that,
// unless three stops have come: the rest is put back all the same, in the program's time, as little as it took to make.
// Where the task of its finalizers puts it back after them, the Terminal waits for those of its end only.
bool Program::undoing() const {
    if (!ends_here() || stops_ >= Tessarine::Stops::BEFORE_GIVING_UP)
        return false;
    const Tessarine::ProgramOwner::Kept owner = owner_.lock();
    return owner && owner->definitions().changed() && !Velmar::sched().undo_left_to_finalizers(owner);
}

Ticks Program::ticks() const {
    return (state_ == State::RUNNING ? Port::ticks() : ended_) - started_;
}

// The value is shown in a line of the Terminal, or of Code's output, neither of which shows more of it than some pages
// of rows: its start is kept, and the rest goes at the program's end with all else that it held.
void Program::interpret() {
    constexpr size_t VALUE_KEPT_BYTES = 16 * 1024;
    std::string value = Tessarine::run_script(source_, file_).inspect();
    if (value.size() > VALUE_KEPT_BYTES)
        value = std::string(Utf8::fit_bytes(value, VALUE_KEPT_BYTES)) + "…";
    value_ = std::move(value);
}

void Program::execute() {
    Tessarine::Ending ending;
    auto failure = attempt([&] { ending.run([this] { interpret(); }); });
    // As a process's exit runs what it left for then, whatever ended its code, unless it was killed.
    if (ends_here()) {
        if (auto ended = attempt([&] { Tessarine::run_at_exit(ending, file_); }))
            failure = std::move(ended);
        // What it defined goes once the last of its code has run: its other tasks, and the finalizers of its end,
        // whose task puts it back after them.
        if (!Velmar::sched().leave_undo_to_finalizers(owner_))
            Tessarine::undo_definitions_at_end(tasks().size() == 1);
    }
    settle(failure);
}

// What its code ended with is noted in the system's memory, as the program's share may be spent by what its code still
// holds, such as the globals of a build that failed until its starter lets go of them; and with no memory at all the
// outcome stands, its message unsaid, rather than end the task as a failure of its own.
void Program::settle(const std::optional<Error>& failure) noexcept {
    if (!failure)
        return end(State::FINISHED);
    const Tessarine::HeldMemory::Entered system(0);
    const bool stopped = Tessarine::is_interrupt(*failure);
    try {
        if (!stopped)
            error_class_ = failure->class_name();
        error_message_ = failure->message();
    } catch (const std::bad_alloc&) {
    }
    end(stopped ? State::STOPPED : State::FAILED);
}

void Program::end(State state) {
    state_ = state;
    ended_ = Port::ticks();
}
