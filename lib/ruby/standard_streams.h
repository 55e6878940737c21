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
//
// A program whose source has __END__ on a line of its own has DATA as well, as a script does: a File that reads its
// source from just past that line, which the constant stands for while the program is entered, and no other program
// sees. What the program does with the constant (removes it, say) stays its own.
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
        // What DATA stood for outside, nil where there was none, once the program's has been put in force.
        Raw outside_data_ = RAW_NIL;
        bool data_entered_ = false;
        Entered* outer_;
        // Whose texts the kernel's descriptors read outside: the program's own are open only while it is entered.
        const void* outside_reader_;

        friend class StandardStreams;
        void enter_data() noexcept;
        void hide_outer_data() noexcept;
    };

    // It has ended: nothing that it assigned is reachable from it any longer, and its DATA is closed.
    void forget() noexcept;

    // The program's source has data after its code, from the place given on, reached when the parser had read so many
    // lines; its DATA reads the source in its encoding, and is in force from now on. Raises what Ruby raises where
    // there is no memory, or no descriptor, for it.
    void take_data(Raw source, long start, long lines, Raw path, Raw encoding);

private:
    friend void keep_standard_streams();
    static void data_found(Raw source, long start, long lines, Raw path, Raw encoding);
    // The STDERR of the program whose streams are entered innermost, nil where none is or it has none of its own yet.
    static Raw entered_own_stderr();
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
    // Its DATA, nil if its source has none, and what the constant stands for in its code: DATA, or what the code made
    // of the constant, nil if it removed it.
    Value data_file_;
    Value data_;
};

// At the end of the program whose streams are entered, as at a process's exit: what its STDOUT and STDERR, and the
// streams that it assigned to `$stdout` and `$stderr`, still keep in their buffers (after `sync = false`, say) is
// written out, so that nothing it printed is lost or comes out later, in another program's time.
void flush_standard_streams() noexcept;

// Part of starting the interpreter, once kernel.rb has given STDOUT what it prints with.
void keep_standard_streams();

} // namespace Tessarine
