#pragma once

#include <array>
#include <cstdint>
#include <span>

// The CRC-32 of Ethernet's check sequence and of zip files: reflected, from all ones, and inverted at the end.
namespace Crc32 {

constexpr uint32_t POLYNOMIAL = 0xEDB88320;

constexpr std::array<uint32_t, 256> TABLE = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t byte = 0; byte < table.size(); ++byte) {
        uint32_t value = byte;
        for (int bit = 0; bit < 8; ++bit)
            value = value & 1 ? value >> 1 ^ POLYNOMIAL : value >> 1;
        table[byte] = value;
    }
    return table;
}();

constexpr uint32_t of(std::span<const uint8_t> bytes) {
    uint32_t value = 0xFFFFFFFF;
    for (const uint8_t byte : bytes)
        value = TABLE[(value ^ byte) & 0xFF] ^ value >> 8;
    return ~value;
}

} // namespace Crc32
