/*
 * Lists, measures and changes the files of the store, and tells RecentFiles of the names that are
 * created, renamed or removed. names() makes the listing, while signature() gives a string to
 * compare with an earlier one, to learn whether to list again.
 */
#include "apps/files/file_catalog.h"

#include <algorithm>

#include <fmt/core.h>

#include "apps/files/recent_files.h"
#include "lib/base/text.h"
#include "lib/storage/file_store.h"
#include "lib/system/velmar.h"

using Velmar::files;

bool FileFilter::passes(const std::string& name) const {
    if (recent)
        return std::ranges::count(RecentFiles::names(), name) > 0;
    // Kinds are compared by address, which works because of() answers references to the shared
    // objects. A filter with no kind passes every name.
    return !kind || kind == &FileKind::of(name);
}

std::vector<std::string> FileCatalog::names(const FileFilter& filter, std::string_view query, FileOrder order) {
    const std::string wanted = Text::downcase(query);
    std::vector<std::string> names = filter.recent ? RecentFiles::names() : files().names();
    std::erase_if(names, [&](const std::string& name) {
        // The existence check matters for the recent names, which come from a list of their own
        // and not from the store.
        return !files().exist(name) || !filter.passes(name) || !Text::contains(Text::downcase(name), wanted);
    });
    if (filter.recent)
        return names;
    // Files of equal size keep the order they came in, but a descending order reverses them as
    // well: sizes 5, 5, 9 of a, b, c are listed as c, b, a.
    if (order.by_size)
        std::ranges::stable_sort(names, {}, size_of);
    if (order.descending)
        std::ranges::reverse(names);
    return names;
}

std::string FileCatalog::signature() {
    const std::vector<std::string> names = files().names();
    // The version is included because the recent files can change while the names and sizes in the
    // store stay the same.
    return fmt::format("{}:{}:{}", Text::join(names, "/"), total_bytes(names), RecentFiles::version());
}

int64_t FileCatalog::size_of(std::string_view name) {
    return std::ssize(files().read(name));
}

int64_t FileCatalog::total_bytes(std::span<const std::string> names) {
    int64_t total = 0;
    for (const std::string& name : names)
        total += size_of(name);
    return total;
}

std::string FileCatalog::human_size(int64_t bytes) {
    if (bytes < KIB)
        return fmt::format("{} B", bytes);
    const auto amount = static_cast<double>(bytes);
    return bytes < MIB ? fmt::format("{:.1f} KB", amount / KIB) : fmt::format("{:.1f} MB", amount / MIB);
}

std::string FileCatalog::create() {
    const std::string name = files().unused_name("untitled.txt", "-");
    files().write(name, "");
    RecentFiles::remember(name);
    return name;
}

std::string FileCatalog::duplicate(const std::string& name) {
    const std::string copy = files().unused_name(name, "-", "-copy");
    // Only the copy is written, under a name that the store gives as unused. It is not added to
    // the recent files here.
    files().write(copy, files().read(name));
    return copy;
}

void FileCatalog::rename(const std::string& old_name, const std::string& new_name) {
    files().rename(old_name, new_name);
    RecentFiles::forget(old_name);
    RecentFiles::remember(new_name);
}

void FileCatalog::remove(const std::string& name) {
    files().remove(name);
    RecentFiles::forget(name);
}
