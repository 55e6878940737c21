#pragma once

#include <csignal>
#include <optional>

#include "boot/byte_queue.h"
#include "boot/primitives.h"

// What the kernel keeps for the one process that it runs, as Linux would.
struct Process {
    static constexpr uint64_t STACK_BYTES = 8 << 20;

    void (*alarm_handler)(int) = nullptr;
    void (*fault_handler)(int, siginfo_t*, void*) = nullptr;
    Address alternate_stack_top = 0;
    // See HW::hw_set_interpreting.
    volatile bool interpreting = false;
    // See HW::hw_keep_for_other_programs: negative where the system's code runs.
    volatile int64_t kept_for_others = -1;
    // See HW::hw_keep_from_mappings.
    volatile int64_t kept_from_mappings = 0;
    // See HW::hw_stacks_leave_floors.
    volatile bool stacks_leave_floors = false;
    ByteQueue<256 * 1024> console;
    // See HW::hw_count_processor_time.
    std::optional<HW::ProcessorTime> processor_time;

    // Has the user's Ruby code, if that is what runs, consult the scheduler at its next safe point.
    void ring_alarm() const;
};

extern constinit Process process;

// Builds the stack that a new Linux process would find, and enters the C library.
[[noreturn]] void launch_process();
