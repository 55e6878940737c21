#pragma once

#include "apps/terminal/command.h"

// The commands that put the scheduler, the processor, the collector and the exceptions through their paces.
namespace DemoCommands {

Command::Handler spawn, fib, churn, raise;

} // namespace DemoCommands
