#pragma once

#include <string>
#include <string_view>
#include <vector>

// A stretch of a blob, or of an unpacked chunk.
struct XrayExtent {
    int at = 0, length = 0;

    // Raises IndexError unless it lies inside.
    std::string_view of(std::string_view bytes) const;
};

// One row of a chunk: fields between tabs. A missing field is empty.
class XrayRow {
public:
    explicit XrayRow(std::string_view row);

    size_t size() const { return fields_.size(); }
    const std::string& text(size_t index) const;
    // Read leniently: 0 without digits. Raises RangeError if it is too large.
    int number(size_t index) const;
    XrayExtent extent(size_t index) const { return {number(index), number(index + 1)}; }

private:
    std::vector<std::string> fields_;
};

// What both blobs begin with: four letters, then the offset and the length of their first chunk.
namespace XrayBlob {

constexpr int HEADER_BYTES = 12;

std::string header(std::string_view magic, XrayExtent root);
// Raises an error if the header is not there.
XrayExtent root(std::string_view blob, std::string_view magic);
// The lines of a packed chunk.
std::vector<std::string> rows(std::string_view blob, XrayExtent chunk);

} // namespace XrayBlob
