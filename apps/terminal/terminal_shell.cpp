#include "apps/terminal/terminal_shell.h"

#include "apps/terminal/command_table.h"
#include "apps/terminal/irb_prompt.h"
#include "lib/desktop/started_from.h"
#include "lib/desktop/wm.h"
#include "lib/platform/serial.h"
#include "lib/sched/scheduler.h"

using Kind = TerminalJob::Kind;
using Progress = TerminalJob::Progress;

TerminalShell::TerminalShell(App& terminal) : terminal_(terminal) {}

TerminalShell::~TerminalShell() = default;

std::weak_ptr<OutputSink> TerminalShell::sink() const {
    return terminal_.weak_from_this();
}

void TerminalShell::start_irb() {
    irb_ = std::make_unique<IrbPrompt>(screen());
}

std::string TerminalShell::prompt() const {
    return irb_ ? irb_->prompt() : "ruby> ";
}

void TerminalShell::submit(const std::string& line) {
    if (running())
        typed_ahead_.push_back({line, terminal_.opener()});
    else
        enter(line, terminal_.opener());
}

bool TerminalShell::interrupt() {
    typed_ahead_.clear();
    for (const Kind kind : {Kind::PROGRAM, Kind::NETWORK, Kind::CAPTURE}) {
        if (has_job(kind)) {
            stop(kind);
            return true;
        }
    }
    return false;
}

// The user is told once the program that the window was of has ended: what starts there from then on is the user's.
void TerminalShell::tick() {
    if (!told_owner_ended_ && terminal_.opener_has_ended()) {
        told_owner_ended_ = true;
        screen().puts_line("The program that opened this Terminal has ended: what you run here now is your own.",
                           Theme::DIM);
    }
    step(Kind::NETWORK);
    if (running())
        follow_program();
    step(Kind::CAPTURE);
}

void TerminalShell::close() {
    if (Console::sink().get() == &terminal_)
        Console::set_sink({});
    typed_ahead_.clear();
    if (irb_)
        irb_->close();
    for (auto& slot : jobs_)
        if (const auto job = std::move(slot))
            job->abandon();
}

void TerminalShell::start(Kind kind, std::unique_ptr<TerminalJob> job) {
    stop(kind);
    jobs_[ordinal(kind)] = std::move(job);
}

void TerminalShell::stop(Kind kind) {
    if (auto& job = jobs_[ordinal(kind)]; job && job->interrupt() == Progress::DONE)
        job.reset();
}

// A program may type into the terminal, and a command holds the screen, the jobs and the console's sink half-way until
// it returns. So it keeps the processor, as it does in the desktop's own task. What the line starts is started by the
// window's owner as it was typed, whoever typed it: a line that a program typed ahead is the program's still.
void TerminalShell::enter(const std::string& line, ProgramMark::SharedBy typed_by) {
    const Scheduler::Held held;
    Serial::log_about(Serial::Whose::about(typed_by), "shell: {}", line);
    const StartedFrom started_from(std::move(typed_by));
    history().add(line);
    screen().puts_line(prompt() + line, Theme::DIM);
    Console::set_sink(sink());
    if (const auto failure = attempt([&] { irb_ ? start(Kind::PROGRAM, irb_->feed(line, sink())) : run(line); })) {
        App::wm().drain_stdout(); // What was printed before the failure comes before it.
        screen().puts_line(failure->describe(), Theme::YELLOW);
    }
}

void TerminalShell::run(const std::string& line) {
    const std::vector<std::string> words = Text::words(line);
    if (words.empty())
        return;
    if (const Command* command = CommandTable::find(words.front()))
        command->run(*this, {{words.begin() + 1, words.end()}});
    else
        screen().puts_line(words.front() + ": command not found", Theme::YELLOW);
}

void TerminalShell::step(Kind kind) {
    if (auto& job = jobs_[ordinal(kind)]; job && job->step() == Progress::DONE)
        job.reset();
}

// A prompt whose line was killed starts a new session as the line's end is shown.
void TerminalShell::follow_program() {
    const StartedFrom started_from(terminal_);
    step(Kind::PROGRAM);
    if (running())
        return;
    if (irb_ && irb_->has_ended())
        irb_.reset();
    screen().show_newest();
    while (!running() && !typed_ahead_.empty()) {
        TypedAhead typed = std::move(typed_ahead_.front());
        typed_ahead_.pop_front();
        enter(typed.line, std::move(typed.typed_by));
    }
}
