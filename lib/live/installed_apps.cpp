#include "lib/live/installed_apps.h"

#include <algorithm>
#include <map>
#include <set>

#include "lib/base/scope_exit.h"
#include "lib/base/text.h"
#include "lib/live/live_app.h"
#include "lib/live/live_code.h"
#include "lib/platform/serial.h"
#include "lib/storage/file_store.h"
#include "lib/system/apps.h"
#include "lib/system/velmar.h"

namespace InstalledApps {
namespace {

using FilesByName = std::map<std::string, std::string>;

// Building a file runs it, and it may ask for itself or for a refresh.
std::set<std::string> being_built;
bool refreshing = false;

// None when the file is no live app or does not load.
std::shared_ptr<LiveApp> load_app(const std::string& file) {
    const std::string source = Velmar::files().read(file);
    if (!LiveCode::is_live(source) || !being_built.insert(file).second)
        return nullptr;
    const ScopeExit done([&] { being_built.erase(file); });
    std::shared_ptr<LiveApp> app;
    if (const auto failure = attempt([&] { app = LiveCode::build(source, file); }))
        Serial::log("installed app {}: {}", file, failure->describe());
    return app;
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

// Each file is built once, or not at all when it is among those built.
void refresh_with(Built built) {
    if (std::exchange(refreshing, true))
        return;
    const ScopeExit done([] { refreshing = false; });

    std::vector<std::string> names;
    FilesByName by_name;
    Velmar::Samples samples;
    for (const std::string& file : files()) {
        const auto kept = built.find(file);
        const auto app = kept != built.end() ? std::exchange(kept->second, nullptr) : load_app(file);
        if (app && !app->failed()) {
            names.push_back(unused_name(app->title(), file, by_name));
            by_name[names.back()] = file;
            samples[names.back()] = app;
        }
    }
    // An app is built from its file's current text whenever it is opened.
    Velmar::set_installed_apps(
        std::move(names),
        [by_name](const std::string& name) {
            const auto entry = by_name.find(name);
            return entry == by_name.end() ? nullptr : load_app(entry->second);
        },
        std::move(samples));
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

std::string install(const std::string& file) {
    if (!Velmar::files().exist(file))
        return file + ": no such file";
    if (installed(file))
        return file + " is installed already";
    const auto app = load_app(file);
    if (!app)
        return file + " is not a live app: it needs a class derived from App, or def draw(canvas, time)";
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
