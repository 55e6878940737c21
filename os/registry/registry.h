#pragma once

#include <vector>

#include "lib/live/share_link.h"
#include "lib/system/apps.h"

// The table of the built-in apps, in the order in which the start menu and the desktop show them.
std::vector<Apps::Entry> built_in_apps();

// What a share link asks of these apps.
ShareLink::Hooks share_link_hooks();
