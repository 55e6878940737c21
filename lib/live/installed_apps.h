#pragma once

#include <string>
#include <string_view>
#include <vector>

// The live apps that the user has put into the start menu and onto the desktop. Their list is a file of file names.
namespace InstalledApps {

constexpr std::string_view LIST_FILE = "installed-apps";

// Those of the list that still exist, in the order in which they were installed.
std::vector<std::string> files();
bool installed(const std::string& file);

// Builds each file to learn its title, and gives the system the names of those that work. That runs the user's code,
// so call it between frames or from a handler, never while painting.
void refresh();

// Both answer a message for the terminal.
std::string install(const std::string& file);
std::string uninstall(const std::string& file);

} // namespace InstalledApps
