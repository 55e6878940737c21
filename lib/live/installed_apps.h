#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LiveApp;

// The live apps that the user has put into the start menu and onto the desktop. Their list is a file of file names.
namespace InstalledApps {

constexpr std::string_view LIST_FILE = "installed-apps";

// Those of the list that still exist, in the order in which they were installed.
std::vector<std::string> files();
bool installed(const std::string& file);

// Builds each file to learn its title, and gives the system the names of those that work, in a task of the system's
// that waits for each file's build in a task of its own. A change of the list meanwhile has it build them again.
void refresh();
// Whether that task still builds.
bool refreshing();

// Installing a file builds it first, in a task of its own (a LiveBuild), where its code is preempted: the refusal is
// what stands in the way before that, and add() takes the app of the build that finished, or none if the file raised.
// They answer a message for the terminal, as uninstall does.
std::optional<std::string> refusal_to_install(const std::string& file);
std::string add(const std::string& file, const std::shared_ptr<LiveApp>& app);
std::string uninstall(const std::string& file);

} // namespace InstalledApps
