#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/base/program_mark.h"
#include "lib/ruby/convert.h"
#include "lib/ruby/stops.h"

// The embedded Ruby interpreter. There is one, so definitions last across calls and sessions. What Ruby code raises
// comes out of these functions as an Error with its class name and message.
namespace Tessarine {

constexpr std::string_view STOPPED = "stopped with Ctrl+C";

// What Ctrl+C raises.
struct Stopped : Error {
    Stopped() : Error("Interrupt", std::string(STOPPED)) {}
};

inline bool is_interrupt(const Error& failure) {
    return failure.class_name() == "Interrupt";
}

// The calls from a task's Ruby code into the system's code, which may run other Ruby code (a live app's, an app that
// is built) and swallow what is raised there. So many are made that every bound
// method counts itself in here, without asking the host.
//
// It also knows the fibers on which the system's code is in the middle of something: a bound method, or a bracket
// or hold of the host's. Ruby code that runs meanwhile may resume other fibers and be resumed back, but it may not
// leave such a fiber, since what the call holds and counts would then outlive it or reach another task. A yield or a
// transfer that would do so raises FiberError in the code that tries it.
struct SystemCalls {
    int depth = 0;
    // The stops typed for the task, and what they set under way.
    Stops stops;
    // Switches of the task's own fiber to another and back that have not come back yet in this step of the task.
    int switching = 0;
    // The fibers of the task's open evaluations, innermost last. A throw finds its catch only on the fiber that made
    // it.
    std::vector<Raw> interpreting;
    // The innermost running one of those fibers that stands in for the task's own, since that is what waits for it:
    // its code may pause and be preempted as the task's own may. A stand-in yields to its interpret() then, which is
    // told so by its fiber, and has the task's fiber yield in its turn.
    Raw task_stand_in = RAW_NIL;
    Raw relayed_by = RAW_NIL;
    // A fiber has given the processor back to its resumer, which does not have it yet: the alarms that Ruby handles on
    // the way are not for the native code that waits there.
    bool returning = false;
    // An allocation of the task's failed and was given the memory reserve, which the task has yet to be told of.
    bool memory_drawn = false;
    void forget_evaluation(Raw fiber) noexcept;

    // A bound method begins, unless there is no memory to note it, and ends. The end answers the depth left. Every
    // bound call comes through both, so they cost one call between them: only Ruby makes a bound call, and so the
    // interpreter has started.
    bool begin_call() noexcept;
    int end_call() noexcept {
        unpin();
        return --depth;
    }
    // The current fiber may not be left until as many unpin() have come. False when there was no memory for it.
    bool pin() noexcept;
    bool pin(Raw fiber) noexcept;
    void unpin() noexcept {
        if (!pins.empty() && --pins.back().count == 0)
            pins.pop_back();
    }
    bool pinned(Raw fiber) const;
    bool any_pinned() const { return !pins.empty(); }
    // Whether the fiber is one that the task's calls or evaluations are open on, or stands in for the task's own.
    bool holds(Raw fiber) const;
    // The task has been killed while its code waited: its own fiber and those of its open calls are dead to every
    // program from then on, as those that its stops give up are, since the native frames that they would return to
    // are gone with the task.
    void give_up_for_killed_task(Raw task_fiber) const noexcept;

    // Innermost last. Only the innermost fiber runs, so they end in the order in which they began.
    struct Pin {
        Raw fiber;
        int count;
    };
    std::vector<Pin> pins;
};

// The running task's calls, which the host points at.
inline SystemCalls calls_of_no_task;
inline SystemCalls* running_calls = &calls_of_no_task;

// Whose a fiber is, as far as a program's code may go into it.
enum class FiberOwner {
    NONE,         // a fiber that programs made and pass around, which any of them may use
    RUNNING_TASK, // the running task's own fiber, which its code may switch back to
    TASK,         // some task's own, or one that a task's calls are open on or that stands in for a task's own
};

// What the interpreter needs of the scheduler.
class Host {
public:
    using Verdict = Tessarine::Verdict;

    virtual ~Host() = default;

