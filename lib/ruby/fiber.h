#pragma once

#include <functional>
#include <optional>

#include "lib/base/error.h"
#include "lib/ruby/value.h"

// A stackful coroutine. It is one of Ruby's own, so the collector scans its stack and its body may call into Ruby.
class Fiber {
public:
    // The body does not begin before the first resume(). The fiber is the system's, which ObjectSpace shows no
    // program while it lives, though its task is given up: the code of whichever program runs on it has it from
    // Fiber.current alone.
    explicit Fiber(std::function<void()> body);
    // Takes over a fiber that Ruby code made.
    explicit Fiber(Tessarine::Value fiber);
    Fiber(const Fiber&) = delete;
    Fiber& operator=(const Fiber&) = delete;

    // Runs it until it yields or ends. What ended it by an exception is raised here as an Error.
    void resume();
    // Gives the processor back to the resumer. Never call it in a catch block or a destructor: the C++ runtime has
    // only one record of the exceptions in flight.
    static void yield();
    // Wakes a fiber that stands in for a task's own (see Tessarine::SystemCalls) from its yield(), once the task's
    // fiber has been woken in its turn.
    static void hand_on(Tessarine::Raw fiber);

    bool alive() const;
    Tessarine::Raw raw() const { return fiber_.raw(); }
    bool is_current() const;

    // Ends a suspended C++ body: its yield() throws something that no handler of std::exception catches, and the
    // destructors on its stack run.
    void unwind();

private:
    static Tessarine::Raw enter(Tessarine::Raw, Tessarine::Raw self, int, const Tessarine::Raw*, Tessarine::Raw);
    void run_body() noexcept;

    std::function<void()> body_;
    Tessarine::Value fiber_;
    bool started_ = false;
    std::optional<Error> failure_;
};
