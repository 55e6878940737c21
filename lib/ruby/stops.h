#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "lib/base/error.h"

// What the scheduler makes of interpreted code at an alarm or a pause.
namespace Tessarine {

constexpr std::string_view STOPPED = "stopped with Ctrl+C";
// What a program's Velmar.sched.stop of a task says there, since no Ctrl+C came.
constexpr std::string_view STOPPED_BY_CALL = "stopped by Velmar.sched.stop";
// What the closing of the window that a program runs in says there: it hangs up, as a terminal does.
constexpr std::string_view HUNG_UP = "its window was closed";

// What a stop raises: Interrupt, with what stopped the running code as its message.
struct Stopped : Error {
    Stopped();
    explicit Stopped(std::string_view why) : Error("Interrupt", std::string(why)) {}
};

inline bool is_interrupt(const Error& failure) {
    return failure.class_name() == "Interrupt";
}

enum class Verdict {
    CONTINUE,
    INTERRUPT,     // raise Interrupt in the code
    ABORT,         // leave the code past its rescue clauses
    GIVE_UP_TASK,  // the task has been killed: give up its fibers, and run none of its Ruby further
    GIVE_UP_CALL,  // the same for the call that holds up a task of the system's, which goes on
    OUT_OF_MEMORY, // raise NoMemoryError in the code
};

// The Ctrl+C typed for one task, from the first to the end of what they stopped: it is the only place that keeps
// them. Each raises Interrupt in the code, which may rescue it. The task's own code is preempted, and gives the machine
// back whatever it does; but code that the system runs for the task, or that holds the processor, is left past its
// rescue clauses at the next stop, and at the third the task is ended, or the call that holds up a task of the
// system's, however much Ruby it had yet to run.
//
// Two things are kept. What the stops ask of the code, which they ask of the task (a Terminal's Ctrl+C, through
// Scheduler::stop) or of the code that holds the processor (a Ctrl+C read ahead, counted over its stretch); and what is
// under way in the code that they reached. Each transition is one function below, and stops.cpp has their table.
class Stops {
public:
    static constexpr int BEFORE_ABORT = 2, BEFORE_GIVING_UP = 3;

    // What the stops typed for the task ask of its code, each further than the one before.
    enum class Asked {
        NOTHING,
        INTERRUPT,       // Interrupt at the code's next alarm or pause
        INTERRUPT_AGAIN, // code that the system ran for the task had it, and may have swallowed it: the task's own code
                         // has it again when the call returns
        ABORT,           // a stop came after that: the code aside is left past its rescue clauses at its next alarm
    };
    // What is under way in the code, each taking over from the one before.
    enum class Exit {
        NONE,
        ABORT,        // an abort, on its way out of the task's innermost evaluation
        GIVE_UP_CALL, // the fibers of the call that holds up a task of the system's, up to its outermost evaluation
        GIVE_UP_TASK, // the fibers of a killed task, up to its own
    };

    Asked asked() const { return asked_; }
    Exit exit() const { return exit_; }

    // Nothing is asked that a bound method's return must answer, and nothing is under way.
    bool calm() const { return exit_ == Exit::NONE && asked_ < Asked::INTERRUPT_AGAIN; }
    bool aborting() const { return exit_ == Exit::ABORT; }
    bool giving_up() const { return exit_ >= Exit::GIVE_UP_CALL; }

    // Ctrl+C typed for the task, or a stop for what `why` says, which outlives the task: the Interrupt that a stop
    // raises tells what the last one asked for stopped the code. Every Ctrl+C counts, whatever the code rescued.
    void ask(std::string_view why = STOPPED);
    // Two Ctrl+C have come: what the code has yet to run is left, but for its ensure clauses.
    bool left() const { return typed_ >= BEFORE_ABORT; }
    // The window that the task's program runs in has closed: its code is left past its rescue clauses at the next
    // alarm or pause, as at a second Ctrl+C, but its end runs, where the hang-up comes as a stop. It counts as one
    // stop, and as no Ctrl+C.
    void hang_up();
    bool hung_up() const { return hung_up_; }
    std::string_view why() const { return why_; }
    // Ctrl+C read ahead for the code that holds the processor, and the start of a stretch of such code.
    void count_read_ahead() { ++read_ahead_; }
    void begin_stretch() { read_ahead_ = 0; }

    // Whether to raise the stop asked for, wherever the code is: the task's own code takes it, while code that the
    // system runs for the task has it once.
    bool take(bool in_own_code);
    // What the stops asked so far make of the code at an alarm or a pause, once take() has answered `stop`. The
    // read-ahead counts only where the code holds the processor; an interpreted task is to be killed at GIVE_UP_TASK.
    Verdict verdict(bool stop, bool interpreted, bool read_ahead_counts);
    // A bound method returns to the task's own code, after a stop was raised inside it. Answers whether to raise
    // Interrupt there, for a stop that was swallowed inside.
    bool back_in_own_code(bool interrupted);

    // An abort is raised, or the fibers are to be given up as far as `how` says. A giving up is never cut short by an
    // abort or by a lesser one.
    void abort();
    void give_up(Exit how);
    // The innermost evaluation has caught what an abort threw: answers whether one was under way, which goes on as
    // Stopped from there.
    bool land_abort();
    // The outermost evaluation of a call that was given up has ended: the task goes on.
    void end_giving_up_call();

    // The program's end runs from here, with what a process runs at its exit: every stop counts there, whatever its
    // code rescues, so that the second leaves the rest of it and the third ends the task. A stop that ended the
    // program's code counts as the first, when `stopped` says so.
    void begin_end(bool stopped);
    void end_end() { ending_ = false; }
    // The program's end goes on here, in another task, after so many stops that counted in it before: every stop
    // counts from now on as there.
    void go_on_with_end(int counted);
    // What was asked of the code that ran before is done with: the code after has none of it.
    void settle();

    // A step of the task begins and ends; the end answers whether an abort was raised in it.
    void begin_step() { aborted_in_step_ = false; }
    bool end_step() { return std::exchange(aborted_in_step_, false); }

private:
    Asked asked_ = Asked::NOTHING;
    std::string_view why_ = STOPPED;
    // Stops typed for the task since its own code last had one.
    int unheeded_ = 0;
    // Ctrl+C typed for the task, from its start: the task's own code may rescue the first, but not the second.
    int typed_ = 0;
    int read_ahead_ = 0;
    Exit exit_ = Exit::NONE;
    bool aborted_in_step_ = false;
    bool ending_ = false;
    bool hung_up_ = false;
};

} // namespace Tessarine
