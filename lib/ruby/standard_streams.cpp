#include "lib/ruby/standard_streams.h"

#include <iterator>
#include <new>

#include <fcntl.h>
#include <ruby/io.h>

#include "lib/ruby/constant_value.h"
#include "lib/ruby/protect.h"
#include "lib/ruby/unseen.h"

namespace Tessarine {
namespace {

// What kernel.rb has STDOUT print with, as it was once kernel.rb had run.
VALUE output = Qnil;
ID stdout_name = 0, stderr_name = 0, stdin_name = 0;
// The interpreter's STDOUT, STDERR and STDIN, which the constants stand for outside programs.
VALUE interpreters_stdout = Qnil, interpreters_stderr = Qnil, interpreters_stdin = Qnil;

// The interpreter's global, which Kernel's output and `$stdout` both go through, becomes the task's if it has one, or
// else its own standard stream.
Raw enter_stream(VALUE& global, const Value& own, Raw standard) noexcept {
    const Raw outside = global;
    global = own.raw() != RAW_NIL ? own.raw() : standard;
    return outside;
}

// An assignment the task made is kept in its handle, unless there is no memory to note it: then the task goes back to
// printing where it prints by default, which is still its own business and nobody else's.
void leave_stream(VALUE& global, Value& own, Raw standard, Raw outside) noexcept {
    const Raw kept = global == standard ? RAW_NIL : global;
    if (kept != own.raw()) {
        try {
            own = Value(kept);
        } catch (const std::bad_alloc&) {
            own = Value();
        }
    }
    global = outside;
}

// An IO of its own on the descriptor, which a close closes for its owner only: the kernel closes no descriptor. It is
// an IO, as Ruby's standard streams are, and not the File that the interpreter makes of a descriptor otherwise: the two
// keep the same data.
VALUE own_stream(int descriptor, const char* name) {
    const VALUE stream =
        rb_obj_reveal(rb_obj_hide(rb_io_fdopen(descriptor, descriptor == 0 ? O_RDONLY : O_WRONLY, name)), rb_cIO);
    rb_io_t* file = nullptr;
    GetOpenFile(stream, file);
    file->mode |= FMODE_SYNC;
    return stream;
}

// Answers what the constant stood for, if it is given a stream; nil, for nothing to put back, otherwise. Code that
// removed the constant took nothing from the streams outside: the interpreter's are put back.
Raw swap_constant(ID name, Raw stream) noexcept {
    if (stream == RAW_NIL)
        return RAW_NIL;
    const Raw before = constant_value_swap(rb_cObject, name, stream);
    if (before != RAW_NIL)
        return before;
    return name == stdout_name ? interpreters_stdout : name == stderr_name ? interpreters_stderr : interpreters_stdin;
}

Raw standard(const Value& own, Raw outside) {
    return own.raw() != RAW_NIL ? own.raw() : outside;
}

} // namespace

void keep_standard_streams() {
    rb_gc_register_address(&output);
    output = rb_const_get(rb_path2class("Tessarine"), rb_intern("Output"));
    rb_obj_freeze(output);
    stdout_name = rb_intern("STDOUT");
    stderr_name = rb_intern("STDERR");
    rb_gc_register_address(&interpreters_stdout);
    rb_gc_register_address(&interpreters_stderr);
    stdin_name = rb_intern("STDIN");
    rb_gc_register_address(&interpreters_stdin);
    interpreters_stdout = rb_const_get(rb_cObject, stdout_name);
    interpreters_stderr = rb_const_get(rb_cObject, stderr_name);
    interpreters_stdin = rb_const_get(rb_cObject, stdin_name);
    // The system's own tasks print with them; no program finds them to redefine their write.
    Unseen::hide(interpreters_stdout);
    Unseen::hide(interpreters_stderr);
    Unseen::hide(interpreters_stdin);
}

void flush_standard_streams() noexcept {
    const VALUE streams[] = {rb_stdout, rb_stderr, constant_value_of(rb_cObject, stdout_name),
                             constant_value_of(rb_cObject, stderr_name)};
    for (const VALUE stream : streams) {
        // Only the interpreter's own streams, whose flush runs none of the program's methods; one that it closed has
        // nothing left to write.
        if (!RB_TYPE_P(stream, T_FILE) || RFILE(stream)->fptr == nullptr || RFILE(stream)->fptr->fd < 0)
            continue;
        try {
            protect([stream] { return rb_io_flush(stream); });
        } catch (...) {
        }
    }
}

StandardStreams::~StandardStreams() {
    forget();
}

void StandardStreams::make_own() noexcept {
    try {
        const VALUE made = protect([] {
            const VALUE out = own_stream(1, "<STDOUT>");
            rb_extend_object(out, output);
            const VALUE streams[] = {out, own_stream(2, "<STDERR>"), own_stream(0, "<STDIN>")};
            return rb_ary_new_from_values(std::size(streams), streams);
        });
        own_stdout_ = Value(RARRAY_AREF(made, 0));
        own_stderr_ = Value(RARRAY_AREF(made, 1));
        own_stdin_ = Value(RARRAY_AREF(made, 2));
        Unseen::hide(own_stdout_.raw());
        Unseen::hide(own_stderr_.raw());
        Unseen::hide(own_stdin_.raw());
    } catch (...) {
        own_stdout_ = own_stderr_ = own_stdin_ = Value();
    }
}

StandardStreams::Entered::Entered(StandardStreams& streams) noexcept : streams_(streams) {
    if (streams.owner_ == Owner::PROGRAM && streams.own_stderr_.raw() == RAW_NIL && output != Qnil)
        streams.make_own();
    outside_constant_stdout_ = swap_constant(stdout_name, streams.own_stdout_.raw());
    outside_constant_stderr_ = swap_constant(stderr_name, streams.own_stderr_.raw());
    outside_constant_stdin_ = swap_constant(stdin_name, streams.own_stdin_.raw());
    // Ruby's default, which the settings put in force, is the interpreter's STDIN.
    own_stdin_entered_ = streams.own_stdin_.raw() != RAW_NIL && rb_stdin == interpreters_stdin;
    if (own_stdin_entered_)
        rb_stdin = streams.own_stdin_.raw();
    outside_stdout_ = enter_stream(rb_stdout, streams.stdout_, standard(streams.own_stdout_, rb_stdout));
    outside_stderr_ = enter_stream(rb_stderr, streams.stderr_, standard(streams.own_stderr_, rb_stderr));
}

StandardStreams::Entered::~Entered() {
    leave_stream(rb_stdout, streams_.stdout_, standard(streams_.own_stdout_, outside_stdout_), outside_stdout_);
    leave_stream(rb_stderr, streams_.stderr_, standard(streams_.own_stderr_, outside_stderr_), outside_stderr_);
    swap_constant(stdout_name, outside_constant_stdout_);
    swap_constant(stderr_name, outside_constant_stderr_);
    swap_constant(stdin_name, outside_constant_stdin_);
    if (own_stdin_entered_ && rb_stdin == streams_.own_stdin_.raw())
        rb_stdin = interpreters_stdin;
}

void StandardStreams::forget() noexcept {
    Unseen::show(own_stdout_.raw());
    Unseen::show(own_stderr_.raw());
    Unseen::show(own_stdin_.raw());
    stdout_ = stderr_ = own_stdout_ = own_stderr_ = own_stdin_ = Value();
}

} // namespace Tessarine
