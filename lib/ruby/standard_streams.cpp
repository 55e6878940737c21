#include "lib/ruby/standard_streams.h"

#include <new>

#include "lib/ruby/protect.h"

namespace Tessarine {
namespace {

// The interpreter's global, which Kernel's output and `$stdout` both go through, becomes the task's if it has one.
Raw enter_stream(VALUE& global, const Value& own) noexcept {
    const Raw outside = global;
    if (own.raw() != RAW_NIL)
        global = own.raw();
    return outside;
}

// An assignment the task made is kept in its handle, unless there is no memory to note it: then the task goes back to
// printing where it prints by default, which is still its own business and nobody else's.
void leave_stream(VALUE& global, Value& own, Raw outside) noexcept {
    const Raw kept = global == outside ? RAW_NIL : global;
    if (kept != own.raw()) {
        try {
            own = Value(kept);
        } catch (const std::bad_alloc&) {
            own = Value();
        }
    }
    global = outside;
}

} // namespace

StandardStreams::Entered::Entered(StandardStreams& streams) noexcept
    : streams_(streams),
      outside_stdout_(enter_stream(rb_stdout, streams.stdout_)),
      outside_stderr_(enter_stream(rb_stderr, streams.stderr_)) {}

StandardStreams::Entered::~Entered() {
    leave_stream(rb_stdout, streams_.stdout_, outside_stdout_);
    leave_stream(rb_stderr, streams_.stderr_, outside_stderr_);
}

void StandardStreams::forget() noexcept {
    stdout_ = Value();
    stderr_ = Value();
}

} // namespace Tessarine