    // Asked at every timer tick in Ruby code, on that code's fiber. It may yield before it answers.
    virtual Verdict alarm() = 0;
    // Lets a moment pass for code that waits, and raises Stopped when it should wait no longer.
    virtual void pause() = 0;
    // Whether the current fiber is a task's own, and not one that Ruby code resumes itself.
    virtual bool on_task_fiber() const = 0;
    // Ask refusal() instead: it is the one place that says which fibers a program may go into.
    virtual FiberOwner owner_of(Raw fiber) const = 0;
    // Whether the code that runs now is an interpreted task's, on its own fiber: there it is preempted, and given up
    // with the task.
    virtual bool in_interpreted_task() const = 0;
    // Ruby code has printed this much more. It may yield, so that the console is emptied.
    virtual void printed(size_t bytes) = 0;
    virtual void enter_interpreter() = 0;
    virtual void leave_interpreter() = 0;
    // Asked when the outermost of the SystemCalls returns to the task's code, after a stop was raised inside or with
    // an Interrupt on its way out. Answers whether to raise Interrupt there, for a stop that was swallowed inside.
    virtual bool back_from_system(bool interrupted) = 0;
    // A finalizer is due. run_finalizer() should be called soon, by a task that may be preempted and stopped.
    virtual void finalizer_due() noexcept = 0;
    // The program that the code running now runs for. A finalizer that the code defines runs for it too.
    virtual ProgramMark::Held running_program() const { return {}; }
};

// For native code under a bound method that waits: a verdict of the host's to abort or give up goes on from the bound
// method's return, and every verdict but CONTINUE throws Stopped here.
void stop_from_call(Verdict verdict);

// Takes every abort out of the queue of interrupts that every task shares. Ends a step in which one was raised.
void drop_queued_aborts() noexcept;

// How a program's code would go into a fiber: by a switch (a resume, a transfer, a raise, an enumerator's next value),
// or by having a task made of it.
enum class Entry { SWITCH, ADOPT };
// Why the code may not go into the fiber, if it may not. A fiber given up (see give_up_fibers) is dead to every
// program. One that is a task's own, or that a task's calls wait for, or the one that the interpreter started on, which
// steps the tasks, would run that task's native frames, and its code, in another's step: only a switch back to the
// running task's own fiber, or a raise in the current one, is the code's own business. A fiber in the middle of a
// transfer of its own is gone back into by a transfer or a raise, but no resume starts it, and so no task is made of
// it. Every way into a fiber asks here.
std::optional<std::string_view> refusal(Raw fiber, Entry entry);

// The fiber that runs now. Asking allocates nothing.
Raw current_fiber();
// Whether the running task's own fiber is in the middle of a switch to another and back, where it must not be left.
bool switching_fibers();
// Whether the current fiber is the running task's own, or the fiber of an evaluation that stands in for it while the
// native code that the task's fiber runs waits there: preempted, it hands the processor on through that code.
bool in_place_of_task_fiber();

// Answers the host that it replaces.
Host* set_host(Host* host);

// Starts the interpreter, unless it runs already. Its first use does that too.
void start();

// Evaluates source text at the top level, with local variables of its own. Messages name it by the file name.
Value eval(std::string_view source, std::string_view file_name = "(eval)");
// The same for code that holds up its caller's task: Ctrl+C is read ahead for it.
Value run(std::string_view source, std::string_view file_name = "(eval)");

Value call_raw(const Value& object, const char* method, std::initializer_list<Raw> arguments);

template <typename... Arguments>
Value call(const Value& object, const char* method, const Arguments&... arguments) {
    return call_raw(object, method, {Convert<Arguments>::to_ruby(arguments)...});
}

// A console's state: its local variables, its unfinished input and whether it has closed. Copies share it.
class Session {
public:
    Session();

    // The line's output, a line break and the next prompt; or the prompt alone. None once the session has closed.
    std::optional<std::string> feed(std::string_view line) const;

private:
    Value session_;
};

// feed() for a line that holds up its caller's task.
std::optional<std::string> run_line(const Session& session, std::string_view line);
// Whether a session's reply tells of Ctrl+C.
bool stopped(std::string_view reply);

// Calls the oldest of the finalizers that are due, if there is one, and answers whether there was. What it raises comes
// out as from eval(). Without a host, Ruby calls them at the end of a collection, as it would.
bool run_finalizer();
// The program that defined the finalizer that run_finalizer() runs next, which it is to run for and which lasts until
// then; nobody's if none is due or no program defined it.
ProgramMark::Noted due_finalizer_program();
// Forgets those that are due.
void drop_finalizers();

int64_t collections();
// Collects everything unreachable and hands the freed pages back to the kernel.
void collect_garbage();

// While one of these says so, the running code counts as the user's: see HW::hw_set_interpreting.
class [[nodiscard]] Interpreting {
public:
    explicit Interpreting(bool interpreting);
    Interpreting(const Interpreting&) = delete;
    ~Interpreting();

private:
    bool before_;
};

} // namespace Tessarine
