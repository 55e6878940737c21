/*
 * Polls a program until it is done, shows its end once, then waits until settled_ agrees. Ctrl+C
 * takes no shortcut: interrupt() leaves the job running, and a later step() finds the end.
 */
#include "apps/terminal/program_job.h"

#include <utility>

#include <fmt/core.h>

#include "lib/live/program.h"

ProgramJob::ProgramJob(std::shared_ptr<Program> program, std::function<void()> show_end, std::function<bool()> settled)
    : program_(std::move(program)), show_end_(std::move(show_end)), settled_(std::move(settled)) {
    program_->start();
}

TerminalJob::Progress ProgramJob::step() {
    if (!program_->done())
        return Progress::RUNNING;
    // Emptied before the call, because step() comes through here again on later frames while
    // settled_ still answers false.
    if (show_end_)
        std::exchange(show_end_, nullptr)();
    return settled_ && !settled_() ? Progress::RUNNING : Progress::DONE;
}

TerminalJob::Progress ProgramJob::interrupt() {
    program_->stop();
    return Progress::RUNNING;
}

void ProgramJob::abandon() {
    program_->hang_up();
}

void show_interrupt(TerminalScreen& screen, std::string_view message) {
    screen.puts_line(fmt::format("^C  Interrupt: {}", message), Theme::YELLOW);
}

void show_exception(TerminalScreen& screen, const Program& program) {
    if (program.state() == Program::State::STOPPED)
        show_interrupt(screen, program.error_message());
    else
        screen.puts_line(program.error_class() + ": " + program.error_message(), Theme::YELLOW);
}
