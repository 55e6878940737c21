#pragma once

#include "apps/games/chess/chess_search.h"

// The top of a chess search, cut into small units of work so that the desktop never waits for the computer.
// At depth 2 a unit is one reply to one move; at any other depth it is a whole move.
class ChessSearchSession {
public:
    ChessSearchSession(const ChessState& position, int depth);

    void step(int units = 1);

    bool done() const { return root_.exhausted(); }
    int depth() const { return depth_; }
    // Among equals, the one generated first.
    std::optional<ChessMove> best_move() const { return best_move_; }
    int best_value() const { return root_.node.best(); }

private:
    // A position whose moves are being tried in turn.
    struct Level {
        Level(const ChessState& position, ChessSearch::Window window);

        bool exhausted() const { return index == moves.size() || node.cut_off(); }
        ChessState next_position() const { return position.after(moves[index]); }

        ChessState position;
        ChessMoves moves;
        size_t index = 0;
        ChessSearch::Node node;
    };

    void coarse_step();
    void fine_step();
    void finish_root_move(int score);

    int depth_;
    Level root_;
    std::optional<Level> replies_;
    std::optional<ChessMove> best_move_;
};
