#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "lib/ruby/alarm.h"
#include "lib/ruby/collector.h"
#include "lib/ruby/fiber.h"
#include "lib/ruby/fiber_switches.h"
#include "lib/ruby/finalizers.h"
#include "lib/ruby/held_memory.h"
#include "lib/ruby/host.h"
#include "lib/ruby/memory_reserve.h"
#include "lib/ruby/program_owner.h"
#include "lib/ruby/standard_streams.h"
#include "lib/ruby/stops.h"
#include "lib/ruby/system_calls.h"
#include "lib/ruby/task_step.h"

namespace Tessarine {

// What the scheduler of tasks needs of the interpreter, and all that it asks of it. The scheduler is the interpreter's
// Host, which it plugs in, and points the interpreter at the calls of the task that runs; a task runs for a
// ProgramOwner, and each of its steps is a TaskStep. Beyond that it asks which fibers a program may make a task of and
// which one runs now, whether a task's own fiber may be left, how a stop goes on from inside a bound call, what is
// left of the finalizers and for whom, what the memory reserve holds, and for a collection when memory runs short. What
// a Ctrl+C raises is Stopped. A task is a Fiber.
class Scheduling {
public:
    Scheduling() = delete;

    // Plugs the scheduler in, and answers the host that it replaces.
    static Host* set_host(Host* host) { return Tessarine::set_host(host); }
    // The calls of the task that runs, which the scheduler points at its own between steps; the setter answers those
    // that it replaces.
    static const SystemCalls& running_calls() { return *Tessarine::running_calls; }
    static SystemCalls* set_running_calls(SystemCalls* calls) { return std::exchange(Tessarine::running_calls, calls); }

    // Why a task may not be made of the fiber, if it may not (see refusal()).
    static std::optional<std::string_view> refusal_to_adopt(Raw fiber) { return refusal(fiber, Entry::ADOPT); }
    static Raw current_fiber() { return Tessarine::current_fiber(); }
    static bool switching_fibers() { return Tessarine::switching_fibers(); }
    static bool in_place_of_task_fiber() { return Tessarine::in_place_of_task_fiber(); }
    static bool relay_pause() { return Tessarine::relay_pause(); }
    // For native code under a bound method that waits (see stop_from_call()).
    static void stop_from_call(Verdict verdict) { Tessarine::stop_from_call(verdict); }
    static void ring_alarm() { Tessarine::ring_alarm(); }

    // The program of the system's own tasks, which keep the interpreter's STDOUT and STDERR.
    static ProgramOwner::Held system_program() { return ProgramOwner::make(StandardStreams::Owner::SYSTEM); }

    static bool run_finalizer(const ProgramOwner* program) { return Tessarine::run_finalizer(program); }
    static std::vector<ProgramOwner::Kept> finalizer_programs() { return Tessarine::finalizer_programs(); }
    static bool finalizers_left(const ProgramOwner* program) { return Tessarine::finalizers_left(program); }
    static void drop_finalizers(const ProgramOwner* program) { Tessarine::drop_finalizers(program); }
    static void drop_finalizers() { Tessarine::drop_finalizers(); }

    static void collect_garbage() { Tessarine::collect_garbage(); }
    static void collect_garbage_giving_back_empty_pages() { Tessarine::collect_garbage_giving_back_empty_pages(); }
    static void take_back_ended_programs_places() { Tessarine::take_back_ended_programs_places(); }
    // What the memory reserve holds, which counts as free, how many times it has been given up, and whether it is
    // set aside again.
    static size_t reserve_bytes() { return MemoryReserve::bytes_held(); }
    static size_t reserve_draws() { return MemoryReserve::draws(); }
    static bool reserve_held() { return MemoryReserve::held(); }
    // What the code that runs leaves free for the floors of the programs but its own (see HeldMemory).
    static int64_t kept_for_other_programs() { return HeldMemory::kept_for_others(); }
    static int64_t held_by_programs() { return HeldMemory::held_by_programs(); }
    static bool a_program_past_its_floor() { return HeldMemory::any_past_floor(); }
    static bool program_runs() { return HeldMemory::program_runs(); }
    static bool within_floor() { return HeldMemory::within_floor(); }
    static int64_t take_left_by_ended_programs() { return HeldMemory::take_left_by_ended(); }
};

} // namespace Tessarine
