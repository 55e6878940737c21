/*
 * Checks the names it is given and then hands the work to the file store, the editor or a Ruby
 * script. file_argument() rejects an empty name and existing_file() also an unknown one; both
 * raise ArgumentError, so a command stops before it has changed anything.
 */
#include "apps/terminal/file_commands.h"

#include "apps/terminal/embedded.h"
#include "apps/terminal/stoppable.h"
#include "apps/terminal/terminal_shell.h"
#include "lib/base/error.h"
#include "lib/ruby/tessarine.h"
#include "lib/storage/file_store.h"
#include "lib/system/velmar.h"

namespace FileCommands {
namespace {

std::string file_argument(const std::string& name) {
    if (name.empty())
        throw ArgumentError("which file? (ls lists them)");
    return name;
}

std::string existing_file(const std::string& name) {
    if (!Velmar::files().exist(file_argument(name)))
        throw ArgumentError("no file called {}", name);
    return name;
}

} // namespace

std::string file_text(const std::string& name) {
    return Velmar::files().read(existing_file(name));
}

void ls(TerminalShell& shell, const CommandArguments&) {
    // The size comes from reading each file whole, so a listing costs as much as reading the
    // entire store.
    for (const std::string& name : Velmar::files().names())
        shell.screen().puts_line(fmt::format("{:7}  {}", Velmar::files().read(name).size(), name));
}

void cat(TerminalShell& shell, const CommandArguments& arguments) {
    shell.screen().puts_line(file_text(arguments[0]));
}

void write(TerminalShell&, const CommandArguments& arguments) {
    const std::string name = file_argument(arguments[0]);
    // The check above also proves that there is a first word, without which subspan(1) would be
    // out of range. `write a.txt hello world` stores "hello world"; a name alone stores an empty
    // text.
    Velmar::files().write(name, Text::join(std::span(arguments.words).subspan(1), " "));
}

void cp(TerminalShell&, const CommandArguments& arguments) {
    const std::string to = file_argument(arguments[1]);
    // The source is read before the store is asked to write, so an unknown source leaves the
    // target as it was.
    Velmar::files().write(to, file_text(arguments[0]));
}

void mv(TerminalShell&, const CommandArguments& arguments) {
    const std::string from = existing_file(arguments[0]);
    Velmar::files().rename(from, file_argument(arguments[1]));
}

void rm(TerminalShell&, const CommandArguments& arguments) {
    Velmar::files().remove(existing_file(arguments[0]));
}

void grep(TerminalShell& shell, const CommandArguments& arguments) {
    const Stoppable stoppable;
    // The script answers an object that takes the pattern once and gives back the search, which is
    // then called for each file's text.
    const auto search = Tessarine::call(Tessarine::eval(Embedded::GREP_RB, "(grep)"), "call", arguments[0]);
    for (const std::string& name : Velmar::files().names())
        for (const auto& line : Tessarine::call(search, "call", file_text(name)).as<std::vector<std::string>>())
            shell.screen().puts_line(name + ": " + line);
}

void edit(TerminalShell&, const CommandArguments& arguments) {
    Velmar::open_file("Code", existing_file(arguments[0]));
}

} // namespace FileCommands
