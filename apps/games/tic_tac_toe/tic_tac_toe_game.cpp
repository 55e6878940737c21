/*
 * Runs a match as a current round plus the results of those completed. place() files a result when
 * its move ends the round, and next_round() replaces that round; who leads and whether the match
 * is over are derived from the results each time.
 */
#include "apps/games/tic_tac_toe/tic_tac_toe_game.h"

#include <algorithm>

#include "lib/base/error.h"
#include "lib/base/numbers.h"

TicTacToeGame::TicTacToeGame(int rounds) : rounds_(rounds) {
    if (!valid_rounds(rounds))
        throw ArgumentError("rounds_out_of_range: {} is not in {}..{}", rounds, MIN_ROUNDS, MAX_ROUNDS);
}

int TicTacToeGame::completed_rounds() const {
    return count_of(results_);
}

int TicTacToeGame::rounds_ended_as(Status result) const {
    return static_cast<int>(std::ranges::count(results_, result));
}

TicTacToeGame::Status TicTacToeGame::status() const {
    const int x_lead = rounds_ended_as(Status::X_WINS) - rounds_ended_as(Status::O_WINS);
    const int remaining = rounds_ - completed_rounds();
    // The lead must exceed the rounds left: in a match of three, two wins for X give 2 > 1 and end
    // it early, while one win gives 1 > 2, which is false.
    if (x_lead > remaining)
        return Status::X_WINS;
    if (-x_lead > remaining)
        return Status::O_WINS;
    return remaining == 0 ? Status::DRAW : Status::IN_PROGRESS;
}

std::optional<TicTacToeRefusal> TicTacToeGame::place(int square) {
    if (over())
        return TicTacToeRefusal::MATCH_OVER;
    if (const auto refusal = round_.place(square))
        return refusal;
    if (round_.over())
        results_.push_back(round_.status());
    return std::nullopt;
}

std::optional<TicTacToeRefusal> TicTacToeGame::next_round() {
    if (over())
        return TicTacToeRefusal::MATCH_OVER;
    if (!round_.over())
        return TicTacToeRefusal::ROUND_IN_PROGRESS;
    // An even number of completed rounds gives X the opening, so O opens the second.
    round_ = TicTacToeRound(completed_rounds() % 2 == 0 ? TicTacToeRound::Mark::X : TicTacToeRound::Mark::O);
    return std::nullopt;
}

std::optional<TicTacToeRefusal> TicTacToeGame::reset_with_rounds(int rounds) {
    // Checked first, so that the constructor cannot throw and a refusal leaves the match as it
    // was.
    if (!valid_rounds(rounds))
        return TicTacToeRefusal::ROUNDS_OUT_OF_RANGE;
    *this = TicTacToeGame(rounds);
    return std::nullopt;
}
