#include "lib/ruby/tessarine.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <new>
#include <ranges>
#include <utility>

#include <crypt.h>
#include <malloc.h>
#include <ruby/encoding.h>
#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include "lib/base/numbers.h"
#include "lib/base/scope_exit.h"
#include "lib/platform/hw.h"
#include "lib/ruby/binding.h"
#include "lib/ruby/crypt_cost.h"
#include "lib/ruby/embedded.h"
#include "lib/ruby/fiber.h"
#include "lib/ruby/memory_reserve.h"
#include "lib/ruby/protect.h"

extern "C" {

void rb_encdb_declare(const char* name);
int rb_encdb_alias(const char* alias, const char* name);
// Takes an object out of ObjectSpace's sight.
VALUE rb_obj_hide(VALUE object);
// The object that a Proc or Method runs on, or Qundef.
VALUE rb_callable_receiver(VALUE callable);
// Drops so many elements from the front of an Array.
VALUE rb_ary_behead(VALUE array, long count);

// Ruby would load its table of encodings from a file. These are the three that are built in.
void Init_enc() {
    for (const char* name : {"ASCII-8BIT", "US-ASCII", "UTF-8"})
        rb_encdb_declare(name);
    rb_encdb_alias("BINARY", "ASCII-8BIT");
    rb_encdb_alias("ASCII", "US-ASCII");
}

VALUE __real_rb_fiber_yield(int count, const VALUE* values);
VALUE __wrap_rb_fiber_yield(int count, const VALUE* values);
VALUE __wrap_rb_fiber_resume(VALUE fiber, int count, const VALUE* values);

// Ruby gives back the stack of a finished fiber with this call, which glibc ignores.
int posix_madvise(void* stack, size_t length, int) noexcept {
    ASAN_UNPOISON_MEMORY_REGION(stack, length);
    return madvise(stack, length, MADV_DONTNEED);
}
}

