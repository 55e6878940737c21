// One frame of the maze window after a run of so many steps. Beyond the trail's length the cost must not grow.

#include <benchmark/benchmark.h>

#include "apps/games/theseus/theseus_painter.h"
#include "tests/support/machine/fake_machine.h"

namespace {

// The wall follower, which never bumps, with the goal walled off.
TheseusGame endless_run(int64_t steps) {
    TheseusGame game;
    game.cycle_behavior(-1);
    game.toggle_wall({game.machine().goal(), TheseusRules::Direction::NORTH});
    game.toggle_wall({game.machine().goal(), TheseusRules::Direction::WEST});
    for (int64_t step = 0; step < steps; ++step)
        game.step_once();
    return game;
}

void maze_frame(benchmark::State& state) {
    FakeMachine machine;
    const TheseusGame game = endless_run(state.range());
    Canvas canvas(520, 560);
    for (auto _ : state)
        TheseusPainter(canvas, game, {}).draw();
    state.counters["moves"] = static_cast<double>(game.counts().moves);
}

BENCHMARK(maze_frame)->Arg(0)->Arg(2'000)->Arg(50'000)->Unit(benchmark::kMicrosecond);

} // namespace
