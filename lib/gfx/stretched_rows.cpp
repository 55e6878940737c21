#include "lib/gfx/stretched_rows.h"

StretchedRows::Sample StretchedRows::sample(int index, int source_size, int size) {
    // In 256ths of a pixel. The product stays below 2^63, as no raster has a side above 2^24.
    const int64_t position = std::max<int64_t>((2 * int64_t{index} + 1) * source_size * 128 / size - 128, 0);
    const int first = static_cast<int>(position >> 8);
    return {first, std::min(first + 1, source_size - 1), static_cast<int>(position & 0xFF)};
}

StretchedRows::StretchedRows(const Raster& source, int width, int first_column, int count)
    : source_(source), columns_(count) {
    for (int i = 0; i < count; ++i)
        columns_[i] = sample(first_column + i, source.w(), width);
}

const Color* StretchedRows::row(int source_row) {
    if (newest_.source_row != source_row)
        std::swap(newest_, older_);
    if (newest_.source_row != source_row)
        stretch(source_row, newest_);
    return newest_.pixels.data();
}

void StretchedRows::stretch(int source_row, KeptRow& kept) const {
    const Color* pixels = source_.at(0, source_row);
    kept.pixels.resize(columns_.size());
    std::ranges::transform(columns_, kept.pixels.begin(), [pixels](const Sample& column) {
        return Gfx::mix256(pixels[column.first], pixels[column.second], column.weight);
    });
    kept.source_row = source_row;
}
