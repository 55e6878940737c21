/*
 * Finds a character's glyph row, checks a font's metrics against its bitmap and makes copies of a
 * font at another size. For a copy, scale_glyph() appends the box of one glyph row after another
 * to a single growing bitmap. The result goes through the constructor, so it is checked like any
 * other font.
 */
#include "lib/gfx/font.h"

#include <algorithm>

#include "lib/base/bytes.h"
#include "lib/base/numbers.h"

namespace Gfx {
namespace {

// The source pixels that one scaled pixel is the mean of, along one axis.
struct SourceRange {
    // The order matters: the initializer of `end` reads `first`.
    int first, end;

    // From 7 pixels to 5, index 2 covers 14 / 5 = 2 up to 21 / 5 = 4, so pixels 2 and 3. The max
    // keeps a range from being empty, which would make mean_coverage() divide by zero.
    SourceRange(int index, int source_size, int size)
        : first(index * source_size / size), end(std::max((index + 1) * source_size / size, first + 1)) {}

    int count() const { return end - first; }
};

uint8_t mean_coverage(ByteView box, int width, SourceRange columns, SourceRange rows) {
    int sum = 0;
    for (int y = rows.first; y < rows.end; ++y)
        for (int x = columns.first; x < columns.end; ++x)
            sum += box[y * width + x];
    return static_cast<uint8_t>(sum / (columns.count() * rows.count()));
}

int scaled_length(int length, int percent) {
    return (length * percent + 50) / 100;
}

int scaled_extent(int extent, int percent) {
    return std::max(scaled_length(extent, percent), 1);
}

// Appends the scaled box to the bitmap.
Glyph scale_glyph(const Glyph& glyph, ByteView box, int percent, ByteVector& bitmap) {
    // An empty box stays 0 by 0, as scaled_extent() would make it 1 by 1 with no source to read.
    // The bitmap's length is taken before the loop appends to it.
    const Glyph scaled{.advance = scaled_length(glyph.advance, percent),
                       .x_offset = floor_div(glyph.x_offset * percent, 100),
                       .y_offset = floor_div(glyph.y_offset * percent, 100),
                       .width = box.empty() ? 0 : scaled_extent(glyph.width, percent),
                       .height = box.empty() ? 0 : scaled_extent(glyph.height, percent),
                       .bitmap_offset = count_of(bitmap)};
    for (int y = 0; y < scaled.height; ++y)
        for (int x = 0; x < scaled.width; ++x)
            bitmap.push_back(
                mean_coverage(box, glyph.width, {x, glyph.width, scaled.width}, {y, glyph.height, scaled.height}));
    return scaled;
}

} // namespace

int glyph(char32_t code) {
    using namespace FontData;
    if (code >= FIRST_ASCII && code < FIRST_ASCII + ASCII_COUNT)
        return static_cast<int>(code - FIRST_ASCII);
    // A position in CODEPOINTS is itself the glyph row, so the table and the metrics must keep the
    // same order.
    const auto found = std::find(CODEPOINTS.begin() + ASCII_COUNT, CODEPOINTS.end(), code);
    return found == CODEPOINTS.end() ? QUESTION_MARK : static_cast<int>(found - CODEPOINTS.begin());
}

Font::Font(int ascent, int line_height, const Metrics& metrics, std::vector<uint8_t> bitmap)
    : ascent_(ascent), line_height_(line_height), metrics_(metrics), bitmap_(std::move(bitmap)) {
    // coverage() takes its subspan unchecked and relies on this.
    for (const Glyph& glyph : metrics_)
        Bytes::require(bitmap_, glyph.bitmap_offset, glyph.width * glyph.height);
}

Font Font::scaled(const Font& source, int percent) {
    Metrics metrics;
    ByteVector bitmap;
    for (size_t row = 0; row < metrics.size(); ++row) {
        const Glyph& glyph = source.metrics_[row];
        metrics[row] = scale_glyph(glyph, source.coverage(glyph), percent, bitmap);
    }
    return {scaled_extent(source.ascent_, percent), scaled_extent(source.line_height_, percent), metrics,
            std::move(bitmap)};
}

} // namespace Gfx
