/*
 * Reads the drive's features, size and name out of the 512 bytes that it returns for IDENTIFY.
 * Fields are addressed by 16-bit word number, and number_at() turns that into a byte offset.
 */
#include "lib/storage/ata.h"

#include <algorithm>

namespace Ata {
namespace {

constexpr int MODEL_WORD = 27, CAPABILITIES_WORD = 49, SECTORS_28_WORD = 60, FEATURES_WORD = 83, SECTORS_48_WORD = 100,
              SECTOR_SIZE_WORD = 106, LOGICAL_SECTOR_WORDS = 117;
constexpr int MODEL_BYTES = 40;
constexpr uint16_t LBA_SUPPORTED = 1 << 9, LBA48_SUPPORTED = 1 << 10;
constexpr uint16_t VALIDITY = 3 << 14, VALID = 1 << 14, LONG_SECTORS = 1 << 12;
constexpr uint32_t MAX_SECTORS_28 = (1 << 28) - 1;
constexpr uint64_t MAX_SECTORS_48 = (uint64_t{1} << 48) - 1;

template <typename Number>
Number number_at(ByteView bytes, int word) {
    // Word 60 starts at byte 120. Numbers wider than a word have their low word first.
    return Bytes::read_le<Number>(bytes, 2 * word);
}

} // namespace

bool Identification::supports_lba() const {
    return number_at<uint16_t>(bytes, CAPABILITIES_WORD) & LBA_SUPPORTED;
}

bool Identification::supports_lba48() const {
    return number_at<uint16_t>(bytes, FEATURES_WORD) & LBA48_SUPPORTED;
}

int64_t Identification::sectors_28() const {
    // The limit is the largest count that the 28-bit address field allows, whatever the drive
    // reports.
    return std::min(number_at<uint32_t>(bytes, SECTORS_28_WORD), MAX_SECTORS_28);
}

int64_t Identification::sectors_48() const {
    return std::min(number_at<uint64_t>(bytes, SECTORS_48_WORD), MAX_SECTORS_48);
}

int64_t Identification::sector_bytes() const {
    // The word counts only if its top two bits are 01. Together with the long-sector bit that
    // makes 0x5000; anything else means ordinary 512-byte sectors.
    if ((number_at<uint16_t>(bytes, SECTOR_SIZE_WORD) & (VALIDITY | LONG_SECTORS)) != (VALID | LONG_SECTORS))
        return Disk::SECTOR_BYTES;
    // The drive gives this size in words, so 2048 stands for 4096 bytes.
    return int64_t{number_at<uint32_t>(bytes, LOGICAL_SECTOR_WORDS)} * 2;
}

// Each word holds two characters, the first in its high byte.
std::string Identification::model() const {
    std::string text;
    // Flipping the lowest bit of the index swaps each pair: the bytes are taken in the order 55,
    // 54, 57, 56 and so on.
    for (int i = 0; i < MODEL_BYTES; ++i)
        text += static_cast<char>(bytes[2 * MODEL_WORD + (i ^ 1)]);
    return text;
}

} // namespace Ata
