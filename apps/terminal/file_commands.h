#pragma once

#include "apps/terminal/command.h"

// The commands over the file store. Those that change files print nothing when they succeed.
namespace FileCommands {

Command::Handler ls, cat, write, cp, mv, rm, grep, edit;

// The text of the file that an argument names; ArgumentError if there is none.
std::string file_text(const std::string& name);

} // namespace FileCommands
