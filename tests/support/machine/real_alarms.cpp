/*
 * Turns the processor time that the process uses into ticks of the current fake machine, each
 * followed by SIGALRM if alarms ring, but only while the machine is interpreting.
 */
#include "tests/support/machine/real_alarms.h"

#include <csignal>
#include <cstdlib>

#include <sys/time.h>

#include "tests/support/machine/fake_machine.h"

namespace {

void tick(int) {
    if (FakeMachine& machine = FakeMachine::current(); machine.interpreting) {
        ++machine.ticks;
        if (machine.alarms_ring)
            std::raise(SIGALRM);
    }
}

void set_timer(int first_after_millis) {
    const auto [seconds, millis] = std::div(first_after_millis, 1000);
    // 1500 ms becomes 1 s and 500000 µs; zero stops the timer.
    const itimerval timer{.it_interval = {0, 1000}, .it_value = {seconds, millis * 1000}};
    setitimer(ITIMER_PROF, &timer, nullptr);
}

} // namespace

RealAlarms::RealAlarms(int first_after_millis) {
    std::signal(SIGPROF, tick);
    set_timer(first_after_millis);
}

RealAlarms::~RealAlarms() {
    set_timer(0);
}
