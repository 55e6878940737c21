#pragma once

#include <memory>

#include "apps/games/checkers/checkers_ai.h"
#include "apps/games/checkers/checkers_state.h"
#include "lib/sched/task.h"

// Finds the computer's turn in a task of its own. The task knows nothing of the window: it shares only the search with
// this object, so a search that has been given up can reach nobody.
class CheckersComputer {
public:
    static constexpr CheckersAI::Level DIFFICULTY = CheckersAI::EASY;

    bool searching() const { return search_ != nullptr; }

    void start_computer_turn(const CheckersState& state);
    void cancel_search();
    // The hops, once they are known. If the task has been killed, they are found here and now.
    std::optional<CheckersMoves> take_turn();

private:
    struct Search {
        CheckersState state;
        std::optional<CheckersMoves> hops;
    };

    std::shared_ptr<Search> search_;
    Pid search_pid_ = 0;
};
