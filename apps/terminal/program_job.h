#pragma once

#include <functional>
#include <memory>

#include "apps/terminal/terminal_job.h"
#include "apps/terminal/terminal_screen.h"

class Program;

// Starts a program or a line of the Ruby prompt, and waits for its end, and then for what its end started to settle.
class ProgramJob final : public TerminalJob {
public:
    ProgramJob(std::shared_ptr<Program> program, std::function<void()> show_end,
               std::function<bool()> settled = nullptr);

    Progress step() override;
    // Only asks: the program ends in its own time, or not at all.
    Progress interrupt() override;
    // The program is left to end, as its terminal's hang-up ends a process, whatever it rescues.
    void abandon() override;

private:
    std::shared_ptr<Program> program_;
    std::function<void()> show_end_;
    std::function<bool()> settled_;
};

// The line for code that Ctrl+C has stopped.
void show_interrupt(TerminalScreen& screen, std::string_view message);
// The line for a program that an exception has ended, be it Ctrl+C or an error.
void show_exception(TerminalScreen& screen, const Program& program);
