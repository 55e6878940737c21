#pragma once

#include "apps/games/gem_miner/gem_miner.h"

// Paints the gem miner's window: the rock with its numbers, stakes and rubies, the header and the status line.
class GemMinerPainter final : public RepaintNotes::Painter {
public:
    GemMinerPainter(Canvas& canvas, const GemMiner& window)
        : canvas_(canvas), window_(window), dig_(window.current_dig()), layout_(window.layout()) {}

    void draw_cell(int cell, Rect square) const override;
    void draw_header() const override;
    void draw_footer() const override;

private:
    void draw_open_cell(int cell, Rect square) const;
    void draw_rock(int cell, Rect square) const;
    void draw_bared_gem(int cell, Rect square) const;
    void draw_stake(Rect square) const;
    void draw_gem(Point center, int reach) const;

    Canvas& canvas_;
    const GemMiner& window_;
    const GemDig& dig_;
    GemMinerLayout layout_;
};
