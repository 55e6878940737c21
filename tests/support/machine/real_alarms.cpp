#include "tests/support/machine/real_alarms.h"

#include <csignal>

#include <sys/time.h>

#include "tests/support/machine/fake_machine.h"

namespace {

void tick(int) {
    if (FakeMachine& machine = FakeMachine::current(); machine.interpreting) {
        ++machine.ticks;
        std::raise(SIGALRM);
    }
}

void set_period(suseconds_t micros) {
    const itimerval timer{.it_interval = {0, micros}, .it_value = {0, micros}};
    setitimer(ITIMER_PROF, &timer, nullptr);
}

} // namespace

RealAlarms::RealAlarms() {
    std::signal(SIGPROF, tick);
    set_period(1000);
}

RealAlarms::~RealAlarms() {
    set_period(0);
}
