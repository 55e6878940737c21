/*
 * Keeps the table of built-in apps in variables of this file and answers lookups by searching it
 * from front to back. Until set_table runs, both lists are empty and no name is found.
 */
#include "lib/system/apps.h"

#include <algorithm>

namespace {

std::vector<Apps::Entry> entries;
std::span<const std::string_view> grouped;

} // namespace

void Apps::set_table(std::vector<Entry> table, std::span<const std::string_view> grouped_in_launcher) {
    entries = std::move(table);
    grouped = grouped_in_launcher;
}

std::span<const Apps::Entry> Apps::table() {
    return entries;
}

std::span<const std::string_view> Apps::grouped_in_launcher() {
    return grouped;
}

bool Apps::is_grouped_in_launcher(std::string_view name) {
    return std::ranges::find(grouped, name) != grouped.end();
}

std::vector<std::string> Apps::names() {
    std::vector<std::string> names;
    for (const Entry& entry : entries)
        names.emplace_back(entry.name);
    return names;
}

// The pointer leads into the table itself, so it must not be kept across a set_table, which
// replaces the entries.
const Apps::Entry* Apps::find(std::string_view name) {
    const auto found = std::ranges::find(entries, name, &Entry::name);
    return found == entries.end() ? nullptr : &*found;
}

std::shared_ptr<App> Apps::make(std::string_view name) {
    const Entry* entry = find(name);
    return entry ? entry->make() : nullptr;
}
