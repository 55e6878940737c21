#pragma once

#include <exception>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/base/program_mark.h"
#include "lib/ruby/collector.h"
#include "lib/ruby/convert.h"
#include "lib/ruby/fiber_switches.h"
#include "lib/ruby/finalizers.h"
#include "lib/ruby/host.h"
#include "lib/ruby/interpreting.h"
#include "lib/ruby/session.h"
#include "lib/ruby/stops.h"
#include "lib/ruby/system_calls.h"

// The embedded Ruby interpreter. There is one, so definitions last across calls and sessions. What Ruby code raises
// comes out of these functions as an Error with its class name and message.
namespace Tessarine {

// Takes every abort out of the queue of interrupts that every task shares. Ends a step in which one was raised.
void drop_queued_aborts() noexcept;
// What the queue holds as a task is preempted is that task's: Ruby queues a deadlock's error and answers the alarm,
// which preempts it, before it looks in the queue. The next task to look there would have it otherwise, and another
// program's error would end its wait or its code. So it is set aside while the others run and put back as the task
// goes on; an abort stays, for its step to drop. Where memory is short for the setting aside, the queue stays as it
// was.
Raw set_aside_queued_interrupts() noexcept;
void put_back_queued_interrupts(Raw aside) noexcept;
// So are the masks that Ruby's own code has put on the thread's interrupts as a task gives the processor up: Kernel#p
// holds off what is queued while it writes, through a `write` that may pause, or have the window catch up. Left on,
// they would hold off the deadlock errors of every other task's waits, which then wait for ever as their errors pile
// up in the queue; and a task ended there, whose ensure clauses never run, would leave them on for good. So they go
// aside on the task's own stack, and with it if it is killed. Where memory is short for the setting aside, they stay.
Raw set_aside_interrupt_masks() noexcept;
void put_back_interrupt_masks(Raw aside) noexcept;

// Starts the interpreter, unless it runs already. Its first use does that too.
void start();
// Loads the files of Ruby's own library that the interpreter itself requires, before any program runs. The desktop
// does so once its first frame is up; without it, the methods that require them raise LoadError.
void load_own_library();

// Evaluates source text at the top level, with local variables of its own. Messages name it by the file name.
Value eval(std::string_view source, std::string_view file_name = "(eval)");
// Runs a program's source as Ruby runs a script's file: at the top level, with local variables of its own, where a
// `return` ends it, and with no frame of the system's in its backtraces. What the parser or the compiler finds wrong is
// written to its $stderr as Ruby writes a script's, and comes out as the SyntaxError.
Value run_script(std::string_view source, std::string_view file_name);
// The same for code that holds up its caller's task: Ctrl+C is read ahead for it.
Value run(std::string_view source, std::string_view file_name = "(eval)");
// Where the line that ends the source's code begins, `__END__` alone on its line where the parser reads it as the end,
// as it reads a script's; the source's size where there is none, and nothing where the source does not parse.
std::optional<size_t> code_end(std::string_view source);
// What ended a program's code, as its exit sees it in `$!`: nothing where the code ran to its end.
class Ending {
public:
    // Runs the program's code, and notes what it raised, which passes on.
    template <typename Code>
    void run(const Code& code) {
        try {
            code();
        } catch (const std::exception& raised) {
            note(raised);
            throw;
        }
    }

    const Value& exception() const { return exception_; }
    bool stopped() const { return stopped_; }

private:
    // Inside the catch, so it runs no Ruby and never yields; should memory run out, nothing is noted.
    void note(const std::exception& raised) noexcept;

    Value exception_;
    // What the system raised, that has no exception of Ruby's yet: a stop, or memory running out.
    std::optional<Error> failure_;
    bool stopped_ = false;
    friend void run_at_exit(const Ending& ending, std::string_view file);
};

// What a process does at its exit, for the program whose code runs, as its code: its trap of EXIT, then its at_exit and
// END blocks, the last first, each seeing as `$!` what ended the code and then what the last of them to raise raised.
// What one of them raises is reported on its standard error, as Ruby reports it at an exit, and the rest still run
// (what the trap raises is told nowhere, as at a process's exit); then what ended the code is told there as Ruby tells
// what a script's main code raised, at the place of the file given, and the last of the errors comes out as an Error.
// Every stop counts while they run: a second leaves the rest of them, as Stopped, and a third ends the task. Once they
// have run, the program holds none of them.
void run_at_exit(const Ending& ending = {}, std::string_view file = {});
// Then what the program whose code runs changed of the methods and constants of classes that it did not make is put
// back as it was before it, in its task, preempted as its code is.
void undo_definitions();
// The code of the program that runs is to have what it defined put back when it has ended, however it ends; and
// now, unless another task still runs that code.
void undo_definitions_at_end(bool now);

Value call_raw(const Value& object, const char* method, std::initializer_list<Raw> arguments);

template <typename... Arguments>
Value call(const Value& object, const char* method, const Arguments&... arguments) {
    return call_raw(object, method, {Convert<Arguments>::to_ruby(arguments)...});
}

// What a program's own code raised that its own plain `rescue` catches, a StandardError or a ScriptError: the line of
// the file in which it was raised, or 0, and its class and message. What the system makes of it calls Ruby's methods
// as they were at boot, whatever a program redefined.
struct ProgramFailure {
    int line = 0;
    std::string text;
};

// The answer of a call into a program's code, or what it raised of that kind.
struct Guarded {
    Value answer;
    std::optional<ProgramFailure> failure;
};

// Calls the object's method as the object has it. The line of a failure is the first in the named file. Anything
// else that the method raises comes out as an Error.
Guarded call_guarded_raw(std::string_view file, const Value& object, const char* method,
                         std::initializer_list<Raw> arguments);

template <typename... Arguments>
Guarded call_guarded(std::string_view file, const Value& object, const char* method, const Arguments&... arguments) {
    return call_guarded_raw(file, object, method, {Convert<Arguments>::to_ruby(arguments)...});
}

// An object's instance variable, set as the interpreter sets it, whatever the object's class defines.
void set_instance_variable(const Value& object, const char* name, const Value& value);
// A new instance of the class that the module holds under the name, made as Class#new makes it, whatever a program
// redefined; the class's own initialize runs. What that raises comes as a failure, as above.
Guarded make_instance(std::string_view file, const Value& module, std::string_view name);
// Takes the constant out of the module, should the module hold one by that name.
void remove_constant(const Value& module, std::string_view name);
// The constant that the module holds under the name, which raises a NameError when there is none.
Value constant_at(const Value& module, std::string_view name);
// Puts the value back under the name in the module, should a program have removed or replaced it there.
void restore_constant(const Value& module, std::string_view name, const Value& value);
// Refuses every program's freeze of the object, in which the system and every program go on defining things.
void keep_unfrozen(const Value& shared);
// Includes the module in Object, where the top level's methods are, without calling the hooks that Module#include
// calls: the system's own work runs none of a program's.
void include_at_top_level(const Value& module);

} // namespace Tessarine
