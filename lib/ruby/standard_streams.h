#pragma once

#include "lib/ruby/value.h"

namespace Tessarine {

// A task's own `$stdout` and `$stderr`, or a live app's, whose calls run in the desktop's task. Every task shares the
// one interpreter, whose globals would otherwise let one program's assignment make another's `puts` call its object,
// and so run its code inside the other's task. The interpreter's globals hold the owner's streams while one of these is
// entered, and what was there before otherwise; so a task that never assigns prints as it always has, and `puts` costs
// no more.
//
// A program's, or a live app's, has STDOUT, STDERR and STDIN of its own as well, which the constants and the globals
// stand for while it is entered: a program that closes, freezes or redefines its STDERR, or puts back bytes into its
// STDIN, does so to nothing of another's, and ObjectSpace shows them to no program. The system's own tasks keep the
// interpreter's. `$stdin` is one of the program's settings (see Settings), and stands for its own STDIN where it has
// Ruby's default: so the settings are entered first, and left last.
class StandardStreams {
public:
    enum class Owner { SYSTEM, PROGRAM };

    explicit StandardStreams(Owner owner = Owner::SYSTEM) : owner_(owner) {}
    StandardStreams(const StandardStreams&) = delete;
    ~StandardStreams();

    // For one step of the task, or one call of the app: what its code assigns stays with it, and the streams outside
    // are put back.
    class [[nodiscard]] Entered {
    public:
        explicit Entered(StandardStreams& streams) noexcept;
        Entered(const Entered&) = delete;
        ~Entered();

    private:
        StandardStreams& streams_;
        Raw outside_stdout_;
        Raw outside_stderr_;
        Raw outside_constant_stdout_;
        Raw outside_constant_stderr_;
        Raw outside_constant_stdin_;
        bool own_stdin_entered_ = false;
    };

    // It has ended: nothing that it assigned is reachable from it any longer.
    void forget() noexcept;

private:
    // Made at the first entry of a program's; should there be no memory for them, it has the interpreter's as yet.
    void make_own() noexcept;

    Owner owner_;
    // Nil until the task assigns one of its own.
    Value stdout_;
    Value stderr_;
    // Its STDOUT and STDERR.
    Value own_stdout_;
    Value own_stderr_;
    Value own_stdin_;
};

// At the end of the program whose streams are entered, as at a process's exit: what its STDOUT and STDERR, and the
// streams that it assigned to `$stdout` and `$stderr`, still keep in their buffers (after `sync = false`, say) is
// written out, so that nothing it printed is lost or comes out later, in another program's time.
void flush_standard_streams() noexcept;

// Part of starting the interpreter, once kernel.rb has given STDOUT what it prints with.
void keep_standard_streams();

} // namespace Tessarine
