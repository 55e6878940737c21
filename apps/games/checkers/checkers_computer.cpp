#include "apps/games/checkers/checkers_computer.h"

#include <utility>

#include "apps/games/checkers/checkers_search.h"
#include "lib/sched/scheduler.h"
#include "lib/system/velmar.h"

void CheckersComputer::start_computer_turn(const CheckersState& state) {
    cancel_search();
    search_ = std::make_shared<Search>(Search{state});
    search_pid_ = Velmar::sched().spawn("checkers ai", [search = search_] {
        search->hops = CheckersSearch(DIFFICULTY, Fiber::yield).select_full_ai_turn(search->state);
    });
}

void CheckersComputer::cancel_search() {
    if (std::exchange(search_, nullptr))
        Velmar::sched().kill(search_pid_);
}

std::optional<CheckersMoves> CheckersComputer::take_turn() {
    if (!search_ || Velmar::sched().alive(search_pid_))
        return std::nullopt;
    const auto search = std::exchange(search_, nullptr);
    return search->hops ? search->hops : CheckersSearch(DIFFICULTY).select_full_ai_turn(search->state);
}
