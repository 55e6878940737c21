#pragma once

#include <fmt/core.h>

#include "apps/games/roda_rav/cave_run.h"
#include "apps/games/shell/banded_board.h"
#include "lib/gfx/canvas.h"

// Where the parts of the run game's window lie. The cave keeps its size in a window large enough for it, and shrinks
// with a smaller one, so that the whole run stays in view. A header too narrow for both buttons lists the keys of those
// that it leaves out.
struct RodaRavLayout : BandedBoard {
    static constexpr int CELL = 24, HEADER_H = 52, FOOTER_H = 32, MARGIN = 14, SPARE_H = 12;
    // The cave's frame reaches so far out of its cells; a cell is never drawn smaller than the least side.
    static constexpr int FRAME = 3, LEAST_CELL = 2;
    static constexpr int BUTTON_W = 84, BUTTON_H = 30, BUTTON_GAP = 8;
    static constexpr int NEW_BUTTON = 0, PAUSE_BUTTON = 1;
    static constexpr std::string_view NEW_LABEL = "New run";
    // The score begins so far right of the margin, after the header's gem; the score's and the best's tops.
    static constexpr int SCORE_X = 28, SCORE_TOP = 14, BEST_TOP = 18;

    static constexpr CellGrid CAVE{.cell = {CELL, CELL}, .columns = CaveRun::COLUMNS, .rows = CaveRun::ROWS};
    static constexpr Size INITIAL_SIZE{CAVE.size().width + 2 * MARGIN,
                                       HEADER_H + CAVE.size().height + FOOTER_H + SPARE_H};

    std::string score;
    std::string best;

    RodaRavLayout(Size client, int score_now, int best_score)
        : BandedBoard(client, HEADER_H, FOOTER_H),
          score(std::to_string(score_now)),
          best(fmt::format("Best {}", best_score)) {
        const int across = (client.width - 2 * MARGIN) / CaveRun::COLUMNS;
        const int down = (middle.height() - 2 * FRAME) / CaveRun::ROWS;
        const int side = std::clamp(std::min(across, down), LEAST_CELL, CELL);
        cells = CellGrid{.cell = {side, side}, .columns = CaveRun::COLUMNS, .rows = CaveRun::ROWS}.centered_in(middle);
        // Room is kept for two digits, so that the buttons do not come and go with the score.
        const int score_w = std::max(Canvas::text_w(score, Gfx::TITLE), Canvas::text_w("00", Gfx::TITLE));
        const int best_top = BEST_TOP - SCORE_TOP;
        place_header(SCORE_X + score_w, Canvas::text_w(best, Gfx::BOLD),
                     {.margin = MARGIN,
                      .text_top = SCORE_TOP,
                      .text_h = std::max(Canvas::font_h(Gfx::TITLE), best_top + Canvas::font_h(Gfx::BOLD)),
                      .button = {BUTTON_W, BUTTON_H},
                      .gap = BUTTON_GAP,
                      .count = 2});
        if (buttons.count() < 2)
            place_keys({BUTTON_W, BUTTON_H}, BUTTON_GAP, (HEADER_H - BUTTON_H) / 2, BUTTON_H);
    }
};
