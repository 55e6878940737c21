#include "lib/ruby/task_step.h"

#include <utility>

#include "lib/ruby/tessarine.h"

namespace Tessarine {
namespace {

// Between steps the fiber is left where it was preempted, or in a switch that comes back in some later step, if ever,
// and with nothing for it to lose.
SystemCalls& begun(SystemCalls& calls) noexcept {
    calls.switching = 0;
    calls.stops.begin_step();
    return calls;
}

} // namespace

TaskStep::TaskStep(SystemCalls& calls, ProgramOwner::Held program, bool interpreted) noexcept
    : calls_(begun(calls)),
      outer_calls_(std::exchange(running_calls, &calls)),
      program_(std::move(program)),
      interpreting_(interpreted),
      settings_(calls),
      streams_(program_->streams()) {}

TaskStep::~TaskStep() {
    if (calls_.stops.end_step())
        drop_queued_aborts();
    running_calls = outer_calls_;
}

} // namespace Tessarine
