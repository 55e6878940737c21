/*
 * Handlers that do their work within the call and start no job of the shell. TerminalShell::run()
 * looks them up by name and passes on the words after it. Those that report write to the shell's
 * screen, the others act on the system or clear that screen.
 */
#include "apps/terminal/system_commands.h"

#include <fmt/core.h>

#include "apps/terminal/command_table.h"
#include "apps/terminal/terminal_shell.h"
#include "lib/platform/clock.h"
#include "lib/platform/pci.h"
#include "lib/sched/scheduler.h"
#include "lib/system/velmar.h"

namespace SystemCommands {

void help(TerminalShell& shell, const CommandArguments&) {
    for (const Command& command : CommandTable::all()) {
        const std::string usage = fmt::format("{} {}", command.name, command.hint);
        // The width is a minimum: a usage longer than 16 characters stays whole and pushes its
        // help text to the right.
        shell.screen().puts_line(fmt::format("  {:<16} {}", usage, command.help));
    }
    shell.screen().puts_line("Tab completes commands and file names, ↑ ↓ recall, PgUp PgDn scroll back.", Theme::DIM);
}

void open(TerminalShell&, const CommandArguments& arguments) {
    Velmar::launch(arguments.joined());
}

void echo(TerminalShell& shell, const CommandArguments& arguments) {
    // An empty text adds no row, so it leaves no blank line.
    shell.screen().puts_line(arguments.joined());
}

void ps(TerminalShell& shell, const CommandArguments&) {
    for (const auto& task : Velmar::sched().tasks())
        shell.screen().puts_line(
            fmt::format("{:3}  {} {:7} runs", task->pid(), Text::ljust(task->name(), 14), task->runs()));
}

void kill(TerminalShell&, const CommandArguments& arguments) {
    Velmar::sched().kill(Text::to_i(arguments[0]));
}

void mem(TerminalShell& shell, const CommandArguments&) {
    const HW::MemoryStats memory = HW::hw_stat();
    // The divisions round down, so 2047 bytes in use show as 1 KB.
    shell.screen().puts_line(fmt::format("{} MB RAM, {} KB in use, {} page faults, GC ran {} times",
                                         memory.total_bytes / MIB, memory.used_bytes / KIB, memory.page_faults,
                                         Tessarine::collections()));
}

void lspci(TerminalShell& shell, const CommandArguments&) {
    for (const std::string& line : PCI::scan())
        shell.screen().puts_line(line);
}

void date(TerminalShell& shell, const CommandArguments&) {
    shell.screen().puts_line(Clock::now());
}

void history(TerminalShell& shell, const CommandArguments&) {
    int number = 0;
    // The history is that of the prompt in use. enter() adds the line before running it, so this
    // command can list itself.
    for (const std::string& line : shell.history().entries())
        shell.screen().puts_line(fmt::format("{:4}  {}", ++number, line));
}

void clear(TerminalShell& shell, const CommandArguments&) {
    // The echoed command line goes too, since enter() prints it before the command runs.
    shell.screen().clear();
}

void reboot(TerminalShell&, const CommandArguments&) {
    Velmar::reboot();
}

} // namespace SystemCommands
