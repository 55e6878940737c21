#pragma once

#include "lib/sched/scheduler.h"
#include "lib/system/velmar.h"

// Marks the work of a command that holds up the desktop: while one of these lives, Ctrl+C is read ahead.
class [[nodiscard]] Stoppable {
public:
    Stoppable() { Velmar::sched().enter_interpreter(); }
    Stoppable(const Stoppable&) = delete;
    ~Stoppable() { Velmar::sched().leave_interpreter(); }
};
