#pragma once

#include <memory>
#include <string>

#include "lib/base/program_mark.h"
#include "lib/platform/hw.h"
#include "lib/ruby/scheduling.h"
#include "lib/sched/console.h"
#include "lib/sched/hog_watch.h"

// A process id. They count from 1 and are never used twice.
using Pid = int64_t;

// A fiber in the scheduler's list, with its name and its accounts. It stays safe to hold after it has ended.
class Task {
public:
    enum class Kind {
        NATIVE,      // the system's own code, which yields by itself
        SYSTEM,      // the same, and it cannot be killed
        INTERPRETED, // Ruby code, which is preempted and can be stopped
    };

    Task(Pid pid, std::string name, std::unique_ptr<Fiber> fiber, Kind kind, std::weak_ptr<OutputSink> sink = {},
         Tessarine::ProgramOwner::Held program = Tessarine::ProgramOwner::make());

    Pid pid() const { return pid_; }
    const std::string& name() const { return name_; }
    bool interpreted() const { return kind_ == Kind::INTERPRETED; }
    bool is_system() const { return kind_ == Kind::SYSTEM; }
    int64_t runs() const { return runs_; }
    Ticks busy_ticks() const { return busy_ticks_; }
    const std::weak_ptr<OutputSink>& sink() const { return sink_; }
    // The program it runs for, until it ends.
    const Tessarine::ProgramOwner::Held& program() const { return program_; }
    // Ctrl+C was asked for it, and its own code has not had the Interrupt yet.
    bool stop_asked() const { return watch_.system_calls().stops.asked() != Tessarine::Stops::Asked::NOTHING; }
    // The window that its program runs in was closed on it.
    bool hung_up() const { return watch_.system_calls().stops.hung_up(); }
    // Those that came during its current step.
    int alarms() const { return alarms_; }
    // When set, called in each step once it has begun and before the task's fiber is resumed: where the timer's tick
    // may land, for a test to have an alarm due there.
    static inline void (*on_resuming)() = nullptr;

    bool alive() const;
    // False while its code runs in a fiber or enumerator of its own making, where a yield would miss the scheduler.
    bool on_own_fiber() const;

private:
    friend class Scheduler;

    void step();
    void end();

    Pid pid_;
    std::string name_;
    std::unique_ptr<Fiber> fiber_;
    Kind kind_;
    std::weak_ptr<OutputSink> sink_;
    Tessarine::ProgramOwner::Held program_;
    HogWatch watch_;
    bool killed_ = false;
    int alarms_ = 0;     // in the current step
    size_t printed_ = 0; // likewise
    Ticks step_began_ = 0;
    // Its last step was ended by the scheduler, its program's slice over, rather than by a sleep, a wait or a yield of
    // its own. One that has yet to run waits behind those that may be woken, as if it had been.
    bool preempted_ = true;
    // A stop was asked for it between its steps: its next one begins with the alarm due.
    bool alarm_due_ = false;
    // When its last step began, or it was made, counted in the scheduler's steps; and the last round in which its
    // program had its slice.
    int64_t turn_ = 0;
    int64_t sliced_in_ = 0;
    int64_t runs_ = 0;
    Ticks busy_ticks_ = 0;
};
