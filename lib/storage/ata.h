#pragma once

#include <array>

#include "lib/storage/disk.h"

// The command set of a drive, which is the same behind IDE ports and behind an AHCI controller.
namespace Ata {

enum class Command : uint8_t {
    READ_SECTORS = 0x20,
    READ_DMA_EXT = 0x25,
    WRITE_SECTORS = 0x30,
    WRITE_DMA_EXT = 0x35,
    READ_DMA = 0xC8,
    WRITE_DMA = 0xCA,
    FLUSH_CACHE = 0xE7,
    FLUSH_CACHE_EXT = 0xEA,
    IDENTIFY = 0xEC,
};

// The status byte. While BUSY is set, the other bits mean nothing.
constexpr uint8_t BUSY = 0x80, DEVICE_FAULT = 0x20, DATA_REQUEST = 0x08, ERROR = 0x01;

// A drive's answer to IDENTIFY.
struct Identification {
    bool supports_lba() const;
    bool supports_lba48() const;
    // How many sectors the 28-bit and the 48-bit commands reach.
    int64_t sectors_28() const;
    int64_t sectors_48() const;
    int64_t sector_bytes() const;
    // With its padding.
    std::string model() const;

    std::array<uint8_t, Disk::SECTOR_BYTES> bytes{};
};

} // namespace Ata
