// A call from Ruby into a bound method, Canvas#fill of one pixel, against a call of an empty method of Ruby's own:
// the image's figure, on the host, where a profiler can see where the time goes. Both loops run inside a task of the
// scheduler, as a program's code does.

#include <benchmark/benchmark.h>

#include "lib/live/bindings/bindings.h"
#include "lib/ruby/tessarine.h"
#include "lib/sched/scheduler.h"
#include "tests/support/machine/fake_machine.h"

namespace {

constexpr int64_t CALLS = 100'000;

void calls(benchmark::State& state, const char* target, const char* call) {
    FakeMachine machine;
    Scheduler scheduler;
    Bindings::install();
    const auto source = fmt::format(R"(
        class Empty; def fill(x, y, w, h, color) = nil; def w = nil; end
        target, i = {}, 0
        (target.{}; i += 1) while i < {}
    )",
                                    target, call, CALLS);
    for (auto _ : state) {
        const Pid pid = scheduler.run_interpreted("calls", [&] { Tessarine::eval(source); }, {});
        while (scheduler.alive(pid))
            if (!scheduler.run_round())
                machine.advance();
    }
    state.SetItemsProcessed(state.iterations() * CALLS);
}

constexpr const char* FILL = "fill(3, 3, 1, 1, 0xFF336699)";
BENCHMARK_CAPTURE(calls, canvas_fill, "Canvas.new(9, 9)", FILL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(calls, empty_method, "Empty.new", FILL)->Unit(benchmark::kMillisecond);
// The same without arguments or work, for the cost of the call alone.
BENCHMARK_CAPTURE(calls, canvas_w, "Canvas.new(9, 9)", "w")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(calls, empty_w, "Empty.new", "w")->Unit(benchmark::kMillisecond);

} // namespace
