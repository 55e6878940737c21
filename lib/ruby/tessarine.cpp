#include "lib/ruby/tessarine.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <malloc.h>

#include "lib/base/numbers.h"
#include "lib/platform/hw.h"
#include "lib/ruby/alarm.h"
#include "lib/ruby/binding.h"
#include "lib/ruby/closed_doors.h"
#include "lib/ruby/embedded.h"
#include "lib/ruby/memory_reserve.h"
#include "lib/ruby/program_owner.h"
#include "lib/ruby/protect.h"
#include "lib/ruby/standard_streams.h"
#include "lib/ruby/thread_interrupts.h"
#include "lib/ruby/top_level.h"
#include "lib/ruby/virtual_machine.h"

namespace Tessarine {

Host* host = nullptr;

namespace {

// Well under the console's queue, so that the host can have it emptied in time.
constexpr size_t PRINTED_AT_ONCE = 16 * KIB;

bool started = false;

void print(const std::string& piece) {
    HW::hw_print(piece.data(), piece.size());
}

// What STDOUT prints with, in every program: standard output waits for its reader, as a pipe would, so nothing that a
// program prints is lost. Each object becomes its text as the interpreter makes it, and nothing else is called that a
// program could redefine for every program's output. The text is read again after each wait, since other code runs
// meanwhile that may change it.
size_t write_all(const std::vector<Value>& objects) {
    size_t written = 0;
    for (const Value& object : objects) {
        const Value text(protect([&] { return rb_obj_as_string(object.raw()); }));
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
    protect([] {
        register_handles();
        close_doors();
        keep_top_level();
        prepare_aborts();
        trap_the_alarm();
        MemoryReserve::hold([] { return rb_gc_count(); }, [] { running_calls->memory_drawn = true; });
        keep_the_alarm();
        keep_finalizers_stoppable();
        keep_fibers_in_calls();
        keep_interrupts_unshared();
        evaluate(Embedded::KERNEL_RB, "(kernel)");
        keep_standard_streams();
        ProgramOwner::keep_programs_apart();
        return Qnil;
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

} // namespace Tessarine
