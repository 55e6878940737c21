/*
 * Keeps one list of names and one change counter for the whole process, so that all windows share
 * them.
 */
#include "apps/files/recent_files.h"

#include "lib/base/numbers.h"

namespace {

std::vector<std::string> recent;
int64_t changes = 0;

} // namespace

const std::vector<std::string>& RecentFiles::names() {
    return recent;
}

int64_t RecentFiles::version() {
    return changes;
}

void RecentFiles::remember(std::string name) {
    // Dropping an earlier entry first keeps names unique and raises the version. The list then
    // grows by at most one, so a single pop restores the limit.
    forget(name);
    recent.insert(recent.begin(), std::move(name));
    if (count_of(recent) > LIMIT)
        recent.pop_back();
}

void RecentFiles::forget(std::string name) {
    std::erase(recent, name);
    ++changes;
}
