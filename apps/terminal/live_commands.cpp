/*
 * Turns files of Ruby into tasks and reports on them when they end. run() looks at the source
 * first: a live app is built and opened in a window, and other code runs as a program whose value
 * is shown. install() builds in the same way but hands the app to the start menu. Each of these
 * starts a ProgramJob and returns at once, so the result is printed from the job's closing
 * callback.
 */
#include "apps/terminal/live_commands.h"

#include "apps/terminal/file_commands.h"
#include "apps/terminal/program_job.h"
#include "apps/terminal/terminal_shell.h"
#include "lib/desktop/wm.h"
#include "lib/live/installed_apps.h"
#include "lib/live/live_app.h"
#include "lib/live/live_build.h"
#include "lib/live/live_code.h"
#include "lib/live/program.h"
#include "lib/storage/file_store.h"
#include "lib/storage/live_examples.h"
#include "lib/system/velmar.h"

namespace LiveCommands {
namespace {

// A build can end in four ways, tested in this order: killed, ended by an exception, finished with
// an app that has failed, or finished with one that can be opened. app() is asked for only after
// the first two are ruled out.
void show_built(TerminalScreen& screen, const std::string& name, const LiveBuild& build) {
    if (build.state() == Program::State::KILLED)
        return screen.puts_line(name + ": killed", Theme::YELLOW);
    if (build.state() != Program::State::FINISHED)
        return show_exception(screen, build);
    const std::shared_ptr<LiveApp> app = build.app();
    if (app->failed())
        return screen.puts_line(app->failure_place() + ": " + app->failure(), Theme::YELLOW);
    // The line is printed only if the window manager took the app.
    if (Velmar::wm().open(app))
        screen.puts_line("opened " + app->title() + " in a window", Theme::DIM);
}

// The app is built in a task of its own, and opened once it is.
void open_live(TerminalShell& shell, const std::string& name, const std::string& source) {
    const auto build = std::make_shared<LiveBuild>(name, source, shell.sink());
    // The callback shares the build but only refers to the screen, which must therefore outlive
    // the job.
    const auto show_end = [&screen = shell.screen(), name, build] { show_built(screen, name, *build); };
    shell.start(TerminalJob::Kind::PROGRAM, std::make_unique<ProgramJob>(build, show_end));
}

void show_outcome(TerminalScreen& screen, const std::string& name, const Program& program) {
    if (program.state() == Program::State::KILLED)
        return screen.puts_line(name + ": killed", Theme::YELLOW);
    if (program.state() != Program::State::FINISHED)
        return show_exception(screen, program);
    screen.puts_line("=> " + program.value(), Theme::GREEN);
    // The time is a whole number of ticks, so it is no finer than MILLIS_PER_TICK.
    screen.puts_line(fmt::format("ran {} in {} ms", name, program.ticks() * MILLIS_PER_TICK), Theme::DIM);
}

} // namespace

void irb(TerminalShell& shell, const CommandArguments&) {
    shell.start_irb();
}

void run(TerminalShell& shell, const CommandArguments& arguments) {
    const std::string name = arguments[0];
    // Raises ArgumentError for an empty or unknown name, before any task or owner is made.
    const std::string source = FileCommands::file_text(name);
    if (LiveCode::is_live(source))
        return open_live(shell, name, source);
    // The words after the file's name are its ARGV.
    const Tessarine::ProgramOwner::Held owner = Tessarine::ProgramOwner::make();
    // `run a.rb x y` hands over x and y; the file's name is not among them.
    if (arguments.words.size() > 1)
        owner->take_arguments({arguments.words.begin() + 1, arguments.words.end()});
    const auto program = std::make_shared<Program>("run " + name, source, shell.sink(), owner, name);
    const auto show_end = [&screen = shell.screen(), name, program] { show_outcome(screen, name, *program); };
    shell.start(TerminalJob::Kind::PROGRAM, std::make_unique<ProgramJob>(program, show_end));
}

// The file is built in a task of its own, as `run` builds it, and installed once it is; a build that fails, on a syntax
// error say, is told as `run` tells it.
void install(TerminalShell& shell, const CommandArguments& arguments) {
    const std::string file = arguments[0];
    // A refusal is an answer, not an error: it is printed as it is, and no build starts.
    if (const auto refusal = InstalledApps::refusal_to_install(file))
        return shell.screen().puts_line(*refusal);
    const auto build = std::make_shared<LiveBuild>(file, Velmar::files().read(file), shell.sink());
    const auto show_end = [&screen = shell.screen(), file, build] {
        if (build->state() == Program::State::KILLED)
            return screen.puts_line(file + ": killed", Theme::YELLOW);
        if (build->state() != Program::State::FINISHED)
            return show_exception(screen, *build);
        // Reached only by a finished build, so add() never gets the app of one that was killed or
        // that raised.
        screen.puts_line(InstalledApps::add(file, build->app()));
    };
    // The prompt comes back once the start menu lists it.
    const auto listed = [] { return !InstalledApps::refreshing(); };
    // The third argument is a condition for the job's end, as settled() is for the Ruby prompt.
    shell.start(TerminalJob::Kind::PROGRAM, std::make_unique<ProgramJob>(build, show_end, listed));
}

void uninstall(TerminalShell& shell, const CommandArguments& arguments) {
    shell.screen().puts_line(InstalledApps::uninstall(arguments[0]));
}

void examples(TerminalShell& shell, const CommandArguments&) {
    shell.screen().puts_line(LiveExamples::restore(Velmar::files()));
}

} // namespace LiveCommands
