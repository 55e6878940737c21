#include "lib/live/program.h"

#include <utility>

#include "lib/platform/port.h"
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
    pid_ = Velmar::sched().run_interpreted(name_, body, sink_, std::exchange(program_, nullptr));
}

void Program::stop() const {
    Velmar::sched().stop(pid_);
}

void Program::kill() const {
    Velmar::sched().kill(pid_);
}

bool Program::done() {
    if (state_ == State::RUNNING && !Velmar::sched().alive(pid_))
        end(State::KILLED);
    return state_ != State::RUNNING;
}

Ticks Program::ticks() const {
    return (state_ == State::RUNNING ? Port::ticks() : ended_) - started_;
}

void Program::interpret() {
    value_ = Tessarine::eval(source_, file_).inspect();
}

void Program::execute() {
    Tessarine::Ending ending;
    auto failure = attempt([&] { ending.run([this] { interpret(); }); });
    // As a process's exit runs what it left for then, whatever ended its code, unless it was killed.
    if (ends_here())
        if (auto ended = attempt([&] { Tessarine::run_at_exit(ending); }))
            failure = std::move(ended);
    if (!failure)
        return end(State::FINISHED);
    error_message_ = failure->message();
    if (Tessarine::is_interrupt(*failure))
        return end(State::STOPPED);
    error_class_ = failure->class_name();
    end(State::FAILED);
}

void Program::end(State state) {
    state_ = state;
    ended_ = Port::ticks();
}
