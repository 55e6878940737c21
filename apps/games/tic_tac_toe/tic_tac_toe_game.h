#pragma once

#include <vector>

#include "apps/games/tic_tac_toe/tic_tac_toe_round.h"

// A tic-tac-toe match. X and O take turns to open a round, and it ends as soon as the leader cannot be caught.
class TicTacToeGame {
public:
    using Status = TicTacToeRound::Status;

    static constexpr int MIN_ROUNDS = 1, MAX_ROUNDS = 10, DEFAULT_ROUNDS = 3;

    static bool valid_rounds(int rounds) { return rounds >= MIN_ROUNDS && rounds <= MAX_ROUNDS; }

    explicit TicTacToeGame(int rounds = DEFAULT_ROUNDS);

    int rounds() const { return rounds_; }
    // The wins of a majority. The match can be decided with fewer, since drawn rounds count for nobody.
    int win_target() const { return rounds_ / 2 + 1; }
    // A round that has ended stays current until the next one is started.
    const TicTacToeRound& round() const { return round_; }
    int round_number() const { return completed_rounds() + (round_.over() ? 0 : 1); }
    // How the completed rounds ended, in order.
    const std::vector<Status>& results() const { return results_; }
    int completed_rounds() const;
    int rounds_ended_as(Status result) const;
    Status status() const;
    std::string_view status_name() const { return TicTacToeRound::name_of(status()); }
    bool over() const { return status() != Status::IN_PROGRESS; }
    bool between_rounds() const { return round_.over() && !over(); }

    std::optional<TicTacToeRefusal> place(int square);
    std::optional<TicTacToeRefusal> next_round();
    // A fresh match of as many rounds, or of a new number of them.
    void reset() { *this = TicTacToeGame(rounds_); }
    std::optional<TicTacToeRefusal> reset_with_rounds(int rounds);

private:
    int rounds_;
    std::vector<Status> results_;
    TicTacToeRound round_;
};
