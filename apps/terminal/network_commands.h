#pragma once

#include "apps/terminal/command.h"

// The commands that use the network. All but ifconfig return at once, and their lines follow as things happen.
namespace NetworkCommands {

Command::Handler ifconfig, ping, host, curl, weather, ntp, tcpdump;

} // namespace NetworkCommands
