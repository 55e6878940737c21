#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The names last opened, made or renamed in any Files window. They are not saved, and may outlive their files.
namespace RecentFiles {

constexpr int LIMIT = 20;

// Newest first.
const std::vector<std::string>& names();
// Counts the changes, so that a window notices those of another.
int64_t version();

void remember(std::string name);
void forget(std::string name);

} // namespace RecentFiles
