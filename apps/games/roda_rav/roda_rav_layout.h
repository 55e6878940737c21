#pragma once

#include "apps/games/roda_rav/cave_run.h"
#include "apps/games/shell/banded_board.h"

// Where the parts of the run game's window lie. The cave has one size, whatever the window's.
struct RodaRavLayout : BandedBoard {
    static constexpr int CELL = 24, HEADER_H = 52, FOOTER_H = 32, MARGIN = 14, SPARE_H = 12;
    static constexpr int BUTTON_W = 84, BUTTON_H = 30, BUTTON_GAP = 8;
    static constexpr int NEW_BUTTON = 0, PAUSE_BUTTON = 1;

    static constexpr CellGrid CAVE{.cell = {CELL, CELL}, .columns = CaveRun::COLUMNS, .rows = CaveRun::ROWS};
    static constexpr Size INITIAL_SIZE{CAVE.size().width + 2 * MARGIN,
                                       HEADER_H + CAVE.size().height + FOOTER_H + SPARE_H};

    explicit RodaRavLayout(Size client) : BandedBoard(client, HEADER_H, FOOTER_H) {
        cells = CAVE.centered_in(middle);
        buttons = CellGrid{.cell = {BUTTON_W, BUTTON_H}, .gap = BUTTON_GAP, .columns = 2}.centered_in(header);
    }
};
