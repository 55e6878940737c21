#include "lib/system/velmar.h"

#include <map>
#include <optional>

#include "lib/desktop/wm.h"
#include "lib/platform/port.h"
#include "lib/platform/serial.h"
#include "lib/ruby/interpreting.h"
#include "lib/ruby/program_owner.h"
#include "lib/sched/memory_watch.h"
#include "lib/sched/scheduler.h"
#include "lib/storage/file_store.h"
#include "lib/system/apps.h"

namespace {

// The keyboard controller can pulse the processor's reset line. A PC without one has the chipset's register.
constexpr uint16_t KEYBOARD_COMMAND = 0x64, RESET_CONTROL = 0xCF9;
constexpr uint8_t PULSE_RESET = 0xFE, HARD_RESET = 1 << 1, START_RESET = 1 << 2;
// A window with its canvas and its app takes a few megabytes. Below this much, the windows that are open keep what is
// left, rather than one of them failing the next time that it grows.

struct Directory {
    Velmar::Services services;
    std::vector<std::string> installed_names;
    Velmar::AppMaker make_installed;
    Velmar::AppOpener open_installed;
    std::map<std::string, std::shared_ptr<App>> samples;
};

Directory directory;

template <typename Service>
Service& required(Service* service, std::string_view name) {
    if (!service)
        throw Error("RuntimeError", fmt::format("there is no {}", name));
    return *service;
}

// Only an interpreted task builds an installed app, in its own time: it is preempted there unless it holds the
// processor itself, in a fiber of its own making say, as it would in its own code.
std::shared_ptr<App> make_app(const std::string& name) {
    if (auto app = Apps::make(name))
        return app;
    // A copy, because building an app runs the user's code, which may install another.
    const Velmar::AppMaker make_installed = directory.make_installed;
    const bool anywhere = !directory.open_installed;
    return make_installed && (anywhere || Velmar::sched().in_a_programs_task()) ? make_installed(name) : nullptr;
}

template <typename Wanted>
std::vector<std::string> names_where(Wanted wanted) {
    std::vector<std::string> names;
    for (const Apps::Entry& entry : Apps::table())
        if (wanted(entry))
            names.emplace_back(entry.name);
    names.insert(names.end(), directory.installed_names.begin(), directory.installed_names.end());
    return names;
}

std::vector<Shortcut> shortcuts_to(const std::vector<std::string>& names) {
    std::vector<Shortcut> shortcuts;
    for (const std::string& name : names) {
        AppIcon icon;
        const auto failure = attempt([&] {
            if (const auto app = Velmar::sample(name))
                icon = AppIcon::of(*app);
        });
        if (failure)
            Velmar::wm().report_failure(name, *failure);
        shortcuts.push_back({name, std::move(icon)});
    }
    return shortcuts;
}

void show_shortcuts() {
    const std::vector<Shortcut> in_menu = shortcuts_to(Velmar::app_names());
    const std::vector<std::string> desktop_names = Velmar::desktop_names();
    std::vector<Shortcut> on_desktop = in_menu;
    std::erase_if(on_desktop, [&](const Shortcut& each) { return std::ranges::count(desktop_names, each.name) == 0; });
    Velmar::wm().set_shortcuts(in_menu, std::move(on_desktop));
}

} // namespace

void Velmar::install(const Services& services) {
    directory = {services};
    if (!services.wm)
        return;
    sched().set_desktop(services.wm);
    wm().hooks().launch = launch;
    wm().hooks().restart = reboot;
    show_shortcuts();
}

void Velmar::set_net(Network* network) {
    directory.services.net = network;
}

WM& Velmar::wm() {
    return required(directory.services.wm, "window manager");
}

Scheduler& Velmar::sched() {
    return required(directory.services.sched, "scheduler");
}

bool Velmar::has_sched() {
    return directory.services.sched != nullptr;
}

FileStore& Velmar::files() {
    return required(directory.services.files, "file store");
}

Wallpapers& Velmar::wallpapers() {
    return required(directory.services.wallpapers, "choice of wallpapers");
}

Network& Velmar::net() {
    return required(directory.services.net, "network");
}

void Velmar::set_installed_apps(std::vector<std::string> names, AppMaker make, AppOpener open, Samples samples) {
    for (const std::string& name : directory.installed_names)
        directory.samples.erase(name);
    for (auto& [name, app] : samples)
        directory.samples.insert_or_assign(name, std::move(app));
    directory.installed_names = std::move(names);
    directory.make_installed = std::move(make);
    directory.open_installed = std::move(open);
    show_shortcuts();
}

std::vector<std::string> Velmar::all_app_names() {
    return names_where([](const Apps::Entry&) { return true; });
}

