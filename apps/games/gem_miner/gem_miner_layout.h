#pragma once

#include "apps/games/gem_miner/gem_dig.h"
#include "apps/games/shell/banded_board.h"

// Where the parts of the gem miner's window lie. A small field grows to fill the window.
struct GemMinerLayout : BandedBoard {
    static constexpr int CELL = 34, LARGEST_CELL = 46;
    static constexpr int HEADER_H = 58, FOOTER_H = 34, MARGIN = 16, SPARE_H = 12;
    static constexpr int BUTTON_W = 76, BUTTON_H = 30, BUTTON_GAP = 8;
    // It follows the buttons of the sizes.
    static constexpr int NEW_BUTTON = GemDig::SIZE_COUNT;

    static constexpr Size INITIAL_SIZE{GemDig::LARGEST.columns * CELL + 2 * MARGIN,
                                       HEADER_H + GemDig::LARGEST.rows* CELL + FOOTER_H + SPARE_H};

    GemMinerLayout(Size client, const GemField& field) : BandedBoard(client, HEADER_H, FOOTER_H) {
        const int across = (client.width - 2 * MARGIN) / field.columns();
        const int down = (middle.height() - SPARE_H) / field.rows();
        const int side = std::clamp(std::min(across, down), CELL, LARGEST_CELL);
        cells = CellGrid{.cell = {side, side}, .columns = field.columns(), .rows = field.rows()}.centered_in(middle);
        buttons =
            CellGrid{.cell = {BUTTON_W, BUTTON_H}, .gap = BUTTON_GAP, .columns = NEW_BUTTON + 1}.centered_in(header);
    }
};
