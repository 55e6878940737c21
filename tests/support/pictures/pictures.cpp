/*
 * Turns a canvas into a PNG file, and compares or counts pixels for tests. save_png() writes the
 * signature and three chunks: chunk() frames the content that big_endian() and compressed_rows()
 * prepare. The other functions read canvases in memory or print geometry.
 */
#include "tests/support/pictures/pictures.h"

#include <fstream>

#include <zlib.h>

#include "lib/base/bytes.h"

namespace {

constexpr std::string_view PNG_SIGNATURE = "\x89PNG\r\n\x1A\n";
// Eight bits a channel, red, green and blue, and the standard compression, filtering and row order.
constexpr std::string_view RGB_FORMAT{"\x08\x02\0\0\0", 5};
constexpr char UNFILTERED_ROW = 0;

std::string big_endian(size_t number) {
    uint8_t bytes[4];
    Bytes::write_be<uint32_t>(bytes, 0, number);
    return std::string(Bytes::as_text(bytes));
}

// The length counts the content alone, while the checksum covers the type too: IEND has length 0
// but a checksum over its four letters.
std::string chunk(const std::string& type, const std::string& content) {
    const std::string checked = type + content;
    return big_endian(content.size()) + checked + big_endian(crc32(0, Bytes::of(checked).data(), checked.size()));
}

// Each row takes 1 + 3 * width bytes before packing, so a 2 x 2 canvas gives 14.
std::string compressed_rows(const Canvas& canvas) {
    ByteVector rows;
    for (int y = 0; y < canvas.h(); ++y) {
        rows.push_back(UNFILTERED_ROW);
        for (const Color pixel : canvas.row(y))
            for (const int channel : {Gfx::red_of(pixel), Gfx::green_of(pixel), Gfx::blue_of(pixel)})
                rows.push_back(channel);
    }
    uLongf size = compressBound(rows.size());
    ByteVector packed(size);
    // The call replaces the worst-case size with the real one, and just that many bytes are
    // returned.
    compress2(packed.data(), &size, rows.data(), rows.size(), Z_BEST_SPEED);
    return {packed.begin(), packed.begin() + size};
}

} // namespace

void save_png(const Canvas& canvas, const std::string& path) {
    std::ofstream file(path, std::ios::binary);
    file << PNG_SIGNATURE << chunk("IHDR", (big_endian(canvas.w()) + big_endian(canvas.h())).append(RGB_FORMAT))
         << chunk("IDAT", compressed_rows(canvas)) << chunk("IEND", "") << std::flush;
    // The flush above brings out errors of buffered writes before this test.
    if (!file)
        throw ArgumentError("cannot write {}", path);
}

std::string first_difference(const Canvas& actual, const Canvas& expected) {
    if (actual.size() != expected.size())
        return fmt::format("the size is {} x {}, not {} x {}", actual.w(), actual.h(), expected.w(), expected.h());
    const auto [found, wanted] = std::ranges::mismatch(actual.px(), expected.px());
    if (found == actual.px().end())
        return "";
    // Pixels are numbered row by row: in a canvas 5 wide, index 7 is (2, 1).
    const auto index = found - actual.px().begin();
    return fmt::format("pixel ({}, {}) is {:08X}, not {:08X}", index % actual.w(), index / actual.w(), *found, *wanted);
}

int count_pixels(const Canvas& canvas, Rect area, Color color) {
    // Clipping keeps get() within the canvas when the area sticks out.
    const Rect part = area.intersection(canvas.bounds());
    int count = 0;
    for (int y = part.top(); y < part.bottom(); ++y)
        for (int x = part.left(); x < part.right(); ++x)
            count += canvas.get(x, y) == color;
    return count;
}

std::ostream& operator<<(std::ostream& out, Point point) {
    return out << "(" << point.x << ", " << point.y << ")";
}

std::ostream& operator<<(std::ostream& out, Size size) {
    return out << size.width << " x " << size.height;
}

std::ostream& operator<<(std::ostream& out, Rect rect) {
    return out << rect.size() << " at " << rect.origin();
}
