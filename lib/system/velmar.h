#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class App;
class FileStore;
class Network;
class Scheduler;
class Wallpapers;
class WM;

// The directory of the system's services, and what apps ask of the system as a whole.
namespace Velmar {

// They belong to the start-up code, or to a test.
struct Services {
    WM* wm = nullptr;
    Scheduler* sched = nullptr;
    FileStore* files = nullptr;
    Wallpapers* wallpapers = nullptr;
    Network* net = nullptr;
};

// Puts the services in place and connects them to each other. An empty set takes them away again.
void install(const Services& services);
void set_net(Network* network);

// Each raises an error while its service is missing.
WM& wm();
Scheduler& sched();
// Whether there is one: without it, work that would be a task of its own is done inside the call.
bool has_sched();
FileStore& files();
Wallpapers& wallpapers();
Network& net();

// The apps that the user has installed, which follow the built-in ones. Their code runs only where the alarm preempts
// it: the maker builds one in the interpreted task that asks for it, and answers none if it cannot; the opener, asked
// by the system's own tasks, builds it in a task of its own and opens its window once it is built, and answers whether
// there is such an app. Without an opener, the maker's apps run no program's code, and it is asked anywhere. The
// samples are the apps that were built to learn the names, kept so that no icon builds one again.
using AppMaker = std::function<std::shared_ptr<App>(const std::string& name)>;
using AppOpener = std::function<bool(const std::string& name)>;
using Samples = std::map<std::string, std::shared_ptr<App>>;
void set_installed_apps(std::vector<std::string> names, AppMaker make, AppOpener open = {}, Samples samples = {});

// Everything that can be launched; what the start menu shows of it; what the desktop shows of that.
std::vector<std::string> all_app_names();
std::vector<std::string> app_names();
std::vector<std::string> desktop_names();

// The one object of an app that is kept for its icon and never opened; none if the app cannot be made, or if it is an
// installed one that is not kept and the system's own task asks.
std::shared_ptr<App> sample(const std::string& name);
// The one that is kept now, none if there is none; it makes none.
std::shared_ptr<App> kept_sample(const std::string& name);
// Drops it and answers it, so that the next sample is made anew.
std::shared_ptr<App> forget_sample(const std::string& name);

// Opens a new window of the app and answers the app. If it cannot, it shows a notice and answers none. Asked by the
// system's own tasks for an installed app, it answers none at once and opens the window once the app is built.
std::shared_ptr<App> launch(const std::string& name);
std::shared_ptr<App> open_file(const std::string& app_name, const std::string& file_name);

// Lets every app save, writes the files out and resets the machine. It returns if the machine ignores that.
void reboot();

} // namespace Velmar
