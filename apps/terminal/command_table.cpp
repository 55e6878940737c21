/*
 * Binds each command's name to its hint, its help text, its handler and the kind of argument that
 * Tab completes. The rows are constant data in one array: all() lends the whole of it and find()
 * points at a single row, so nothing is built or copied at run time. Completion reads the same
 * rows, both for the names it offers first and for what may follow them, so a new row here is
 * enough for Tab to know the command.
 */
#include "apps/terminal/command_table.h"

#include <algorithm>

#include "apps/terminal/demo_commands.h"
#include "apps/terminal/file_commands.h"
#include "apps/terminal/live_commands.h"
#include "apps/terminal/network_commands.h"
#include "apps/terminal/system_commands.h"
#include "lib/net/weather/weather_host.h"

namespace CommandTable {
namespace {

using enum Command::Takes;

// A row that ends after its handler has Takes::WORDS, for which Tab offers nothing after the name:
// `cat` completes files, `open` completes apps and `kill` neither. Names must stay unique, because
// find() stops at the first match and a second row would never be reached. WEATHER_HOST has to be
// a macro for a string literal, as it is joined to the text before it.
constexpr Command COMMANDS[] = {
    {"help", "", "this list", SystemCommands::help},
    {"irb", "", "a live Ruby prompt on the running kernel (exit leaves)", LiveCommands::irb},
    {"run", "FILE [WORDS]", "run a Ruby file, with the words in ARGV, and show what it prints and its value",
     LiveCommands::run, FILES},
    {"edit", "FILE", "open a file in Code", FileCommands::edit, FILES},
    {"install", "FILE", "put a live app (a file with class X < App) into the start menu", LiveCommands::install, FILES},
    {"uninstall", "FILE", "take a live app out of the start menu", LiveCommands::uninstall, FILES},
    {"examples", "", "write the example live apps and sketches again", LiveCommands::examples},
    {"open", "APP", "start an app: open Clock", SystemCommands::open, APPS},
    {"ls", "", "the files and their sizes", FileCommands::ls},
    {"cat", "FILE", "print a file", FileCommands::cat, FILES},
    {"write", "FILE TEXT", "make a file with this text", FileCommands::write, FILES},
    {"cp", "FROM TO", "copy a file", FileCommands::cp, FILES},
    {"mv", "FROM TO", "rename a file", FileCommands::mv, FILES},
    {"rm", "FILE", "delete a file", FileCommands::rm, FILES},
    {"grep", "PATTERN", "the lines of all files that match a regular expression", FileCommands::grep},
    {"echo", "TEXT", "print the text", SystemCommands::echo},
    {"ps", "", "the tasks of the scheduler", SystemCommands::ps},
    {"kill", "PID", "end a task", SystemCommands::kill},
    {"spawn", "", "start a task that looks for the 2000th prime", DemoCommands::spawn},
    {"mem", "", "memory in use, page faults, garbage collections", SystemCommands::mem},
    {"lspci", "", "the PCI devices", SystemCommands::lspci},
    {"date", "", "the date and time of the hardware clock", SystemCommands::date},
    {"ifconfig", "", "the network card and its addresses", NetworkCommands::ifconfig},
    {"ping", "HOST", "ask a host four times whether it is there (Ctrl+C stops)", NetworkCommands::ping},
    {"host", "NAME", "look up the address of a name", NetworkCommands::host},
    {"curl", "URL", "fetch a web address over HTTP and print it", NetworkCommands::curl},
    {"weather", "PLACE", "the weather there, from " WEATHER_HOST, NetworkCommands::weather},
    {"ntp", "", "ask a time server for the time", NetworkCommands::ntp},
    {"tcpdump", "[FILTER]", "print every network frame as it passes: tcpdump dns (again, or Ctrl+C, stops)",
     NetworkCommands::tcpdump},
    {"history", "", "the commands typed so far", SystemCommands::history},
    {"fib", "N", "the Nth Fibonacci number, slowly (a benchmark)", DemoCommands::fib},
    {"churn", "", "allocate 800 MB to exercise the garbage collector", DemoCommands::churn},
    {"raise", "", "raise an exception in ring 0 and survive it", DemoCommands::raise},
    {"clear", "", "empty the screen (also Ctrl+L)", SystemCommands::clear},
    {"reboot", "", "restart the machine", SystemCommands::reboot},
};

} // namespace

// The span looks into the static array, so callers may hold on to it and to its rows.
std::span<const Command> all() {
    return COMMANDS;
}

// Looks for the exact name, with case, from the top of the table. Null means that there is no such
// command, which includes the empty name, so callers must test the result first, as
// argument_candidates() does.
const Command* find(std::string_view name) {
    const Command* found = std::ranges::find(COMMANDS, name, &Command::name);
    return found == std::end(COMMANDS) ? nullptr : found;
}

} // namespace CommandTable
