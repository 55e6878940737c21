/*
 * Starts the window's text as a program beside the editor and tells in the output pane and the
 * status how it ended. run() fills program_, and stop() and hang_up() only pass a request on: the
 * pointer stays set until finish() finds the program done.
 */
#include "apps/code/code_program_runner.h"

#include <fmt/core.h>

#include "lib/desktop/app.h"
#include "lib/desktop/started_from.h"
#include "lib/live/program.h"

void CodeProgramRunner::run() {
    run_name_ = workspace_.document.file_name();
    const StartedFrom started_from(editor_);
    // The program gets a weak pointer, which by itself does not keep the editor alive.
    program_ = std::make_shared<Program>("Code: " + run_name_, workspace_.buffer().text(), editor_.weak_from_this());
    program_->start();
    workspace_.status = "Running…  Ctrl+C stops it";
}

void CodeProgramRunner::stop() {
    if (program_)
        program_->stop();
}

void CodeProgramRunner::hang_up() {
    if (program_)
        program_->hang_up();
}

bool CodeProgramRunner::finish() {
    if (!program_ || !program_->done())
        return false;
    // The move empties program_, so running() is false from here on, while the local pointer keeps
    // the program alive for its outcome and ticks.
    const std::shared_ptr<Program> program = std::move(program_);
    const std::string_view word = show_outcome(*program);
    const bool finished = program->state() == Program::State::FINISHED;
    // Reads like "Ran a.rb in 120 ms", or "Stopped a.rb after 120 ms".
    workspace_.status =
        fmt::format("{} {} {} {} ms", word, run_name_, finished ? "in" : "after", program->ticks() * MILLIS_PER_TICK);
    return true;
}

// Answers the word for it in the status.
std::string_view CodeProgramRunner::show_outcome(const Program& program) {
    switch (program.state()) {
    case Program::State::FINISHED: workspace_.output.add("=> " + program.value(), Theme::GREEN); return "Ran";
    case Program::State::STOPPED:
        workspace_.output.add("Interrupt: " + program.error_message(), Theme::YELLOW);
        return "Stopped";
    case Program::State::KILLED: workspace_.output.add("The program's task was ended.", Theme::YELLOW); return "Killed";
    default:
        workspace_.show_error(program.error_class() + ": " + program.error_message(),
                              error_line_in(program.error_message()), CodeWorkspace::Cursor::FOLLOWS);
        return "Failed";
    }
}
