#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class App;

// The registry of the built-in apps. Its table lies with the start-up code, which alone knows them all.
namespace Apps {

// Where the user finds an app that the games' launcher does not group.
enum class Place { EVERYWHERE, MENU_ONLY };

struct Entry {
    std::string_view name;
    std::shared_ptr<App> (*make)();
    Place place;
};

template <typename Kind>
constexpr Entry entry(std::string_view name, Place place = Place::EVERYWHERE) {
    return {name, []() -> std::shared_ptr<App> { return std::make_shared<Kind>(); }, place};
}

// The launcher's list of its games is kept as it is, not copied, so the start menu and the launcher never disagree.
void set_table(std::vector<Entry> table, std::span<const std::string_view> grouped_in_launcher = {});
// In the order of the start menu.
std::span<const Entry> table();
// The names that are opened through the games' launcher rather than from the start menu and the desktop.
std::span<const std::string_view> grouped_in_launcher();
bool is_grouped_in_launcher(std::string_view name);

std::vector<std::string> names();
// Names are matched exactly.
const Entry* find(std::string_view name);
// A new object, or none for an unknown name.
std::shared_ptr<App> make(std::string_view name);

} // namespace Apps
