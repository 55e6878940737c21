#pragma once

#include <vector>

#include "lib/ruby/program_owner.h"

// Finalizers, which Ruby would run where no alarm comes: each runs in a task, for the program that defined it.
namespace Tessarine {

// Has ObjectSpace.define_finalizer keep a stand-in that queues the finalizer when Ruby would call it, and
// ObjectSpace.undefine_finalizer remove only those of the program that calls it.
void keep_finalizers_stoppable();

// The queues of the finalizers that are due, one for each program that has any, are kept here for the scheduler's
// FinalizerTasks (lib/sched/finalizer_tasks.h), which owns them with the tasks that run them: only it takes from them.
//
// Calls the oldest of the finalizers that are due of those the program defined (nullptr: those that no program
// defined), if there is one, and answers whether there was. What it raises comes out as from eval(). Without a host,
// Ruby calls them at the end of a collection, as it would.
bool run_finalizer(const ProgramOwner* program);
// The programs that have finalizers due, oldest first, which they are to run for and which last until then; nullptr
// for those that no program defined.
std::vector<ProgramOwner::Kept> finalizer_programs();
// Whether the program has finalizers due, or left for its end.
bool finalizers_left(const ProgramOwner* program);
// Forgets those that are due of the program, or of all.
void drop_finalizers(const ProgramOwner* program);
void drop_finalizers();

} // namespace Tessarine
