#pragma once

#include "apps/games/checkers/checkers_state.h"

// A board from one letter for each dark square: r and b are men, R and B kings. Blanks only part the rows.
inline CheckersBoard board_of(std::string_view letters, CheckersPlayer turn) {
    CheckersBoard::Squares squares{};
    int square = 0;
    for (const char letter : letters) {
        if (letter != ' ')
            squares.at(square++) =
                static_cast<CheckersPiece>(static_cast<int>(std::string_view("Bb.rR").find(letter)) - 2);
    }
    return {squares, turn};
}

// Black's king can take all nine men in one turn.
constexpr std::string_view NINE_CAPTURES = "...B .rrr .... .rrr .... .rrr .... ....";
