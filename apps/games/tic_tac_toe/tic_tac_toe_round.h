#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

// Why the rules turned a move or a request down.
enum class TicTacToeRefusal { OUT_OF_RANGE, OCCUPIED, ROUND_OVER, ROUND_IN_PROGRESS, MATCH_OVER, ROUNDS_OUT_OF_RANGE };

// One round of tic-tac-toe. The squares count row by row from the top left.
class TicTacToeRound {
public:
    enum class Mark { EMPTY, X, O };
    enum class Status { IN_PROGRESS, X_WINS, O_WINS, DRAW };
    using Line = std::array<int, 3>;

    static constexpr int SIDE = 3, BOARD_LEN = SIDE * SIDE;
    static constexpr Line WIN_LINES[] = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {0, 3, 6},
                                         {1, 4, 7}, {2, 5, 8}, {0, 4, 8}, {2, 4, 6}};

    explicit TicTacToeRound(Mark first_mover = Mark::X) : turn_(first_mover) {}

    // None for a square off the board.
    std::optional<Mark> cell(int square) const;
    // Once the round is over, whoever moved last.
    Mark turn() const { return turn_; }
    Status status() const { return status_; }
    // "in_progress", "x_wins", "o_wins" or "draw".
    static std::string_view name_of(Status status);
    std::string_view status_name() const { return name_of(status_); }
    bool over() const { return status_ != Status::IN_PROGRESS; }
    // The marks placed so far.
    int ply() const { return ply_; }
    const std::optional<Line>& winning_line() const { return winning_line_; }
    bool legal(int square) const { return !refusal_for(square); }
    // In ascending order, and as a mask with bit i for square i.
    std::vector<int> legal_squares() const;
    int legal_mask() const;
    int count_in(const Line& line, Mark mark) const;

    std::optional<TicTacToeRefusal> place(int square);
    // An empty board with X to move.
    void reset() { *this = TicTacToeRound(); }

private:
    std::optional<TicTacToeRefusal> refusal_for(int square) const;
    std::optional<Line> find_win() const;

    std::array<Mark, BOARD_LEN> board_{};
    Mark turn_;
    Status status_ = Status::IN_PROGRESS;
    int ply_ = 0;
    std::optional<Line> winning_line_;
};
