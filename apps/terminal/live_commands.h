#pragma once

#include "apps/terminal/command.h"

// The commands that run the user's Ruby and manage live apps.
namespace LiveCommands {

Command::Handler irb, run, install, uninstall, examples;

} // namespace LiveCommands
