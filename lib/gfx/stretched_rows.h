#pragma once

#include <optional>
#include <vector>

#include "lib/gfx/raster.h"

// The horizontal half of scaling: rows of a source stretched to another width. It keeps the two newest, so scaling from
// the top down stretches each source row at most once.
class StretchedRows {
public:
    // The two neighbouring source pixels that a scaled one lies between, and the second's weight in 256ths.
    struct Sample {
        int first, second, weight;
    };

    // Along one axis, with the pixel centres of both sizes lined up. The size may be any that 64 bits hold.
    static Sample sample(int64_t index, int source_size, int64_t size);

    // Of the `width` stretched columns, only `count` from `first_column` on are computed.
    StretchedRows(const Raster& source, int64_t width, int64_t first_column, int count);

    // Those columns of a row. They stay valid during the next call.
    const Color* row(int source_row);

private:
    struct KeptRow {
        std::optional<int> source_row;
        std::vector<Color> pixels;
    };

    void stretch(int source_row, KeptRow& kept) const;

    const Raster& source_;
    std::vector<Sample> columns_;
    KeptRow newest_, older_;
};
