#pragma once

// The only way from C++ into Ruby's API, private to this folder.
//
// A Ruby raise is a longjmp, so it must never cross a C++ frame that owns something. The calls given to protect() and
// interpret() therefore own nothing and throw nothing; what they raise comes out as a C++ exception.

#include <string>

#include <ruby.h>
#include <sanitizer/asan_interface.h>

#include "lib/base/error.h"
#include "lib/base/numbers.h"
#include "lib/ruby/value.h"

namespace Tessarine {

// An Error that began as a Ruby exception. If it crosses back, Ruby gets the very same object.
class RubyError : public Error {
public:
    RubyError(Value exception, std::string class_name, std::string message)
        : Error(std::move(class_name), std::move(message)), exception_(std::move(exception)) {}

    const Value& exception() const { return exception_; }

private:
    Value exception_;
};

// A call without arguments in the form that Ruby's API takes.
struct Callback {
    template <typename Call>
    explicit Callback(const Call& call)
        : function([](VALUE address) -> VALUE { return (*reinterpret_cast<const Call*>(address))(); }),
          argument(reinterpret_cast<VALUE>(&call)) {}
    // It keeps the call's address, so a temporary would be gone before it is called.
    template <typename Call>
    explicit Callback(const Call&& call) = delete;

    VALUE (*function)(VALUE);
    VALUE argument;
};

VALUE protect(Callback callback);
VALUE interpret(Callback callback);

// For the system's own use of the API.
VALUE protect(const auto& call) {
    return protect(Callback(call));
}

// For calls that run the user's code: it is sent alarms, and can be aborted.
VALUE interpret(const auto& call) {
    return interpret(Callback(call));
}

// Whether interpret() evaluates its code on the current fiber: without a host, and on an interpreted task's own fiber,
// which is given up with the task. Elsewhere native code waits for the code to end.
bool evaluated_in_place();

// The exception's message as Exception has it, unless its class gives its own: what a program redefined of Exception
// itself is not called, for any program's exception, in whatever task the system reads it.
VALUE message_as_defined(VALUE exception);

// Raises Interrupt with the message of Ctrl+C, as a stop does, running no code of a program's on the way (see
// plain_raise.h); under `$DEBUG` the system says so itself, on the task's own output. The program's end does not write
// it to the program's $stderr, since the Terminal tells it.
[[noreturn]] void raise_stopped();
// Leaves the innermost interpret() of the running task past every rescue clause. Call it only from a frame that owns
// nothing.
[[noreturn]] void abort_interpreting();
// Gives up the fibers of a task that has been killed, so that nothing of its Ruby runs again, as nothing of a killed
// process does: ensure clauses included. Native code that waits for an interpret() has Stopped from it, and unwinds.
// Call it only from a frame that owns nothing, once the task's Stops say how far.
[[noreturn]] void give_up_fibers();
// A switch to another fiber and back, so that an abort that ended that fiber, or that is under way in the task however
// the switch came back, goes on in the code that switched; but not where the fiber came back only to relay its pause
// (see relay_pause()), since it is resumed again with its abort under way.
VALUE switch_carrying_aborts(Callback away);
// Part of starting the interpreter.
void prepare_aborts();

// The stack of a new fiber may be one that Ruby has taken back from a fiber that was given up, whose frames were never
// unwound. AddressSanitizer would still see their red zones there. Call it first thing in the fiber's body.
[[gnu::always_inline]] inline void forget_frames_given_up() {
    // Well inside the smallest stack that a fiber gets.
    constexpr size_t REUSED_DEPTH = 256 * KIB;
    ASAN_UNPOISON_MEMORY_REGION(static_cast<char*>(__builtin_frame_address(0)) - REUSED_DEPTH, REUSED_DEPTH);
}

std::string copy_string(VALUE string);

// Shows the handles to the collector. It is part of starting the interpreter.
void register_handles();

} // namespace Tessarine