std::vector<std::string> Velmar::app_names() {
    return names_where([](const Apps::Entry& entry) { return !Apps::is_grouped_in_launcher(entry.name); });
}

std::vector<std::string> Velmar::desktop_names() {
    return names_where([](const Apps::Entry& entry) {
        return entry.place == Apps::Place::EVERYWHERE && !Apps::is_grouped_in_launcher(entry.name);
    });
}

std::shared_ptr<App> Velmar::sample(const std::string& name) {
    if (const auto kept = directory.samples.find(name); kept != directory.samples.end())
        return kept->second;
    auto app = make_app(name);
    if (app)
        directory.samples[name] = app;
    return app;
}

std::shared_ptr<App> Velmar::kept_sample(const std::string& name) {
    const auto kept = directory.samples.find(name);
    return kept != directory.samples.end() ? kept->second : nullptr;
}

std::shared_ptr<App> Velmar::forget_sample(const std::string& name) {
    auto node = directory.samples.extract(name);
    return node ? std::move(node.mapped()) : nullptr;
}

// A task that launches an app keeps the processor while the app opens, so that the desktop never draws or ticks a
// window whose app is still being made, by Ruby code that its constructor or its opening runs. An installed app is
// built before, where the alarm preempts its code: in the interpreted task that launches it, or else in a task of its
// own.
//
// One of the system's own apps that the desktop opens, from the start menu or an icon, needs less room than a program's
// app or what a program's code opens: the room for the work of the apps open (WM::ROOM_FOR_WORK). Where the programs
// hold the rest, one that ends programs needs less again: it is the user's way to end what holds the memory.
//
// What a program's code launches, by whatever part of the system it calls, is that program's, as is what a window of
// the program's launches; the app is opened by that program, and counts in its share.
std::shared_ptr<App> Velmar::launch(const std::string& name) {
    std::optional<Tessarine::ProgramOwner::Launching> by_program;
    if (const Tessarine::ProgramOwner::Held program = has_sched() ? sched().running_program() : nullptr;
        program && !program->system() && !Tessarine::ProgramOwner::launching_share())
        by_program.emplace(program->mark());
    std::shared_ptr<App> app;
    const auto failure = attempt([&] {
        const bool built_in = Apps::find(name) != nullptr;
        const bool desktops = built_in && !Tessarine::Interpreting::now();
        const int64_t room = desktops ? MemoryWatch::room_for_the_desktop(WM::ROOM_FOR_THE_DESKTOP, WM::ROOM_FOR_WORK)
                                      : WM::ROOM_TO_OPEN;
        if (!MemoryWatch::has_room(room))
            return wm().notify("Not enough memory to open " + name);
        if (!built_in) {
            const AppOpener open_installed = directory.open_installed;
            if (open_installed && !sched().in_a_programs_task())
                return open_installed(name) ? void() : wm().notify("No app called " + name);
            app = make_app(name);
        }
        const Scheduler::Held held;
        if (built_in)
            app = make_app(name);
        if (!app)
            return wm().notify("No app called " + name);
        if (const ProgramMark::SharedBy launcher = Tessarine::ProgramOwner::launching_share())
            app->opened_by(launcher);
        if (!wm().open(app, desktops && !app->ends_programs() ? std::max(room, WM::ROOM_FOR_WORK) : room))
            app = nullptr;
    });
    // An app that lacks the memory to be made is refused as one that lacks the room to open.
    if (failure && failure->class_name() == "NoMemoryError")
        (void)attempt([&] { wm().notify("Not enough memory to open " + name); });
    else if (failure)
        wm().report_failure(name, *failure, Serial::Whose::about(Tessarine::ProgramOwner::launching_share()));
    return failure ? nullptr : app;
}

std::shared_ptr<App> Velmar::open_file(const std::string& app_name, const std::string& file_name) {
    auto app = launch(app_name);
    if (app && app->window_is_open())
        app->window()->call([&](App& opened) { opened.open_file(file_name); });
    return app;
}

// Apps that have been told that they close are never run again, so a program that restarts keeps the processor.
void Velmar::reboot() {
    const Scheduler::Held held;
    for (const auto& window : wm().windows())
        if (window->is_open())
            window->call([](App& app) { app.closed(); });
    if (const auto failure = attempt([] { files().flush(); }))
        Serial::log("Velmar: left behind: {}", failure->message());
    Serial::log("Velmar: restarting");
    Port::outb(KEYBOARD_COMMAND, PULSE_RESET);
    Port::outb(RESET_CONTROL, HARD_RESET);
    Port::outb(RESET_CONTROL, HARD_RESET | START_RESET);
}
