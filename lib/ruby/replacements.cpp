#include "lib/ruby/replacements.h"

#include <cerrno>
#include <cmath>
#include <limits>
#include <string_view>

#include <ruby.h>
#include <ruby/encoding.h>
#include <unistd.h>

#include "lib/platform/hw.h"
#include "lib/ruby/binding.h"
#include "lib/ruby/fiber_switches.h"
#include "lib/ruby/host.h"
#include "lib/ruby/kept_methods.h"
#include "lib/ruby/plain_raise.h"
#include "lib/ruby/protect.h"
#include "lib/ruby/system_exceptions.h"

extern "C" {
extern void (*rb_mutex_timed_wait_pause)(void);
// Delivers a signal that the program in force sends itself; 0 where only the kernel could (scripts/ruby-patches/).
int rb_program_signal_itself(int signal);
}

namespace Tessarine {
namespace {

constexpr double TICKS_PER_SECOND = 100;

KeptMethod kernel_exit = nullptr;
KeptMethod signal_list = nullptr;
VALUE signal_module = Qnil;
VALUE not_permitted = Qnil;
KeptMethod system_pause = nullptr;
VALUE system_module = Qnil;

// A timed wait of a mutex or a condition variable lets the other tasks run as Kernel#sleep does, through the pause as
// the interpreter started with it, which raises there a stop that came meanwhile.
void pause_in_timed_wait() {
    call_kept(system_module, system_pause, 0, nullptr);
}

// How many ticks the interval asks for, read as Ruby reads one: a wrong one, nil too, raises what Ruby raises. Only a
// sleep given no interval lasts for ever.
VALUE ticks_in(VALUE seconds) {
    if (!RTEST(rb_obj_is_kind_of(seconds, rb_cNumeric)))
        rb_raise(rb_eTypeError, "can't convert %" PRIsVALUE " into time interval",
                 rb_class_name(rb_obj_class(seconds)));
    // Ruby reads a whole number of seconds as a C long first, and a float that no time_t holds is out of range.
    if (RB_TYPE_P(seconds, T_BIGNUM))
        NUM2LONG(seconds);
    const double wanted = NUM2DBL(seconds);
    if (wanted < 0)
        rb_raise(rb_eArgError, "time interval must not be negative");
    if (RB_FLOAT_TYPE_P(seconds) && !(wanted < 0x1p63))
        rb_raise(rb_eRangeError, "%f out of Time range", wanted);
    return DBL2NUM(wanted * TICKS_PER_SECOND);
}

double ticks_of(const Value& seconds, const Value& forever) {
    if (RTEST(forever.raw()))
        return std::numeric_limits<double>::infinity();
    return RFLOAT_VALUE(protect([&] { return ticks_in(seconds.raw()); }));
}

double ticks_since(Ticks started) {
    return static_cast<double>(HW::hw_ticks() - started);
}

// Ends the program at once, as _exit ends a process: no ensure clause and no at_exit block of its runs, and the system
// takes back what it held, as at a third Ctrl+C. Code that runs for no task of a program (a live app's call) has it
// raise as `exit` does, which ends the call and not the machine.
VALUE exit_program(int count, VALUE* arguments, VALUE) {
    rb_check_arity(count, 0, 1);
    const VALUE status = count == 1 ? arguments[0] : Qfalse;
    if (status != Qtrue && status != Qfalse)
        NUM2INT(status);
    if (host && host->end_task_at_once())
        give_up(Stops::Exit::GIVE_UP_TASK);
    return call_kept(rb_mKernel, kernel_exit, 1, &status);
}

// The highest signal of the system's.
constexpr int HIGHEST_SIGNAL = 64;

// The signal as Ruby reads it: a number, or a name that Signal.list holds but EXIT, with or without "SIG" and a leading
// "-", which asks for the signal to go to the process group.
int read_signal(VALUE signal) {
    if (RB_FIXNUM_P(signal))
        return NUM2INT(signal);
    const VALUE text = RB_SYMBOL_P(signal) ? rb_sym2str(signal) : rb_check_string_type(signal);
    if (NIL_P(text))
        rb_raise(rb_eArgError, "bad signal type %s", rb_obj_classname(signal));
    rb_must_asciicompat(text);
    std::string_view name(RSTRING_PTR(text), RSTRING_LEN(text));
    if (name.find('\0') != std::string_view::npos)
        rb_raise(rb_eArgError, "signal name with null byte");
    const bool negative = name.starts_with('-');
    if (negative)
        name.remove_prefix(1);
    if (name.starts_with("SIG"))
        name.remove_prefix(3);
    // In the encoding of the name, as Ruby's own message is.
    const VALUE bare = rb_enc_str_new(name.data(), static_cast<long>(name.size()), rb_enc_get(text));
    const VALUE known = call_kept(signal_module, signal_list, 0, nullptr);
    const VALUE number = name == "EXIT" ? Qnil : rb_hash_lookup2(known, bare, Qnil);
    if (NIL_P(number))
        rb_raise(rb_eArgError, "unsupported signal `SIG%" PRIsVALUE "'", bare);
    return negative ? -NUM2INT(number) : NUM2INT(number);
}

[[noreturn]] void refuse_signal() {
    constexpr std::string_view TOLD = "Operation not permitted";
    const VALUE refusal = plain_exception(not_permitted, TOLD.data(), static_cast<long>(TOLD.size()));
    rb_ivar_set(refusal, rb_intern("errno"), INT2FIX(EPERM));
    plain_raise(refusal, false);
}

// The machine's one process is every program's, so a program may signal only itself, by the process's own pid: a
// signal of 0 tells that it may, and another is delivered at once, as its own code, through its own traps (see
// scripts/ruby-patches/). Every other pid, a process group and what only the kernel could do to the process (KILL,
// STOP, or what a program left to the system's default) are refused as for a process without the privilege. A number
// beyond the system's signals is refused as the kernel refuses it, but to the process itself, where Ruby queues it for
// its own handling and it never comes.
VALUE send_signal(int count, VALUE* arguments, VALUE) {
    rb_check_arity(count, 2, UNLIMITED_ARGUMENTS);
    const int signal = read_signal(arguments[0]);
    for (int index = 1; index < count; ++index) {
        const int pid = NUM2INT(arguments[index]);
        if (pid == getpid() && signal > HIGHEST_SIGNAL)
            continue;
        if (signal < -HIGHEST_SIGNAL || signal > HIGHEST_SIGNAL)
            rb_syserr_fail(EINVAL, nullptr);
        if (pid != getpid() || signal < 0)
            refuse_signal();
        if (signal > 0 && !rb_program_signal_itself(signal))
            refuse_signal();
    }
    return INT2FIX(count - 1);
}

// Starting one would switch the whole interpreter over to locks before it failed for want of a thread.
VALUE refuse_ractor(int, VALUE*, VALUE) {
    raise_as_at_boot("NotImplementedError", "Ractors need threads, which Velmar lacks");
}

} // namespace

// Bound as the scheduler's pause is, so that a stop that came while the task slept is raised at each of them.
void bind_replacements() {
    Module("Tessarine")
        .def("sleep_started",
             [](Value seconds, Value forever) {
                 ticks_of(seconds, forever);
                 return HW::hw_ticks();
             })
        .def("slept?", [](Ticks started, Value seconds,
                          Value forever) { return !(ticks_since(started) < ticks_of(seconds, forever)); })
        .def("seconds_since",
             [](Ticks started) { return static_cast<int64_t>(std::llround(ticks_since(started) / TICKS_PER_SECOND)); });
    protect([] {
        kernel_exit = kept_method(rb_singleton_class(rb_mKernel), "exit");
        system_module = rb_path2class("Tessarine");
        rb_gc_register_mark_object(system_module);
        system_pause = kept_method(rb_singleton_class(system_module), "pause");
        rb_mutex_timed_wait_pause = pause_in_timed_wait;
        rb_gc_register_address(&signal_module);
        signal_module = rb_path2class("Signal");
        signal_list = kept_method(rb_singleton_class(signal_module), "list");
        rb_define_global_function("exit!", exit_program, -1);
        rb_define_module_function(rb_mProcess, "exit!", exit_program, -1);
        // Their refusals are bound now, as every class that the system raises is.
        rb_gc_register_address(&not_permitted);
        not_permitted = rb_path2class("Errno::EPERM");
        rb_define_module_function(rb_mProcess, "kill", send_signal, -1);
        rb_define_singleton_method(rb_path2class("Ractor"), "new", refuse_ractor, -1);
        return Qnil;
    });
}

void keep_replacements() {
    const VALUE system = rb_path2class("Tessarine");
    rb_obj_freeze(rb_singleton_class(system));
    for (const char* name : {"Replacements", "Yielding"})
        rb_obj_freeze(rb_const_get_at(system, rb_intern(name)));
}

} // namespace Tessarine
