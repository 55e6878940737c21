/*
 * Runs the search in a spawned task, or at once without a scheduler. The shared hand-over function
 * doubles as the sign that a search is pending, so it is emptied before it is called or the task
 * is killed.
 */
#include "apps/games/checkers/checkers_computer.h"

#include <utility>

#include "apps/games/checkers/checkers_search.h"
#include "lib/sched/scheduler.h"
#include "lib/system/velmar.h"

void CheckersComputer::start_computer_turn(const CheckersState& state, HandOver hand_over) {
    cancel_search();
    if (!Velmar::has_sched())
        return hand_over(CheckersSearch(DIFFICULTY).select_full_ai_turn(state));

    search_ = std::make_shared<Search>(Search{state, std::move(hand_over)});
    search_pid_ = Velmar::sched().spawn("checkers ai", [search = search_] {
        const CheckersMoves hops = CheckersSearch(DIFFICULTY, Fiber::yield).select_full_ai_turn(search->state);
        if (const HandOver hand_over = std::exchange(search->hand_over, {}))
            hand_over(hops);
    });
}

void CheckersComputer::cancel_search() {
    if (searching()) {
        search_->hand_over = {};
        Velmar::sched().kill(search_pid_);
    }
    search_.reset();
}

void CheckersComputer::finish_killed_search() {
    if (!searching() || Velmar::sched().alive(search_pid_))
        return;
    // Emptied first, so that the callback may itself start the next search.
    const HandOver hand_over = std::exchange(search_->hand_over, {});
    hand_over(CheckersSearch(DIFFICULTY).select_full_ai_turn(search_->state));
}
