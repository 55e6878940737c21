/*
 * Builds chess states from text for the tests, with squares numbered from a1 = 0 along each rank
 * to h8 = 63.
 */
#pragma once

#include "apps/games/chess/chess_state.h"
#include "lib/base/text.h"

// "e2" as a square.
inline int square(std::string_view name) {
    return ChessSquare::at(name[0] - 'a', name[1] - '1');
}

// A position from its Forsyth-Edwards notation, up to the halfmove clock.
inline ChessState from_fen(std::string_view fen) {
    // The first five fields must be there; a sixth is not read.
    const auto fields = Text::words(fen);
    ChessState::Snapshot position;
    int next = square("a8");
    for (const char letter : fields[0]) {
        // After h8 (63) next is 64, and 64 - 16 = 48 is a7.
        if (letter == '/')
            next -= 2 * ChessSquare::SIDE;
        else if (Text::is_digit(letter))
            next += letter - '0';
        else
            position.board[next++] = {Text::is_upper(letter) ? ChessColor::WHITE : ChessColor::BLACK,
                                      static_cast<ChessKind>(std::string_view(".pnbrqk").find(letter | 0x20))};
    }
    position.turn = fields[1] == "w" ? ChessColor::WHITE : ChessColor::BLACK;
    // One bit for each right, K lowest: "kq" gives 4 + 8 = 12, and "-" gives 0.
    for (int bit = 0; bit < 4; ++bit)
        position.castling |= (fields[2].find("KQkq"[bit]) != std::string::npos) << bit;
    if (fields[3] != "-")
        position.en_passant = square(fields[3]);
    position.halfmove_clock = Text::to_i(fields[4]);
    return ChessState(position);
}
