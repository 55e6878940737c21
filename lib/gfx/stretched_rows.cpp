/*
 * Works out once, in the constructor, which two source pixels each wanted column mixes, and
 * applies that list to whole rows on demand. The source is held by reference and must outlive the
 * object.
 */
#include "lib/gfx/stretched_rows.h"

namespace {

// In 256ths of a pixel. The product needs 128 bits only for a size beyond what a raster's side and 2^31 reach.
template <typename Number>
int64_t position_of(int64_t index, int source_size, int64_t size) {
    // Scaling 2 pixels to 4 gives positions 0, 64, 192 and 320. The first would be -64 and is
    // raised to 0; the last means pixel 1 with weight 64, whose second neighbour sample() holds at
    // pixel 1.
    return static_cast<int64_t>(std::max<Number>((2 * Number{index} + 1) * source_size * 128 / size - 128, 0));
}

} // namespace

StretchedRows::Sample StretchedRows::sample(int64_t index, int source_size, int64_t size) {
    const int64_t position = size <= INT32_MAX ? position_of<int64_t>(index, source_size, size)
                                               : position_of<Wide>(index, source_size, size);
    const int first = static_cast<int>(position >> 8);
    return {first, std::min(first + 1, source_size - 1), static_cast<int>(position & 0xFF)};
}

StretchedRows::StretchedRows(const Raster& source, int64_t width, int64_t first_column, int count)
    : source_(source), columns_(count) {
    for (int i = 0; i < count; ++i)
        columns_[i] = sample(first_column + i, source.w(), width);
}

const Color* StretchedRows::row(int source_row) {
    if (newest_.source_row != source_row)
        std::swap(newest_, older_);
    // After the swap, a row that was the older one is found here. Otherwise the oldest is
    // overwritten and the previous result survives in older_.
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
