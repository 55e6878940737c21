#include "lib/live/installed_apps.h"

#include <algorithm>
#include <map>
#include <optional>

#include "lib/base/scope_exit.h"
#include "lib/base/text.h"
#include "lib/desktop/wm.h"
#include "lib/live/live_app.h"
#include "lib/live/live_build.h"
#include "lib/live/live_code.h"
#include "lib/platform/port.h"
#include "lib/platform/serial.h"
#include "lib/ruby/fiber.h"
#include "lib/ruby/stops.h"
#include "lib/sched/memory_watch.h"
#include "lib/sched/scheduler.h"
#include "lib/storage/file_store.h"
#include "lib/system/apps.h"
#include "lib/system/velmar.h"

namespace InstalledApps {
namespace {

using FilesByName = std::map<std::string, std::string>;

// Half a second.
constexpr Ticks SLOW_TICKS = 50;

// The task that builds the list, while it lives, and whether the list changed since it began.
std::optional<Pid> refresher;
bool refresh_again = false;

// None when the file is no live app or does not load. The caller's interpreted task runs the file's code.
std::shared_ptr<LiveApp> load_app(const std::string& file) {
    const std::string source = Velmar::files().read(file);
    if (!LiveCode::is_live(source))
        return nullptr;
    std::shared_ptr<LiveApp> app;
    if (const auto failure = attempt([&] { app = LiveCode::build_in_callers_task(source, file); }))
        Serial::log_about(Scheduler::lines_about(Velmar::sched().running_program()), "installed app {}: {}", file,
                          failure->describe());
    return app;
}

// What a build that did not finish says, as the Terminal says it.
std::string unfinished(const LiveBuild& build) {
    switch (build.state()) {
    case Program::State::KILLED: return "killed";
    case Program::State::STOPPED: return "Interrupt: " + build.error_message();
    default: return LiveCode::tidy(build.error_class() + ": " + build.error_message());
    }
}

// The builds that the system's own tasks wait for, which the desktop's Ctrl+C stops: no window shows them. A build that
// rescues each stop is ended by the third, as a program that holds out is.
struct Opening {
    std::weak_ptr<LiveBuild> build;
    int stops = 0;
};
std::vector<Opening> openings;

bool stop_openings() {
    std::erase_if(openings, [](const Opening& each) { return each.build.expired(); });
    for (Opening& each : openings)
        if (++each.stops >= Tessarine::Stops::BEFORE_GIVING_UP)
            each.build.lock()->kill();
        else
            each.build.lock()->stop();
    return !openings.empty();
}

// The file's build in a task of its own, which the desktop's Ctrl+C stops, for the app's program; none when the file is
// no live app.
std::shared_ptr<LiveBuild> start_build(const std::string& file,
                                       Tessarine::ProgramOwner::Held program = Tessarine::ProgramOwner::make()) {
    const std::string source = Velmar::files().read(file);
    if (!LiveCode::is_live(source))
        return nullptr;
    const auto build = std::make_shared<LiveBuild>(file, source, std::weak_ptr<OutputSink>(), std::move(program));
    build->start();
    openings.push_back({build});
    Velmar::wm().hooks().interrupt = stop_openings;
    return build;
}

// The app of a build that is done, or none, with what kept it from being built logged, in the part of the app's
// program, and said in the problem.
std::shared_ptr<LiveApp> built_app(const LiveBuild& build, const std::string& file, std::string* problem) {
    if (build.state() == Program::State::FINISHED)
        return build.app();
    *problem = unfinished(build);
    Serial::log_about(Scheduler::lines_about(build.app_program()), "installed app {}: {}", file, *problem);
    build.let_go_of_globals();
    return nullptr;
}

// From a task of the system's: the file is built for the app's program in a task of its own, which this one waits for.
// One that the user waits for says, once it is slow, how to stop it.
std::shared_ptr<LiveApp> build_apart(const std::string& file, std::string* problem, const std::string& opened,
                                     Tessarine::ProgramOwner::Held program) {
    const auto build = start_build(file, std::move(program));
    if (!build)
        return nullptr;
    const Ticks build_started = Port::ticks();
    for (bool told = opened.empty(); !build->done(); Fiber::yield())
        if (!told && Port::ticks() - build_started >= SLOW_TICKS) {
            told = true;
            Velmar::wm().notify(fmt::format("Opening {}…  Ctrl+C stops it", opened));
        }
    return built_app(*build, file, problem);
}

// The window opens once the build has finished; what kept it from opening is told.
void open_built(const std::string& name, const std::string& file, Tessarine::ProgramOwner::Held program) {
    std::string problem;
    const std::shared_ptr<LiveApp> app = build_apart(file, &problem, name, std::move(program));
    const Scheduler::Held held(Velmar::sched());
    if (!app)
        return Velmar::wm().notify(fmt::format("{}: {}", name, problem.empty() ? "no live app" : problem));
    if (app->failed())
        return Velmar::wm().notify(fmt::format("{}: {}", app->failure_place(), app->failure()));
    if (const auto failure = attempt([&] {
            if (!MemoryWatch::has_room(WM::ROOM_TO_OPEN))
                return Velmar::wm().notify("Not enough memory to open " + name);
            Velmar::wm().open(app);
        }))
        Velmar::wm().report_failure(name, *failure);
}

// "Scribble — 3 strokes" is listed as "Scribble".
std::string unused_name(std::string_view title, const std::string& file, const FilesByName& taken) {
    std::string name(Text::strip(title.substr(0, title.find(" — "))));
    if (name.empty())
        name = file;
    return Apps::find(name) || taken.contains(name) ? fmt::format("{} ({})", name, file) : name;
}

// The apps of the files that have been built already, by file name.
using Built = std::map<std::string, std::shared_ptr<LiveApp>>;

// The apps built already but not yet listed, by file name.
Built kept;

// A file of the list, while its build runs, and then its app, if it has one. What the list's task waits for lives
// here, not on its stack, so that a kill of the task leaves nothing that the next refresh does not replace.
struct Listed {
    std::string file;
    std::shared_ptr<LiveBuild> build;
    std::shared_ptr<LiveApp> app;
};
std::vector<Listed> listing;

// The apps of the listing that have been built, in the list's order.
void publish() {
    std::vector<std::string> names;
    FilesByName by_name;
    Velmar::Samples samples;
    for (const Listed& each : listing)
        if (each.app && !each.app->failed()) {
            names.push_back(unused_name(each.app->title(), each.file, by_name));
            by_name[names.back()] = each.file;
            samples[names.back()] = each.app;
        }
    // An app is built from its file's current text whenever it is opened.
    const auto file_of = [by_name](const std::string& name) {
        const auto entry = by_name.find(name);
        return entry == by_name.end() ? std::optional<std::string>() : entry->second;
    };
    Velmar::set_installed_apps(
        std::move(names),
        [file_of](const std::string& name) {
            const auto file = file_of(name);
            return file ? load_app(*file) : nullptr;
        },
        [file_of](const std::string& name) {
            const auto file = file_of(name);
            // Made now, while the app that launches it may be the one whose call runs: the app counts in the share
            // of its launcher, whichever task builds it.
            if (file)
                Velmar::sched().spawn("open " + *file, [name, file = *file, program = Tessarine::ProgramOwner::make()] {
                    open_built(name, file, program);
                });
            return file.has_value();
        },
        std::move(samples));
}

// Takes the apps of the builds that are done; true when none is left running.
bool take_built(bool* ended) {
    bool building = false;
    for (Listed& each : listing) {
        if (each.build && each.build->done()) {
            std::string problem;
            each.app = built_app(*std::exchange(each.build, nullptr), each.file, &problem);
            *ended = true;
        }
        building = building || each.build;
    }
    return !building;
}

// Every file not built already is built at once, each in a task of its own. The list is published once all are
// built, or, once that is slow, with what has been built so far each time another build ends, so that no file holds
// back the others; the user is told then which files are still being built, and how to stop them. A change of the
// list meanwhile builds it all again.
void build_list() {
    do {
        refresh_again = false;
        Built built = std::exchange(kept, {});
        listing.clear();
        for (const std::string& file : files()) {
            const auto found = built.find(file);
            listing.push_back(found != built.end() ? Listed{file, nullptr, std::exchange(found->second, nullptr)}
                                                   : Listed{file, start_build(file), nullptr});
        }
        const Ticks started = Port::ticks();
        for (bool ended = true, told = false;; Fiber::yield()) {
            const bool all_built = take_built(&ended);
            if (refresh_again)
                break;
            const bool slow = Port::ticks() - started >= SLOW_TICKS;
            if (ended && (all_built || slow)) {
                ended = false;
                publish();
            }
            if (all_built)
                break;
            if (slow && !told) {
                told = true;
                std::vector<std::string> building;
                for (const Listed& each : listing)
                    if (each.build)
                        building.push_back(each.file);
                Velmar::wm().notify(fmt::format("Building {} for the start menu…  Ctrl+C stops {}",
                                                Text::join(building, ", "), building.size() > 1 ? "them" : "it"));
            }
        }
    } while (refresh_again);
    listing.clear();
}

// The files' code runs in their builds' tasks, which the list's own task waits for.
void refresh_with(Built built) {
    kept.merge(built);
    if (refreshing()) {
        refresh_again = true;
        return;
    }
    refresher = Velmar::sched().spawn("installed apps", build_list);
}

std::string not_live(const std::string& file) {
    return file + " is not a live app: it needs a class derived from App, or def draw(canvas, time)";
}

void write_list(const std::vector<std::string>& list, Built built = {}) {
    Velmar::files().write(std::string(LIST_FILE), Text::join(list, "\n"));
    refresh_with(std::move(built));
}

} // namespace

std::vector<std::string> files() {
    auto list = Text::split(Velmar::files().read(LIST_FILE), "\n");
    std::erase_if(list, [](const std::string& file) { return !Velmar::files().exist(file); });
    return list;
}

bool installed(const std::string& file) {
    return std::ranges::count(files(), file) > 0;
}

void refresh() {
    refresh_with({});
}

bool refreshing() {
    return refresher && Velmar::sched().alive(*refresher);
}

std::optional<std::string> refusal_to_install(const std::string& file) {
    if (!Velmar::files().exist(file))
        return file + ": no such file";
    if (installed(file))
        return file + " is installed already";
    if (!LiveCode::is_live(Velmar::files().read(file)))
        return not_live(file);
    return std::nullopt;
}

std::string add(const std::string& file, const std::shared_ptr<LiveApp>& app) {
    if (const auto refusal = refusal_to_install(file))
        return *refusal;
    if (!app)
        return not_live(file);
    if (app->failed())
        return file + " fails: " + app->failure();

    auto list = files();
    list.push_back(file);
    write_list(list, {{file, app}});
    return "Installed " + file + ": it is in the start menu and on the desktop";
}

std::string uninstall(const std::string& file) {
    auto list = files();
    if (std::erase(list, file) == 0)
        return file + " is not installed";
    write_list(list);
    return "Removed " + file + " from the start menu; the file stays";
}

} // namespace InstalledApps
