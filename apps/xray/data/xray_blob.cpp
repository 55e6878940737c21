/*
 * Cuts pieces out of a packed blob and reads them as rows of tab-separated fields. A reader takes
 * the root extent from the header, unpacks that chunk into lines, and finds further extents in the
 * fields of those lines. An extent is checked only when it is applied to its bytes.
 */
#include "apps/xray/data/xray_blob.h"

#include "apps/xray/data/xray_pack.h"
#include "lib/base/bytes.h"
#include "lib/base/numbers.h"
#include "lib/base/text.h"

namespace {

constexpr size_t ROOT_AT = 4, ROOT_LENGTH = 8;

} // namespace

std::string_view XrayExtent::of(std::string_view bytes) const {
    Bytes::require(Bytes::of(bytes), at, length); // A negative number becomes far too large.
    return bytes.substr(at, length);
}

XrayRow::XrayRow(std::string_view row) : fields_(Text::split(row, "\t")) {}

const std::string& XrayRow::text(size_t index) const {
    // Static, because the caller gets a reference that must outlive the call.
    static const std::string MISSING;
    return index < fields_.size() ? fields_[index] : MISSING;
}

int XrayRow::number(size_t index) const {
    const int64_t number = Text::to_i(text(index));
    if (!std::in_range<int>(number))
        throw RangeError("{} is too large", text(index));
    return static_cast<int>(number);
}

std::string XrayBlob::header(std::string_view magic, XrayExtent root) {
    ByteVector bytes(magic.begin(), magic.end());
    bytes.resize(HEADER_BYTES);
    Bytes::write_le<uint32_t>(bytes, ROOT_AT, root.at);
    Bytes::write_le<uint32_t>(bytes, ROOT_LENGTH, root.length);
    return std::string(Bytes::as_text(bytes));
}

XrayExtent XrayBlob::root(std::string_view blob, std::string_view magic) {
    if (!blob.starts_with(magic))
        throw ArgumentError("no {} blob", magic);
    // A word beyond the range of int becomes the largest int, as 0xFFFFFFFF becomes 2147483647, so
    // that it fails the bounds check in XrayExtent::of instead of turning negative.
    const auto word = [&](size_t at) { return saturate<int>(Bytes::read_le<uint32_t>(Bytes::of(blob), at)); };
    return {word(ROOT_AT), word(ROOT_LENGTH)};
}

std::vector<std::string> XrayBlob::rows(std::string_view blob, XrayExtent chunk) {
    return Text::split(XrayPack::unpack(chunk.of(blob)), "\n");
}
