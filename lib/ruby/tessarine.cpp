#include "lib/ruby/tessarine.h"

#include <algorithm>
#include <csignal>
#include <utility>

#include <malloc.h>
#include <ruby/io.h>

#include "lib/base/numbers.h"
#include "lib/base/scope_exit.h"
#include "lib/base/text.h"
#include "lib/platform/hw.h"
#include "lib/ruby/alarm.h"
#include "lib/ruby/binding.h"
#include "lib/ruby/boot_inspect.h"
#include "lib/ruby/closed_doors.h"
#include "lib/ruby/code_end.h"
#include "lib/ruby/embedded.h"
#include "lib/ruby/held_alarms.h"
#include "lib/ruby/held_memory.h"
#include "lib/ruby/kept_methods.h"
#include "lib/ruby/memory_reserve.h"
#include "lib/ruby/own_library.h"
#include "lib/ruby/plain_raise.h"
#include "lib/ruby/program_owner.h"
#include "lib/ruby/protect.h"
#include "lib/ruby/replacements.h"
#include "lib/ruby/standard_streams.h"
#include "lib/ruby/system_exceptions.h"
#include "lib/ruby/thread_interrupts.h"
#include "lib/ruby/top_level.h"
#include "lib/ruby/virtual_machine.h"

namespace Tessarine {

// What a program left for its exit, run for the program in force (scripts/ruby-patches/).
extern "C" VALUE rb_program_exec_end_procs(VALUE ended_by, VALUE path);
// A whole collection that gives back every object page that it leaves empty (scripts/ruby-patches/).
extern "C" VALUE rb_gc_start_giving_back_empty_pages(void);
// The places of instance variables that ended programs gave shared classes (scripts/ruby-patches/).
extern "C" int rb_ivar_left_places_due(void);
extern "C" void rb_ivar_take_back_left_places(void);
// How its main code ended, told on its $stderr as Ruby tells a script's (scripts/ruby-patches/).
extern "C" int rb_program_tell_ending(VALUE errinfo, VALUE path);
// The blocks and the trap of EXIT that the program in force left for its exit (scripts/ruby-patches/).
extern "C" VALUE rb_program_end_procs;
extern "C" VALUE rb_program_take_exit_trap(void);

Host* host = nullptr;

namespace {

constexpr std::string_view HANG_UP_SIGNAL = "SIGHUP";

// Well under the console's queue, so that the host can have it emptied in time.
constexpr size_t PRINTED_AT_ONCE = 16 * KIB;

bool started = false;
// Exception#backtrace as the interpreter started, for the line of a program's failure.
KeptMethod exception_backtrace = nullptr;

void print(const std::string& piece) {
    HW::hw_print(piece.data(), piece.size());
}

// What STDOUT prints with, in every program: standard output waits for its reader, as a pipe would, so nothing that a
// program prints is lost. Each object becomes its text as the interpreter makes it, and nothing else is called that a
// program could redefine for every program's output. The text is read again after each wait, since other code runs
// meanwhile that may change it. The objects stay in the array that the call made of them, which its stack holds, so
// a task killed while its output waits leaves none of them held.
size_t write_all(const Value& objects) {
    size_t written = 0;
    for (long at = 0; at < RARRAY_LEN(objects.raw()); ++at) {
        const Value text(protect([&] { return rb_obj_as_string(RARRAY_AREF(objects.raw(), at)); }));
        for (size_t offset = 0; offset < static_cast<size_t>(RSTRING_LEN(text.raw()));) {
            const size_t piece = std::min(PRINTED_AT_ONCE, RSTRING_LEN(text.raw()) - offset);
            HW::hw_print(RSTRING_PTR(text.raw()) + offset, piece);
            offset += piece;
            written += piece;
            if (host)
                host->printed(piece);
        }
    }
    return written;
}

VALUE write(int count, const VALUE* arguments, VALUE self) {
    // A stream that its program closed writes nothing more, as Ruby's closed IO raises.
    if (RB_TYPE_P(self, T_FILE)) {
        rb_io_t* file = nullptr;
        GetOpenFile(self, file);
    }
    const VALUE objects = rb_ary_new_from_values(count, arguments);
    return Native::Thunk<&write_all, Native::Self::IGNORED>::enter(1, &objects, self);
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
    protect([] {
        const VALUE output = rb_define_module_under(rb_path2class("Tessarine"), "Output");
        rb_define_method(output, "write", write, -1);
        return Qnil;
    });
}

} // namespace

Host* set_host(Host* new_host) {
    return std::exchange(host, new_host);
}

void start() {
    if (std::exchange(started, true))
        return;
    start_virtual_machine();
    bind_primitives();
    bind_replacements();
    protect([] {
        register_handles();
        keep_boot_inspects();
        keep_exception_classes();
        close_doors();
        keep_top_level();
        exception_backtrace = kept_method(rb_eException, "backtrace");
        prepare_aborts();
        trap_the_alarm();
        MemoryReserve::hold([] { return rb_gc_count(); }, [] { running_calls->memory_drawn = true; });
        MemoryReserve::trim_for([] { return HeldMemory::within_floor(); }, [] { return HeldMemory::program_runs(); });
        MemoryReserve::leave_for_others([] { return HeldMemory::kept_from_reserve(); });
        keep_the_alarm();
        keep_finalizers_stoppable();
        keep_fibers_in_calls();
        keep_interrupts_unshared();
        evaluate(Embedded::KERNEL_RB, "(kernel)");
        keep_replacements();
        keep_standard_streams();
        ProgramOwner::keep_programs_apart();
        return Qnil;
    });
}

void load_own_library() {
    interpret([] { return load_own_files(), Qnil; });
}

Value eval(std::string_view source, std::string_view file_name) {
    return Value(interpret([&] { return evaluate(source, file_name); }));
}

void Ending::note(const std::exception& raised) noexcept {
    try {
        if (const auto* error = dynamic_cast<const RubyError*>(&raised))
            exception_ = error->exception();
        else
            failure_ = Error::from(raised);
        stopped_ = is_interrupt(Error::from(raised));
    } catch (const std::exception&) {
    }
}

void run_at_exit(const Ending& ending, std::string_view file) {
    running_calls->stops.begin_end(ending.stopped_);
    const ScopeExit ended([] { running_calls->stops.end_end(); });
    // Two Ctrl+C before the end leave all of it, as the second leaves the rest of it once it has begun.
    if (running_calls->stops.left()) {
        rb_program_end_procs = Qnil;
        protect([] { return rb_program_take_exit_trap(); });
        flush_standard_streams();
        return;
    }
    interpret([&] {
        VALUE ended_by = ending.exception_.raw();
        // A jump that left the code, which Ruby has no exception for, is no `$!` of its exit, as a script's is not.
        if (!NIL_P(ended_by) && !NIL_P(rb_attr_get(ended_by, rb_intern("jumped"))))
            ended_by = Qnil;
        if (const std::optional<Error>& failure = ending.failure_;
            failure && is_interrupt(*failure) && failure->message() == HUNG_UP) {
            // As a process's exit sees the hang-up of its terminal.
            ended_by = plain_exception(rb_eSignal, HANG_UP_SIGNAL.data(), static_cast<long>(HANG_UP_SIGNAL.size()));
            rb_ivar_set(ended_by, rb_intern("signo"), INT2FIX(SIGHUP));
        } else if (failure) {
            const std::string& message = failure->message();
            ended_by = plain_exception(exception_class(failure->class_name()), message.data(),
                                       static_cast<long>(message.size()));
        }
        // Raised again as the system raises its own, since under $DEBUG Ruby's raise would write to the program's
        // $stderr, whose write may spin where the stop that ended the blocks has been spent.
        // What has no backtrace is told at the file's place, by its name alone, as at a script's exit; with no memory
        // for the name, with no place, so that the blocks still run.
        VALUE path = Qnil;
        const auto name = [&] { return rb_utf8_str_new(file.data(), static_cast<long>(file.size())); };
        if (!file.empty() && attempt([&] { path = protect(name); }))
            path = Qnil;
        const VALUE raised = rb_program_exec_end_procs(ended_by, path);
        // As at a script's exit, after its blocks: only what came out of the code itself, and not the system's stop.
        rb_program_tell_ending(ending.exception_.raw(), path);
        RB_GC_GUARD(path);
        flush_standard_streams();
        if (!NIL_P(raised))
            plain_raise(raised, false);
        return Qnil;
    });
}

Value run_script(std::string_view source, std::string_view file_name) {
    return Value(interpret([&] { return run_as_script(source, file_name); }));
}

std::optional<size_t> code_end(std::string_view source) {
    const long end = NUM2LONG(protect(
        [source] { return LONG2NUM(::code_end(rb_utf8_str_new(source.data(), static_cast<long>(source.size())))); }));
    if (end == -2)
        return std::nullopt;
    return end < 0 ? source.size() : static_cast<size_t>(end);
}

void undo_definitions() {
    if (ProgramOwner* const program = running_calls->serving)
        program->definitions().undo();
}

void undo_definitions_at_end(bool now) {
    if (ProgramOwner* const program = running_calls->serving) {
        program->definitions().undo_at_end();
        if (now)
            program->definitions().undo();
    }
}

Value run(std::string_view source, std::string_view file_name) {
    return stoppably([&] { return eval(source, file_name); });
}

Value call_raw(const Value& object, const char* method, std::initializer_list<Raw> arguments) {
    return Value(interpret(
        [&] { return rb_funcallv(object.raw(), rb_intern(method), count_of(arguments), arguments.begin()); }));
}

namespace {

std::string_view view_of(VALUE string) {
    return {RSTRING_PTR(string), static_cast<size_t>(RSTRING_LEN(string))};
}

// The first line of the backtrace in the file, as Ruby writes it: "file:line:in ...".
int line_in(VALUE exception, std::string_view file) {
    const VALUE lines = protect([&] { return call_kept(exception, exception_backtrace, 0, nullptr); });
    if (!RB_TYPE_P(lines, T_ARRAY))
        return 0;
    for (long index = 0; index < RARRAY_LEN(lines); ++index) {
        const VALUE line = RARRAY_AREF(lines, index);
        if (!RB_TYPE_P(line, T_STRING))
            continue;
        const std::string_view text = view_of(line);
        if (text.size() > file.size() && text.starts_with(file) && text[file.size()] == ':')
            return static_cast<int>(Text::to_i(text.substr(file.size() + 1)));
    }
    return 0;
}

ID name_of(std::string_view name) {
    return protect([&] { return rb_intern2(name.data(), static_cast<long>(name.size())); });
}

template <typename Call>
Guarded guard(std::string_view file, const Call& call) {
    std::optional<Value> raised;
    std::string text;
    try {
        return {call(), std::nullopt};
    } catch (const RubyError& error) {
        const VALUE exception = error.exception().raw();
        if (!RTEST(rb_obj_is_kind_of(exception, rb_eStandardError)) &&
            !RTEST(rb_obj_is_kind_of(exception, rb_eScriptError)))
            throw;
        raised = error.exception();
        text = error.describe();
    }
    return {Value(), ProgramFailure{line_in(raised->raw(), file), std::move(text)}};
}

} // namespace

Guarded call_guarded_raw(std::string_view file, const Value& object, const char* method,
                         std::initializer_list<Raw> arguments) {
    return guard(file, [&] { return call_raw(object, method, arguments); });
}

void set_instance_variable(const Value& object, const char* name, const Value& value) {
    protect([&] { return rb_ivar_set(object.raw(), rb_intern(name), value.raw()); });
}

Guarded make_instance(std::string_view file, const Value& module, std::string_view name) {
    const Value made_of = constant_at(module, name);
    // It holds up its caller's task, as run() does.
    return guard(file, [&] {
        return stoppably(
            [&] { return Value(interpret([&] { return rb_class_new_instance(0, nullptr, made_of.raw()); })); });
    });
}

void remove_constant(const Value& module, std::string_view name) {
    const ID constant = name_of(name);
    protect(
        [&] { return rb_const_defined_at(module.raw(), constant) ? rb_const_remove(module.raw(), constant) : Qnil; });
}

Value constant_at(const Value& module, std::string_view name) {
    const ID constant = name_of(name);
    return Value(protect([&] { return rb_const_get_at(module.raw(), constant); }));
}

void restore_constant(const Value& module, std::string_view name, const Value& value) {
    const ID constant = name_of(name);
    protect([&] {
        const VALUE holder = module.raw();
        if (rb_const_defined_at(holder, constant) && rb_const_get_at(holder, constant) == value.raw())
            return Qnil;
        if (rb_const_defined_at(holder, constant))
            rb_const_remove(holder, constant);
        rb_const_set(holder, constant, value.raw());
        return Qnil;
    });
}

void include_at_top_level(const Value& module) {
    protect([&] { return rb_include_module(rb_cObject, module.raw()), Qnil; });
}

void keep_unfrozen(const Value& shared) {
    protect([&] { return refuse_to_freeze(shared.raw()), Qnil; });
}

int64_t collections() {
    start();
    return static_cast<int64_t>(rb_gc_count());
}

namespace {

// One whole collection, and then the C library's heap gives back its free pages. A collection was repeated here for as
// long as each gave back half a megabyte: up to eleven in a row, for which every other task waited.
template <typename Collect>
void collect_once(Collect collect) {
    protect([&] { return rb_gc_enable(), collect(); });
    malloc_trim(0);
    MemoryReserve::ask_again();
}

} // namespace

void collect_garbage() {
    collect_once(rb_gc_start);
}

void collect_garbage_giving_back_empty_pages() {
    collect_once(rb_gc_start_giving_back_empty_pages);
}

void collect_before_refusing() {
    protect([] { return with_alarm_held([](VALUE) { return rb_gc_start(); }, Qnil); });
    malloc_trim(0);
    MemoryReserve::ask_again();
}

void take_back_ended_programs_places() {
    if (!rb_ivar_left_places_due())
        return;
    protect([] { return rb_gc_start(), rb_ivar_take_back_left_places(), Qnil; });
    malloc_trim(0);
}

} // namespace Tessarine
