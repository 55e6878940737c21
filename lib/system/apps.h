#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class App;

// The registry of the built-in apps. Its table lies with the start-up code, which alone knows them all.
namespace Apps {

// Where the user finds an app.
enum class Place { EVERYWHERE, MENU_ONLY, LAUNCHER };

struct Entry {
    std::string_view name;
    std::shared_ptr<App> (*make)();
    Place place;
};

template <typename Kind>
constexpr Entry entry(std::string_view name, Place place = Place::EVERYWHERE) {
    return {name, []() -> std::shared_ptr<App> { return std::make_shared<Kind>(); }, place};
}

void set_table(std::vector<Entry> table);
// In the order of the start menu.
std::span<const Entry> table();

std::vector<std::string> names();
// Names are matched exactly.
const Entry* find(std::string_view name);
// A new object, or none for an unknown name.
std::shared_ptr<App> make(std::string_view name);

} // namespace Apps
