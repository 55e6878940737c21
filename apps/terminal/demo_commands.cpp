/*
 * Exercises the machine in different ways: a background task that searches for primes, a deep
 * recursion in the foreground, a burst of Ruby allocations and a plain exception. spawn() returns
 * at once and its task reports later, while fib() and churn() print their result before they
 * return.
 */
#include "apps/terminal/demo_commands.h"

#include "apps/terminal/stoppable.h"
#include "apps/terminal/terminal_shell.h"
#include "lib/desktop/app.h"
#include "lib/platform/serial.h"
#include "lib/ruby/tessarine.h"
#include "lib/sched/scheduler.h"
#include "lib/system/velmar.h"

namespace DemoCommands {
namespace {

constexpr int PRIMES_WANTED = 2000, NUMBERS_PER_ROUND = 50;
// The last Fibonacci number that fits in 64 bits, and the first whose recursion is worth a look at the keyboard.
constexpr int64_t LARGEST_FIB = 92, SLOW_FIB = 25;

bool is_prime(int number) {
    for (int divisor = 2; divisor * divisor <= number; ++divisor)
        if (number % divisor == 0)
            return false;
    return true;
}

int nth_prime(int wanted) {
    for (int number = 2, count = 0;; ++number) {
        // Gives up the processor at every multiple of 50, so that other tasks get their turn
        // during the search.
        if (number % NUMBERS_PER_ROUND == 0)
            Fiber::yield();
        if (is_prime(number) && ++count == wanted)
            return number;
    }
}

// Asks for a stop only where n is exactly 25: fib 30 passes there 8 times, while fib 24 or less
// never asks. The exception unwinds the whole recursion.
int64_t fibonacci(int64_t n) {
    if (n == SLOW_FIB && Velmar::sched().stop_requested())
        throw Tessarine::Stopped();
    return n < 2 ? n : fibonacci(n - 1) + fibonacci(n - 2);
}

} // namespace

// The task may finish long after this command, so it shares the screen and locks the sink only
// when it has a line to print.
void spawn(TerminalShell& shell, const CommandArguments&) {
    const Pid pid = Velmar::sched().spawn("primes", [screen = shell.shared_screen(), terminal = shell.sink()] {
        const int prime = nth_prime(PRIMES_WANTED);
        const std::string line = fmt::format("[primes] the {}th prime is {}", PRIMES_WANTED, prime);
        // Once its window has closed, the terminal is read by no one.
        if (const auto app = std::dynamic_pointer_cast<App>(terminal.lock()); app && app->window_is_open())
            screen->puts_line(line, Theme::GREEN);
        else
            Serial::log(line);
    });
    shell.screen().puts_line(fmt::format("started pid {}", pid));
}

void fib(TerminalShell& shell, const CommandArguments& arguments) {
    const int64_t n = Text::to_i(arguments[0]);
    if (n > LARGEST_FIB)
        throw RangeError("fib goes up to {}, the last that fits in 64 bits", LARGEST_FIB);
    const Stoppable stoppable;
    shell.screen().puts_line(std::to_string(fibonacci(n)));
}

void churn(TerminalShell& shell, const CommandArguments&) {
    // Each of the 400,000 rounds makes a new string of 2001 to 2006 bytes, some 802 million in
    // all. The figure printed is this sum of lengths, not a reading from the collector.
    const auto bytes = Tessarine::run(R"(xs = "x" * 2000; 400_000.times.sum { |i| (xs + i.to_s).bytesize })");
    shell.screen().puts_line(fmt::format("allocated {} MB", bytes.as<int64_t>() / MIB));
}

void raise(TerminalShell&, const CommandArguments&) {
    throw ArgumentError("raised in ring 0");
}

} // namespace DemoCommands
