#pragma once

#include "lib/ruby/interpreting.h"
#include "lib/ruby/program_owner.h"
#include "lib/ruby/standard_streams.h"
#include "lib/ruby/system_calls.h"

namespace Tessarine {

// What the interpreter does around one step of a task, all in one place, so that the scheduler asks it no more: the
// task's calls become the running ones, its code counts as the user's if it is interpreted, and what its program has
// of the interpreter is put in force. At the end the stops typed for the task end their step, an abort that one of
// them queued is taken out of the queue that every task shares, what the program set is kept and what was in force
// outside comes back.
class [[nodiscard]] TaskStep {
public:
    TaskStep(SystemCalls& calls, ProgramOwner::Held program, bool interpreted) noexcept;
    TaskStep(const TaskStep&) = delete;
    ~TaskStep();

private:
    SystemCalls& calls_;
    SystemCalls* outer_calls_;
    // Held through the step, whatever the step gives its task to run for.
    ProgramOwner::Held program_;
    Interpreting interpreting_;
    // The settings first: the streams put the program's own STDIN where they left Ruby's default.
    ProgramOwner::Step settings_;
    StandardStreams::Entered streams_;
};

} // namespace Tessarine
