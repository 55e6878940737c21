#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "lib/live/share_link.h"
#include "lib/system/apps.h"

// The table of the built-in apps, in the order in which the start menu and the desktop show them.
std::vector<Apps::Entry> built_in_apps();
// The games that the games' launcher lists, which the start menu and the desktop leave to it.
std::span<const std::string_view> launcher_games();

// What a share link asks of these apps.
ShareLink::Hooks share_link_hooks();
