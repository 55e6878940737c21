#pragma once

#include <vector>

#include "lib/system/apps.h"

// The table of the built-in apps, in the order in which the start menu and the desktop show them.
std::vector<Apps::Entry> built_in_apps();
