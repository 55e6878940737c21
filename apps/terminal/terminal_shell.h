#pragma once

#include <array>
#include <deque>
#include <memory>
#include <string>

#include "apps/terminal/command_history.h"
#include "apps/terminal/terminal_job.h"
#include "apps/terminal/terminal_screen.h"
#include "lib/base/program_mark.h"

class App;
class IrbPrompt;
class OutputSink;

// Takes the terminal's lines, runs each as a command or at the Ruby prompt, and follows the jobs that they start.
class TerminalShell {
public:
    // What the shell's programs print goes to this app.
    explicit TerminalShell(App& terminal);
    ~TerminalShell();

    TerminalScreen& screen() { return *screen_; }
    const TerminalScreen& screen() const { return *screen_; }
    // These two are for tasks, which may outlive the window.
    std::shared_ptr<TerminalScreen> shared_screen() { return screen_; }
    std::weak_ptr<OutputSink> sink() const;

    bool in_irb() const { return irb_ != nullptr; }
    void start_irb();
    std::string prompt() const;
    // Each of the two prompts has its own.
    CommandHistory& history() { return in_irb() ? irb_history_ : shell_history_; }

    // The line waits while a program runs.
    void submit(const std::string& line);
    // Ctrl+C. Answers whether there was a job to take it.
    bool interrupt();
    void tick();
    void close();

    bool has_job(TerminalJob::Kind kind) const { return jobs_[ordinal(kind)] != nullptr; }
    bool running() const { return has_job(TerminalJob::Kind::PROGRAM); }
    // Interrupts the job of this kind, if there is one, and takes its place.
    void start(TerminalJob::Kind kind, std::unique_ptr<TerminalJob> job);
    void stop(TerminalJob::Kind kind);

private:
    // The line is started by the one whose share typed it: the owner of the window as the line was typed.
    void enter(const std::string& line, ProgramMark::SharedBy typed_by);
    void run(const std::string& line);
    void step(TerminalJob::Kind kind);
    void follow_program();

    App& terminal_;
    std::shared_ptr<TerminalScreen> screen_ = std::make_shared<TerminalScreen>();
    CommandHistory shell_history_;
    CommandHistory irb_history_;
    std::unique_ptr<IrbPrompt> irb_;
    std::array<std::unique_ptr<TerminalJob>, 3> jobs_; // by kind
    struct TypedAhead {
        std::string line;
        ProgramMark::SharedBy typed_by;
    };
    std::deque<TypedAhead> typed_ahead_;
    bool told_owner_ended_ = false;
};
