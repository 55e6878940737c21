#pragma once

#include "lib/ruby/program_owner.h"

// Finalizers, which Ruby would run where no alarm comes: each runs in a task, for the program that defined it.
namespace Tessarine {

// Has ObjectSpace.define_finalizer keep a stand-in that queues the finalizer when Ruby would call it.
void keep_finalizers_stoppable();

// Calls the oldest of the finalizers that are due, if there is one, and answers whether there was. What it raises comes
// out as from eval(). Without a host, Ruby calls them at the end of a collection, as it would.
bool run_finalizer();
// The program that defined the finalizer that run_finalizer() runs next, which it is to run for and which lasts until
// then; nobody's if none is due or no program defined it.
ProgramOwner::Noted due_finalizer_program();
// Forgets those that are due.
void drop_finalizers();

} // namespace Tessarine
