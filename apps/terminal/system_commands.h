#pragma once

#include "apps/terminal/command.h"

// The commands that show and steer the system and the terminal itself.
namespace SystemCommands {

Command::Handler help, open, echo, ps, kill, mem, lspci, date, history, clear, reboot;

} // namespace SystemCommands