namespace Tessarine {
namespace {

// One size serves every fiber, since untouched pages cost nothing.
constexpr int64_t MACHINE_STACK_BYTES = 4 * MIB, VM_STACK_BYTES = 1 * MIB;
// Well under the console's queue, so that the host can have it emptied in time.
constexpr size_t PRINTED_AT_ONCE = 16 * KIB;

Host* host = nullptr;
bool started = false;
bool interpreting = false;
VALUE top_level = Qnil;
VALUE session_class = Qnil;

Verdict ask_host() noexcept {
    try {
        return host && interpreting && !running_calls->returning ? host->alarm() : Verdict::CONTINUE;
    } catch (const std::bad_alloc&) {
        return Verdict::OUT_OF_MEMORY;
    } catch (const Error&) {
        return Verdict::INTERRUPT;
    }
}

[[noreturn]] void give_up(Stops::Exit how) {
    running_calls->stops.give_up(how);
    give_up_fibers();
}

// The kernel's tick only marks the alarm as pending; Ruby runs this at the next safe point of the code.
VALUE stop_trap(VALUE, VALUE, int, const VALUE*, VALUE) {
    switch (ask_host()) {
    case Verdict::CONTINUE: break;
    case Verdict::INTERRUPT: rb_raise(rb_eInterrupt, "%s", STOPPED.data());
    case Verdict::ABORT: abort_interpreting();
    case Verdict::GIVE_UP_TASK: give_up(Stops::Exit::GIVE_UP_TASK);
    case Verdict::GIVE_UP_CALL: give_up(Stops::Exit::GIVE_UP_CALL);
    // The interpreter's own error, which needs no memory.
    case Verdict::OUT_OF_MEMORY: rb_memerror();
    }
    return Qnil;
}

// What is known of a fiber that Ruby itself does not say. A fiber given up is dead to every program; one in the middle
// of a transfer of its own waits there, and Ruby resumes no such fiber.
enum class FiberMark { GIVEN_UP, IN_TRANSFER };

// Each mark is kept in the fiber itself, so that it goes with it. No program can name it, and a fiber that a program
// froze is marked all the same.
ID name_of(FiberMark mark) {
    static const ID given_up = rb_intern("given up"), in_transfer = rb_intern("in a transfer");
    return mark == FiberMark::GIVEN_UP ? given_up : in_transfer;
}

void mark_fiber(VALUE fiber, FiberMark mark, VALUE value) {
    const auto set = [&] {
        const bool frozen = RB_OBJ_FROZEN_RAW(fiber);
        RB_FL_UNSET_RAW(fiber, RUBY_FL_FREEZE);
        rb_ivar_set(fiber, name_of(mark), value);
        if (frozen)
            RB_FL_SET_RAW(fiber, RUBY_FL_FREEZE);
        return Qnil;
    };
    const Callback marking(set);
    int state = 0;
    rb_protect(marking.function, marking.argument, &state);
    rb_set_errinfo(Qnil);
}

void mark_given_up(VALUE fiber, VALUE mark) {
    mark_fiber(fiber, FiberMark::GIVEN_UP, mark);
}

bool marked(Raw fiber, FiberMark mark) {
    return RTEST(rb_attr_get(fiber, name_of(mark)));
}

// The fiber that the interpreter started on, which steps every task.
VALUE root_fiber = Qnil;

// Every switch of Ruby code into a fiber comes through here, as adopt() asks refusal() too.
void refuse_entry(VALUE fiber) {
    if (const auto why = refusal(fiber, Entry::SWITCH))
        rb_raise(rb_path2class("FiberError"), "%s", why->data());
}

[[noreturn]] void refuse_to_leave() {
    rb_raise(rb_path2class("FiberError"), "can't leave a fiber in the middle of a call to the system");
}

// When a fiber is switched back to, Ruby handles the alarms that wait before it hands the fiber what it was given: a
// value, or what ended the fiber that it resumed. Had the scheduler taken the processor there, its own resume would be
// handed over instead, and that would be lost. Only a task's own fiber and its stand-ins are ever preempted, so only
// their switches are counted, in the task: a fiber that is never switched back to leaves nothing behind once its task
// has gone on.
template <typename Switch>
VALUE counted_switch(const Switch& away) {
    if (!in_place_of_task_fiber())
        return away();
    ++running_calls->switching;
    const Callback call(away);
    const auto done = [](VALUE) {
        // It may come back in another task's step, which never counted it.
        if (in_place_of_task_fiber() && running_calls->switching > 0)
            --running_calls->switching;
        return Qnil;
    };
    return rb_ensure(call.function, call.argument, done, Qnil);
}

template <typename Switch>
VALUE switch_fiber(const Switch& away) {
    const auto counted = [&] { return counted_switch(away); };
    return switch_carrying_aborts(Callback(counted));
}

// Every way for Ruby code to give up its fiber comes through these, and Ruby's own Fiber.yield, Fiber#resume,
// Fiber#transfer and Fiber#raise become them. A resume is always fine: what it starts comes back before a call can end.
VALUE yield_fiber(int count, VALUE* values, VALUE) {
    if (running_calls->pinned(rb_fiber_current()))
        refuse_to_leave();
    const int keywords = rb_keyword_given_p();
    return switch_fiber([&] { return rb_fiber_yield_kw(count, values, keywords); });
}

VALUE resume_fiber(int count, VALUE* values, VALUE fiber) {
    refuse_entry(fiber);
    const int keywords = rb_keyword_given_p();
    return switch_fiber([&] { return rb_fiber_resume_kw(fiber, count, values, keywords); });
}

// The current fiber is marked in a transfer until the transfer comes back to it, however it comes back, if ever.
template <typename Switch>
VALUE transferring(const Switch& away) {
    const VALUE fiber = rb_fiber_current();
    mark_fiber(fiber, FiberMark::IN_TRANSFER, Qtrue);
    const Callback call(away);
    const auto back = [](VALUE fiber) { return mark_fiber(fiber, FiberMark::IN_TRANSFER, Qfalse), Qnil; };
    return rb_ensure(call.function, call.argument, back, fiber);
}

// The fiber given may be anywhere, and nothing says whether it comes back.
VALUE transfer_fiber(int count, VALUE* values, VALUE fiber) {
    refuse_entry(fiber);
    if (running_calls->any_pinned())
        refuse_to_leave();
    const int keywords = rb_keyword_given_p();
    return switch_fiber(
        [&] { return transferring([&] { return rb_fiber_transfer_kw(fiber, count, values, keywords); }); });
}

// Into a fiber that was left by a transfer, this is one too.
VALUE raise_in_fiber(int count, VALUE* values, VALUE fiber) {
    refuse_entry(fiber);
    if (fiber != rb_fiber_current() && running_calls->any_pinned())
        refuse_to_leave();
    return switch_fiber([&] { return transferring([&] { return rb_fiber_raise(fiber, count, values); }); });
}

void keep_fibers_in_calls() {
    const VALUE fiber = rb_path2class("Fiber");
    rb_define_singleton_method(fiber, "yield", yield_fiber, -1);
    rb_define_method(fiber, "resume", resume_fiber, -1);
    rb_define_method(fiber, "transfer", transfer_fiber, -1);
    rb_define_method(fiber, "raise", raise_in_fiber, -1);
    // Made now, so that asking for the current fiber never allocates.
    rb_gc_register_address(&root_fiber);
    root_fiber = rb_fiber_current();
}

// Every task runs on the one thread, and shares its queue of interrupts and the masks that Thread.handle_interrupt puts
// on it. An exception that a program queued there while it masked it would be raised in whichever task next let it
// through, the system's included; and a mask would put off for every task what Ruby itself queues there, such as the
// error of a wait that nothing can end, which leaves the whole machine asleep instead, while the program waits or, once
// it is given up, for good. So a program's Thread#raise raises at once in its own code, as Kernel#raise does, and its
// Thread.handle_interrupt checks the mask as Ruby does and masks nothing.
[[noreturn]] VALUE raise_in_thread(int count, VALUE* values, VALUE) {
    const VALUE exception = rb_make_exception(count, values);
    rb_exc_raise(NIL_P(exception) ? rb_exc_new_cstr(rb_eRuntimeError, "unhandled exception") : exception);
}

int check_timing(VALUE, VALUE timing, VALUE) {
    for (const char* name : {"immediate", "on_blocking", "never"})
        if (timing == ID2SYM(rb_intern(name)))
            return ST_CONTINUE;
    rb_raise(rb_eArgError, "unknown mask signature");
}

VALUE handle_interrupt_unmasked(VALUE, VALUE mask) {
    if (!rb_block_given_p())
        rb_raise(rb_eArgError, "block is needed.");
    rb_hash_foreach(rb_convert_type(mask, RUBY_T_HASH, "Hash", "to_hash"), check_timing, Qnil);
    return rb_yield(Qnil);
}

void keep_interrupts_unshared() {
    rb_define_method(rb_cThread, "raise", raise_in_thread, -1);
    rb_define_singleton_method(rb_cThread, "handle_interrupt", handle_interrupt_unmasked, 1);
}

void print(const std::string& piece) {
    HW::hw_print(piece.data(), piece.size());
}

// What kernel.rb builds on.
void bind_primitives() {
    Module("Tessarine")
        .constant("STOPPED", STOPPED)
        .constant("PRINTED_AT_ONCE", PRINTED_AT_ONCE)
        .def<&print>("print")
        .def("printed", [](size_t bytes) { host ? host->printed(bytes) : void(); })
        .def("pause", [] { host ? host->pause() : HW::hw_hlt(); })
        .def<&in_place_of_task_fiber>("on_task_fiber?")
        .def<&HW::hw_ticks>("ticks");
}

// String#crypt as Ruby has it, with the ceilings of CryptCost: the hash runs in C from its start to its end.
VALUE crypt_within_limits(VALUE text, VALUE salt) {
    StringValue(salt);
    for (const VALUE string : {text, salt})
        if (rb_enc_mbminlen(rb_enc_get(string)) > 1)
            rb_raise(rb_eArgError, "wide char encoding: %s", rb_enc_name(rb_enc_get(string)));
    const char* word = StringValueCStr(text);
    const char* setting = RSTRING_PTR(salt);
    if (RSTRING_LEN(salt) < 2 || !setting[0] || !setting[1])
        rb_raise(rb_eArgError, "salt too short (need >=2 bytes)");
    const auto refusal = CryptCost::refusal({setting, strnlen(setting, RSTRING_LEN(salt))}, strlen(word));
    if (refusal)
        rb_raise(rb_eArgError, "%s", refusal.text);
    // Ruby calls nothing while it hashes, so one is enough.
    static crypt_data data;
    data.initialized = 0;
    // A copy, since only a string of its own is sure to end in a zero byte.
    VALUE ended = rb_str_new(setting, RSTRING_LEN(salt));
    const char* hashed = crypt_r(word, RSTRING_PTR(ended), &data);
    RB_GC_GUARD(ended);
    if (!hashed)
        rb_syserr_fail(errno, "crypt");
    return rb_str_new_cstr(hashed);
}

// What a process may do and a task of this system may not, since each ends the machine and not a program. Compaction
// guards the pages it moves objects from and resumes from the fault, where a touched guard is a stack overflow here
// and never resumed, and mprotect drops what such a page held. A ractor's wait blocks on a lock that nobody can
// release. `syscall` reaches the kernel behind the C library's back, `IO#ioctl` has it write where an Integer points,
// a binary instruction sequence is run unchecked, and there are no other processes to start. A fiber scheduler is the
// thread's, which every task shares, and a trace the whole interpreter's: their hooks would run in every task's code,
// the system's included, and could raise there. Each is answered as CRuby answers what its platform lacks:
// NotImplementedError "compact() function is unimplemented on this machine", and `respond_to?` false.
void close_doors() {
    enum class Side { SINGLETON, PUBLIC, PRIVATE, MODULE_FUNCTION, KERNEL_FUNCTION };
    struct Door {
        const char* owner;
        Side side;
        std::initializer_list<const char*> names;
    };
    static const Door DOORS[] = {
        {"GC",
         Side::SINGLETON,
         {"compact", "auto_compact", "auto_compact=", "latest_compact_info", "verify_compaction_references"}},
        {"Ractor", Side::SINGLETON, {"receive", "recv", "receive_if", "yield", "select"}},
        {"Ractor", Side::PUBLIC, {"take"}},
        {"Ractor", Side::PRIVATE, {"receive", "recv", "receive_if"}},
        {"RubyVM::InstructionSequence", Side::SINGLETON, {"load_from_binary", "load_from_binary_extra_data"}},
        {"Kernel", Side::KERNEL_FUNCTION, {"syscall", "fork", "exec", "spawn", "system", "`"}},
        {"Process", Side::MODULE_FUNCTION, {"fork", "_fork", "exec", "spawn", "daemon"}},
        {"IO", Side::SINGLETON, {"popen"}},
        {"IO", Side::PUBLIC, {"ioctl"}},
        {"Fiber", Side::SINGLETON, {"set_scheduler"}},
        {"TracePoint", Side::SINGLETON, {"trace"}},
        {"TracePoint", Side::PUBLIC, {"enable"}},
        {"Thread", Side::PUBLIC, {"set_trace_func", "add_trace_func"}},
        {"Kernel", Side::KERNEL_FUNCTION, {"set_trace_func", "trace_var"}},
    };
    rb_define_method(rb_cString, "crypt", crypt_within_limits, 1);
    for (const auto& [owner, side, names] : DOORS) {
        const VALUE module = rb_path2class(owner);
        for (const char* name : names)
            switch (side) {
            case Side::SINGLETON: rb_define_singleton_method(module, name, rb_f_notimplement, -1); break;
            case Side::PUBLIC: rb_define_method(module, name, rb_f_notimplement, -1); break;
            case Side::PRIVATE: rb_define_private_method(module, name, rb_f_notimplement, -1); break;
            case Side::MODULE_FUNCTION: rb_define_module_function(module, name, rb_f_notimplement, -1); break;
            case Side::KERNEL_FUNCTION: rb_define_global_function(name, rb_f_notimplement, -1); break;
            }
    }
}

// Ruby's own module function, taken before a replacement is defined over it: held by no method and hidden from
// ObjectSpace, so that only the replacement can call it.
VALUE hidden_original(VALUE module, const char* name) {
    return rb_obj_hide(rb_obj_method(module, ID2SYM(rb_intern(name))));
}

// Ruby's own trap, which no program can name: no method holds it, and ObjectSpace does not show it.
VALUE ruby_trap = Qnil;

// The alarm is the scheduler's: a program that took it would never again be preempted or stopped. So every way to
// Ruby's trap goes through this one, which reads the signal once and hands Ruby's trap a plain copy of what it read,
// so that an object whose to_str changes its answer cannot name one signal here and another there.
VALUE trap(int count, VALUE* arguments, VALUE) {
    rb_check_arity(count, 1, 2);
    VALUE read[2] = {arguments[0], count > 1 ? arguments[1] : Qnil};
    VALUE& signal = read[0];
    if (RB_FIXNUM_P(signal)) {
        if (RB_FIX2INT(signal) == SIGALRM)
            rb_raise(rb_eArgError, "can't trap reserved signal: SIGALRM");
    } else {
        const VALUE text = RB_SYMBOL_P(signal) ? rb_sym2str(signal) : rb_check_string_type(signal);
        if (NIL_P(text))
            rb_raise(rb_eArgError, "bad signal type %s", rb_obj_classname(signal));
        signal = rb_str_new(RSTRING_PTR(text), RSTRING_LEN(text));
        if (const std::string_view name(RSTRING_PTR(signal), RSTRING_LEN(signal)); name == "ALRM" || name == "SIGALRM")
            rb_raise(rb_eArgError, "can't trap reserved signal: SIGALRM");
    }
    return rb_method_call_with_block(count, read, ruby_trap, rb_block_given_p() ? rb_block_proc() : Qnil);
}

// Once the scheduler's trap is set, Kernel's trap, Signal's and their private copies become the one above.
void keep_the_alarm() {
    rb_gc_register_address(&ruby_trap);
    ruby_trap = hidden_original(rb_path2class("Signal"), "trap");
    rb_define_global_function("trap", trap, -1);
    rb_define_module_function(rb_path2class("Signal"), "trap", trap, -1);
}

// Ruby runs finalizers at the end of a collection: inside the code that asked for it, or, after one that allocation
// made, where alarms wait and no code can be preempted or stopped. So what Ruby keeps for a finalizer is a stand-in
// that only queues the program's callable, and a task of its own calls it. Stand-ins are frozen, as is their class, so
// that no program gives one a method that Ruby would then run there; and they hold the callable, never the object.
VALUE ruby_define_finalizer = Qnil;
VALUE stand_in_class = Qnil;
// What a stand-in holds: the program's callable, and the program that defined it, which it runs for. The program lasts
// while its finalizers wait, so that what one opens counts in that program's share as all else that it opens does.
struct FinalizerStandIn {
    VALUE callable;
    ProgramMark::Held program;
};
// The stand-ins that are due, each followed by the id of its object. A program that makes garbage faster than its
// finalizers run would fill the memory with them, so beyond so many no more are defined until they have run.
VALUE due_finalizers = Qnil;
constexpr long FINALIZERS_DUE_AT_MOST = 10'000;

const rb_data_type_t STAND_IN = {
    "finalizer",
    {[](void* stand_in) { rb_gc_mark(static_cast<FinalizerStandIn*>(stand_in)->callable); },
     [](void* stand_in) { delete static_cast<FinalizerStandIn*>(stand_in); }, nullptr, nullptr},
    nullptr,
    nullptr,
    RUBY_TYPED_FREE_IMMEDIATELY,
};

const FinalizerStandIn& held_by(VALUE stand_in) {
    return *static_cast<const FinalizerStandIn*>(rb_check_typeddata(stand_in, &STAND_IN));
}

VALUE callable_of(VALUE stand_in) {
    return held_by(stand_in).callable;
}

VALUE call_finalizer(VALUE callable, VALUE id) {
    return rb_check_funcall(callable, rb_intern("call"), 1, &id);
}

// Ruby calls it where nothing may be raised and no alarm comes, so it runs no program's code there. Without a host it
// calls the callable at once, as Ruby would.
VALUE queue_finalizer(VALUE stand_in, VALUE id) {
    if (!host)
        return call_finalizer(callable_of(stand_in), id);
    // Both or neither, should memory run out.
    const VALUE entry[] = {stand_in, id};
    const auto push = [&] { return rb_ary_cat(due_finalizers, entry, count_of(entry)); };
    const Callback queue(push);
    int state = 0;
    rb_protect(queue.function, queue.argument, &state);
    if (state != 0)
        rb_set_errinfo(Qnil);
    else
        host->finalizer_due();
    return Qnil;
}

// Ruby keeps one finalizer once for an object, by ==.
VALUE stand_ins_equal(VALUE stand_in, VALUE other) {
    return rb_typeddata_is_kind_of(other, &STAND_IN) && rb_equal(callable_of(stand_in), callable_of(other)) ? Qtrue
                                                                                                            : Qfalse;
}

// Ruby asks before it calls, and a respond_to? that a program gave Object would run where the call does.
VALUE stand_in_responds(int count, VALUE* arguments, VALUE) {
    rb_check_arity(count, 1, 2);
    return rb_check_id(&arguments[0]) == rb_intern("call") ? Qtrue : Qfalse;
}

// Ruby's own checks come first and its own method registers, so its errors and the answer [0, callable] stay its own.
VALUE define_finalizer(int count, VALUE* arguments, VALUE) {
    rb_check_arity(count, 1, 2);
    const VALUE object = arguments[0];
    if (!RB_FL_ABLE(object) || RB_OBJ_FROZEN(object))
        return rb_method_call(count, arguments, ruby_define_finalizer);
    const VALUE callable = count > 1 ? arguments[1] : rb_block_proc();
    if (!rb_obj_respond_to(callable, rb_intern("call"), TRUE))
        rb_raise(rb_eArgError, "wrong type argument %" PRIsVALUE " (should be callable)", rb_obj_class(callable));
    if (RARRAY_LEN(due_finalizers) / 2 >= FINALIZERS_DUE_AT_MOST)
        rb_raise(rb_eRuntimeError, "%ld finalizers wait to run: define more once they have", FINALIZERS_DUE_AT_MOST);
    if (rb_callable_receiver(callable) == object)
        rb_warn("finalizer references object to be finalized");
    // Made empty first, so that a raise for want of memory leaves nothing behind.
    const VALUE stand_in = TypedData_Wrap_Struct(stand_in_class, &STAND_IN, nullptr);
    DATA_PTR(stand_in) = new (std::nothrow) FinalizerStandIn{callable, host ? host->running_program() : nullptr};
    if (!DATA_PTR(stand_in))
        rb_memerror();
    rb_obj_freeze(stand_in);
    const VALUE registering[] = {object, stand_in};
    const VALUE kept = rb_ary_entry(rb_method_call(2, registering, ruby_define_finalizer), 1);
    return rb_ary_freeze(rb_assoc_new(RB_INT2FIX(0), callable_of(kept)));
}

void keep_finalizers_stoppable() {
    for (VALUE* kept : {&ruby_define_finalizer, &stand_in_class, &due_finalizers})
        rb_gc_register_address(kept);
    due_finalizers = rb_obj_hide(rb_ary_new());
    stand_in_class = rb_class_new(rb_cObject);
    rb_undef_alloc_func(stand_in_class);
    rb_define_method(stand_in_class, "call", queue_finalizer, 1);
    rb_define_method(stand_in_class, "==", stand_ins_equal, 1);
    rb_define_method(stand_in_class, "respond_to?", stand_in_responds, -1);
    rb_obj_freeze(stand_in_class);
    const VALUE object_space = rb_path2class("ObjectSpace");
    ruby_define_finalizer = hidden_original(object_space, "define_finalizer");
    rb_define_module_function(object_space, "define_finalizer", define_finalizer, -1);
}

VALUE evaluate(std::string_view source, std::string_view file_name) {
    const VALUE arguments[] = {rb_utf8_str_new(source.data(), static_cast<long>(source.size())),
                               rb_utf8_str_new(file_name.data(), static_cast<long>(file_name.size())), RB_INT2FIX(1)};
    return rb_funcallv(rb_funcallv(top_level, rb_intern("dup"), 0, nullptr), rb_intern("eval"), 3, arguments);
}

void start_virtual_machine() {
    // Otherwise malloc goes around a refused mapping, and never hands large blocks back.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(MemoryReserve::MAPPED_FROM));
    setenv("RUBY_FIBER_MACHINE_STACK_SIZE", std::to_string(MACHINE_STACK_BYTES).c_str(), 1);
    setenv("RUBY_FIBER_VM_STACK_SIZE", std::to_string(VM_STACK_BYTES).c_str(), 1);

    RUBY_INIT_STACK;
    ruby_init();
    // Processing the options is what loads the core methods that are written in Ruby.
    static const char* options[] = {"velmar", "--disable=all", "-Ku", "-e", "", nullptr};
    ruby_options(count_of(options) - 1, const_cast<char**>(options));
}

template <typename Action>
auto stoppably(const Action& action) {
    if (!host)
        return action();
    host->enter_interpreter();
    const ScopeExit done([] { host->leave_interpreter(); });
    return action();
}

} // namespace

namespace Native {

bool stopped_on_return() noexcept {
    try {
        if (!host || !host->back_from_system(false))
            return false;
        keep_failure(Stopped());
    } catch (const std::exception& failure) {
        keep_failure(failure);
    }
    return true;
}

void end_call_failing(const std::exception& failure) noexcept {
    const auto* error = dynamic_cast<const Error*>(&failure);
    if (running_calls->end_call() == 0 && host && error && is_interrupt(*error))
        host->back_from_system(true);
    keep_failure(failure);
}

} // namespace Native

namespace {

// Kept apart, so that what it takes to grow the list saves no registers in the calls that find room.
[[gnu::noinline]] bool pin_growing(std::vector<SystemCalls::Pin>& pins, Raw fiber) noexcept {
    try {
        pins.push_back({fiber, 1});
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Written out in each of the two callers, so that a bound call makes no call for it but the one that finds its fiber;
// only the first pin of so many, which needs more room, makes one more.
[[gnu::always_inline]] inline bool pin_in(std::vector<SystemCalls::Pin>& pins, Raw fiber) noexcept {
    if (!pins.empty() && pins.back().fiber == fiber) {
        ++pins.back().count;
        return true;
    }
    if (pins.size() == pins.capacity())
        return pin_growing(pins, fiber);
    pins.push_back({fiber, 1});
    return true;
}

} // namespace

bool SystemCalls::pin(Raw fiber) noexcept {
    return pin_in(pins, fiber);
}

bool SystemCalls::pin() noexcept {
    try {
        start();
    } catch (const std::bad_alloc&) {
        return false;
    }
    return pin(rb_fiber_current());
}

bool SystemCalls::begin_call() noexcept {
    if (!pin_in(pins, rb_fiber_current()))
        return false;
    ++depth;
    return true;
}

bool SystemCalls::pinned(Raw fiber) const {
    return std::ranges::any_of(pins, [&](const Pin& pin) { return pin.fiber == fiber; });
}

bool SystemCalls::holds(Raw fiber) const {
    return fiber == task_stand_in || pinned(fiber) || std::ranges::find(interpreting, fiber) != interpreting.end();
}

void SystemCalls::give_up_for_killed_task(Raw task_fiber) const noexcept {
    mark_given_up(task_fiber, Qtrue);
    for (const Raw fiber : interpreting)
        mark_given_up(fiber, Qtrue);
    for (const Pin& pin : pins)
        mark_given_up(pin.fiber, Qtrue);
}

std::optional<std::string_view> refusal(Raw fiber, Entry entry) {
    // A task made of a fiber that has ended would never run, though its pid says it does.
    if (marked(fiber, FiberMark::GIVEN_UP) || (entry == Entry::ADOPT && !RTEST(rb_fiber_alive_p(fiber))))
        return "dead fiber called";
    if (entry == Entry::SWITCH && fiber == rb_fiber_current())
        return std::nullopt;
    if (fiber == root_fiber)
        return "the fiber belongs to the system";
    // A task's first step would resume it, and fail.
    if (entry == Entry::ADOPT && marked(fiber, FiberMark::IN_TRANSFER))
        return "attempt to resume a transferring fiber";
    switch (host ? host->owner_of(fiber) : FiberOwner::NONE) {
    case FiberOwner::NONE: return std::nullopt;
    case FiberOwner::RUNNING_TASK:
        if (entry == Entry::SWITCH)
            return std::nullopt;
        break;
    case FiberOwner::TASK: break;
    }
    return "the fiber belongs to a task already";
}

// Each fiber gives the processor up to the one that resumed it, which does the same from its own switch, until the
// task's own fiber hands it back to the scheduler, which never resumes a killed task, or until an evaluation's fiber
// hands it back to its interpret(), which has Stopped for the native code there. A fiber that cannot be given up so,
// since it was transferred to, is aborted instead. One given up is dead to every program from then on: the frames
// that it would return to may be gone, so should anything wake it all the same, it gives the processor up again.
void give_up_fibers() {
    const VALUE fiber = rb_fiber_current();
    mark_given_up(fiber, Qtrue);
    if (host && host->on_task_fiber()) {
        try {
            Fiber::yield();
        } catch (...) {
        }
    } else {
        const auto away = [] { return rb_fiber_yield_kw(0, nullptr, RB_NO_KEYWORDS); };
        const Callback given_up(away);
        for (bool yielded = false;;) {
            int state = 0;
            running_calls->returning = true;
            rb_protect(given_up.function, given_up.argument, &state);
            rb_set_errinfo(Qnil);
            if (state != 0 && !yielded)
                break;
            yielded = true;
        }
        running_calls->returning = false;
    }
    mark_given_up(fiber, Qfalse);
    abort_interpreting();
}

void stop_from_call(Verdict verdict) {
    switch (verdict) {
    case Verdict::CONTINUE: return;
    case Verdict::INTERRUPT: break;
    case Verdict::ABORT: running_calls->stops.abort(); break;
    case Verdict::GIVE_UP_TASK: running_calls->stops.give_up(Stops::Exit::GIVE_UP_TASK); break;
    case Verdict::GIVE_UP_CALL: running_calls->stops.give_up(Stops::Exit::GIVE_UP_CALL); break;
    case Verdict::OUT_OF_MEMORY: throw std::bad_alloc();
    }
    throw Stopped();
}

Raw current_fiber() {
    return rb_fiber_current();
}

bool in_place_of_task_fiber() {
    return host && (host->on_task_fiber() || rb_fiber_current() == running_calls->task_stand_in);
}

bool evaluated_in_place() {
    return !host || (running_calls->pins.empty() && host->in_interpreted_task());
}

void SystemCalls::forget_evaluation(Raw fiber) noexcept {
    if (const auto last = std::ranges::find(interpreting | std::views::reverse, fiber); last != interpreting.rend())
        interpreting.erase(std::next(last).base());
}

bool switching_fibers() {
    return running_calls->switching > 0;
}

Host* set_host(Host* new_host) {
    return std::exchange(host, new_host);
}

void start() {
    if (std::exchange(started, true))
        return;
    start_virtual_machine();
    bind_primitives();
    protect([] {
        register_handles();
        close_doors();
        rb_gc_register_address(&top_level);
        rb_gc_register_address(&session_class);
        top_level = rb_const_get(rb_cObject, rb_intern("TOPLEVEL_BINDING"));
        prepare_aborts();
        rb_funcall(rb_mKernel, rb_intern("trap"), 2, rb_str_new_cstr("ALRM"), rb_proc_new(stop_trap, Qnil));
        MemoryReserve::hold([] { return rb_gc_count(); }, [] { running_calls->memory_drawn = true; });
        keep_the_alarm();
        keep_finalizers_stoppable();
        keep_fibers_in_calls();
        keep_interrupts_unshared();
        return evaluate(Embedded::KERNEL_RB, "(kernel)");
    });
}

Value eval(std::string_view source, std::string_view file_name) {
    return Value(interpret([&] { return evaluate(source, file_name); }));
}

Value run(std::string_view source, std::string_view file_name) {
    return stoppably([&] { return eval(source, file_name); });
}

Value call_raw(const Value& object, const char* method, std::initializer_list<Raw> arguments) {
    return Value(interpret(
        [&] { return rb_funcallv(object.raw(), rb_intern(method), count_of(arguments), arguments.begin()); }));
}

Session::Session()
    : session_(protect([] {
          if (NIL_P(session_class))
              session_class = evaluate(Embedded::SESSION_RB, "(session)");
          return rb_class_new_instance(1, &top_level, session_class);
      })) {}

std::optional<std::string> Session::feed(std::string_view line) const {
    return call(session_, "feed", line).as<std::optional<std::string>>();
}

std::optional<std::string> run_line(const Session& session, std::string_view line) {
    return stoppably([&] { return session.feed(line); });
}

bool stopped(std::string_view reply) {
    return reply.starts_with(STOPPED) && reply.substr(STOPPED.size()).starts_with(" (Interrupt)");
}

bool run_finalizer() {
    return RTEST(interpret([] {
        if (RARRAY_LEN(due_finalizers) < 2)
            return Qfalse;
        const VALUE stand_in = RARRAY_AREF(due_finalizers, 0), id = RARRAY_AREF(due_finalizers, 1);
        rb_ary_behead(due_finalizers, 2);
        call_finalizer(callable_of(stand_in), id);
        return Qtrue;
    }));
}

ProgramMark::Noted due_finalizer_program() {
    if (NIL_P(due_finalizers) || RARRAY_LEN(due_finalizers) < 2)
        return {};
    return held_by(RARRAY_AREF(due_finalizers, 0)).program;
}

void drop_finalizers() {
    if (!NIL_P(due_finalizers))
        protect([] { return rb_ary_clear(due_finalizers); });
}

int64_t collections() {
    start();
    return static_cast<int64_t>(rb_gc_count());
}

// One collection lets go of only a third of the empty object pages, so it is repeated while it brings much.
void collect_garbage() {
    for (int64_t before = INT64_MAX; HW::hw_stat().used_bytes < before - MIB / 2;) {
        before = HW::hw_stat().used_bytes;
        protect([] { return rb_gc_enable(), rb_gc_start(); });
    }
    malloc_trim(0);
}

Interpreting::Interpreting(bool now) : before_(std::exchange(interpreting, now)) {
    HW::hw_set_interpreting(interpreting);
}

Interpreting::~Interpreting() {
    HW::hw_set_interpreting(interpreting = before_);
}

} // namespace Tessarine

// An Enumerator's `next` runs its iteration on a fiber of its own, which it resumes and which yields each value, in C.
VALUE __wrap_rb_fiber_yield(int count, const VALUE* values) {
    if (Tessarine::running_calls->pinned(rb_fiber_current()))
        Tessarine::refuse_to_leave();
    return Tessarine::switch_fiber([&] { return __real_rb_fiber_yield(count, values); });
}

// An abort that ends the enumerator's fiber goes on in the code that asked for the next value, as from Fiber#resume.
VALUE __wrap_rb_fiber_resume(VALUE fiber, int count, const VALUE* values) {
    Tessarine::refuse_entry(fiber);
    return Tessarine::switch_fiber([&] { return rb_fiber_resume_kw(fiber, count, values, RB_NO_KEYWORDS); });
}
