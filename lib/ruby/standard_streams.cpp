#include "lib/ruby/standard_streams.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <new>

#include <fcntl.h>
#include <ruby/encoding.h>
#include <ruby/io.h>

#include "lib/base/scope_exit.h"
#include "lib/platform/hw.h"
#include "lib/ruby/constant_value.h"
#include "lib/ruby/program_definitions.h"
#include "lib/ruby/protect.h"
#include "lib/ruby/unseen.h"

// Told of a program's data after its code, asked whether an IO's descriptor was closed by its owner's end, and asked
// to close the descriptor of an IO that nobody holds for its owner (scripts/ruby-patches/).
extern "C" void (*rb_program_data_found)(VALUE source, long start, long lines, VALUE path, VALUE encoding);
extern "C" int (*rb_io_descriptor_ended)(int descriptor);
extern "C" void* (*rb_io_forgotten_closing)(int descriptor);
extern "C" void (*rb_io_forgotten_closed)(void* before);
// Asked for the STDERR that stands for the interpreter's in the code that runs, whose close leaves Ruby's own telling
// of errors going to the descriptor (scripts/ruby-patches/).
extern "C" VALUE (*rb_io_entered_stderr)();

namespace Tessarine {
namespace {

// What kernel.rb has STDOUT print with, as it was once kernel.rb had run.
VALUE output = Qnil;
ID stdout_name = 0, stderr_name = 0, stdin_name = 0, data_name = 0;
// The streams entered last, and not yet left.
StandardStreams::Entered* innermost = nullptr;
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

// How io.c marks the standard streams that it prepares, which it keeps to itself: io.h reserves the bit.
constexpr int PREPARED = 0x00010000;

// An IO of its own on the descriptor, which a close closes for its owner only: the kernel closes no descriptor. It is
// an IO, as Ruby's standard streams are, and not the File that the interpreter makes of a descriptor otherwise: the two
// keep the same data. As a process's standard streams are on a terminal, which the Terminal is, it is prepared rather
// than opened, so no autoclose, and it is a terminal's: what it and its copies write goes out at once, though only
// standard error is `sync`.
VALUE own_stream(int descriptor, const char* name) {
    const VALUE stream =
        rb_obj_reveal(rb_obj_hide(rb_io_fdopen(descriptor, descriptor == 0 ? O_RDONLY : O_WRONLY, name)), rb_cIO);
    rb_io_t* file = nullptr;
    GetOpenFile(stream, file);
    file->mode |= PREPARED | FMODE_TTY;
    if (descriptor == 2)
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

// What Ruby reads of a file at a time, into a File's buffer.
constexpr long READ_AT_ONCE = 8192;

// Where a script's file stands once the parser has read its lines up to the place given, through the buffer of the
// File that becomes DATA: at the end of the last piece that it read.
long read_through(VALUE source, long start) {
    return std::min((start + READ_AT_ONCE - 1) / READ_AT_ONCE * READ_AT_ONCE, RSTRING_LEN(source));
}

// A File of the program's file name that reads its source, which is frozen and out of sight, and lives as long as the
// file does, which its descriptor reads in place. It is as a script's DATA is once the parser has read the script's
// code through it: what it read past the place given is in its buffer, it has counted the lines that the parser read,
// and it reads in the encoding that the source is in.
VALUE data_file(int descriptor, VALUE source, long start, long lines, VALUE path, VALUE encoding) {
    VALUE name = path;
    const VALUE file = rb_io_fdopen(descriptor, O_RDONLY, StringValueCStr(name));
    rb_ivar_set(file, rb_intern("text"), source);
    rb_io_t* opened = nullptr;
    GetOpenFile(file, opened);
    opened->lineno = static_cast<int>(lines);
    opened->encs.enc = rb_to_encoding(encoding);
    const long buffered = read_through(source, start) - start;
    if (buffered > 0) {
        opened->rbuf.ptr = ALLOC_N(char, READ_AT_ONCE);
        opened->rbuf.capa = READ_AT_ONCE;
        MEMCPY(opened->rbuf.ptr, RSTRING_PTR(source) + start, char, buffered);
        opened->rbuf.len = static_cast<int>(buffered);
    }
    return file;
}

// DATA is defined, or removed, for the streams entered, as the system's change: no program's end puts it back, as it
// puts back what the program's code itself defines.
void swap_data(Raw value) noexcept {
    ProgramDefinitions::systems_own(true);
    if (value == RAW_NIL)
        constant_value_remove(rb_cObject, data_name);
    else
        constant_value_swap(rb_cObject, data_name, value);
    ProgramDefinitions::systems_own(false);
}

// Closed for good, whoever holds it: its descriptor goes now, and the File reads no more.
void close_data(Raw file) noexcept {
    if (!RB_TYPE_P(file, T_FILE) || RFILE(file)->fptr == nullptr || RFILE(file)->fptr->fd < 0)
        return;
    HW::hw_close_text(RFILE(file)->fptr->fd);
    RFILE(file)->fptr->fd = -1;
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
    data_name = rb_intern("DATA");
    rb_program_data_found = StandardStreams::data_found;
    // A copy of a program's DATA that outlives it, in another's hands, is closed as the program's own descriptors are.
    rb_io_descriptor_ended = [](int descriptor) { return HW::hw_descriptor_ended(descriptor) ? 1 : 0; };
    // An IO that the collector finalizes, in whoever's code it runs, closes what it held as its owner would.
    rb_io_forgotten_closing = [](int descriptor) { return const_cast<void*>(HW::hw_read_as_owner_of(descriptor)); };
    rb_io_forgotten_closed = [](void* before) { HW::hw_read_texts_of(before); };
    rb_io_entered_stderr = StandardStreams::entered_own_stderr;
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

Raw StandardStreams::entered_own_stderr() {
    return innermost ? innermost->streams_.own_stderr_.raw() : RAW_NIL;
}

// From the parser's side, which only a raise leaves: nothing here owns anything once it raises.
void StandardStreams::data_found(VALUE source, long start, long lines, VALUE path, VALUE encoding) {
    VALUE raised = Qnil;
    try {
        if (innermost && innermost->streams_.owner_ == Owner::PROGRAM)
            innermost->streams_.take_data(source, start, lines, path, encoding);
    } catch (const RubyError& error) {
        raised = error.exception().raw();
    } catch (...) {
        raised = Qundef;
    }
    if (raised == Qundef)
        rb_memerror();
    if (raised != Qnil)
        rb_exc_raise(raised);
}

void StandardStreams::take_data(Raw source, long start, long lines, Raw path, Raw encoding) {
    const int descriptor = HW::hw_open_text(RSTRING_PTR(source), static_cast<size_t>(RSTRING_LEN(source)),
                                            static_cast<size_t>(read_through(source, start)), this);
    if (descriptor < 0)
        protect([descriptor] { return rb_syserr_fail(-descriptor, nullptr), Qnil; });
    bool made = false;
    const ScopeExit unmade([&] {
        if (!made)
            HW::hw_close_text(descriptor);
    });
    Value file(protect([&] { return data_file(descriptor, source, start, lines, path, encoding); }));
    made = true;
    close_data(data_file_.raw());
    data_file_ = file;
    data_ = std::move(file);
    if (innermost && &innermost->streams_ == this)
        innermost->enter_data();
}

void StandardStreams::Entered::enter_data() noexcept {
    outside_data_ = constant_value_of(rb_cObject, data_name);
    swap_data(streams_.data_.raw());
    data_entered_ = true;
}

// Code that runs for another within a program's, such as a live app's call, sees none of that program's DATA.
void StandardStreams::Entered::hide_outer_data() noexcept {
    const Entered* outer = outer_;
    while (outer && !outer->data_entered_)
        outer = outer->outer_;
    if (!outer || constant_value_of(rb_cObject, data_name) != outer->streams_.data_.raw() ||
        outer->streams_.data_.raw() == RAW_NIL)
        return;
    outside_data_ = outer->streams_.data_.raw();
    swap_data(RAW_NIL);
    data_entered_ = true;
}

StandardStreams::Entered::Entered(StandardStreams& streams) noexcept
    : streams_(streams),
      outer_(innermost),
      outside_reader_(HW::hw_read_texts_of(streams.owner_ == Owner::PROGRAM ? &streams : nullptr)) {
    innermost = this;
    if (streams.data_.raw() != RAW_NIL)
        enter_data();
    else
        hide_outer_data();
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
    if (data_entered_) {
        // What the program's code made of the constant stays its own; with no memory to note that, it is as before.
        const Raw now = constant_value_of(rb_cObject, data_name);
        if (streams_.data_.raw() != RAW_NIL && now != streams_.data_.raw()) {
            try {
                streams_.data_ = Value(now);
            } catch (const std::bad_alloc&) {
            }
        }
        swap_data(outside_data_);
    }
    innermost = outer_;
    HW::hw_read_texts_of(outside_reader_);
}

void StandardStreams::forget() noexcept {
    Unseen::show(own_stdout_.raw());
    Unseen::show(own_stderr_.raw());
    Unseen::show(own_stdin_.raw());
    close_data(data_file_.raw());
    HW::hw_close_descriptors_of(this);
    stdout_ = stderr_ = own_stdout_ = own_stderr_ = own_stdin_ = data_file_ = data_ = Value();
}

} // namespace Tessarine
