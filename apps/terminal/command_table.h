#pragma once

#include <span>

#include "apps/terminal/command.h"

// Every command of the terminal, in the order in which `help` lists them.
namespace CommandTable {

std::span<const Command> all();
const Command* find(std::string_view name);

} // namespace CommandTable
