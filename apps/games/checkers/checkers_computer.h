#pragma once

#include <functional>
#include <memory>

#include "apps/games/checkers/checkers_ai.h"
#include "apps/games/checkers/checkers_state.h"
#include "lib/sched/task.h"

// Finds the computer's turn in a task of its own, which hands the hops over in the round in which it finds them, so
// that a window that is not being ticked still gets its turn. A search that has been given up hands over nothing.
class CheckersComputer {
public:
    static constexpr CheckersAI::Level DIFFICULTY = CheckersAI::EASY;

    using HandOver = std::function<void(const CheckersMoves& hops)>;

    bool searching() const { return search_ && search_->hand_over; }

    // Without a scheduler the turn is found, and handed over, before this returns.
    void start_computer_turn(const CheckersState& state, HandOver hand_over);
    void cancel_search();
    // A search whose task was killed from outside is finished here and now.
    void finish_killed_search();

private:
    struct Search {
        CheckersState state;
        HandOver hand_over; // emptied once it has been called, or the search given up
    };

    std::shared_ptr<Search> search_;
    Pid search_pid_ = 0;
};
