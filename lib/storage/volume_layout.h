#pragma once

#include <array>
#include <optional>

#include "lib/base/numbers.h"
#include "lib/storage/disk.h"

// Where the pieces of a VelmarFS volume lie, all of which follows from its size:
//
//   block 0       the superblock, which records this layout
//   blocks 1, 2   the directory
//   blocks 3...   the block table
//   the rest      the files' data
//
// Every number on the disk is 32 bits wide, low byte first.
class VolumeLayout {
public:
    static constexpr std::string_view MAGIC = "VelmarFS";
    static constexpr uint32_t VERSION = 1;
    static constexpr int BLOCK_BYTES = 4096, SECTORS_PER_BLOCK = BLOCK_BYTES / Disk::SECTOR_BYTES;
    static constexpr int MIN_BLOCKS = 64, MAX_BLOCKS = 16384;
    // A disk counts as blank, and is formatted unasked, when this many blocks at its start are zero.
    static constexpr int BLANK_CHECK_BLOCKS = 32;
    static constexpr int DIRECTORY_START = 1, DIRECTORY_BLOCKS = 2, TABLE_START = 3, TABLE_ENTRY_BYTES = 4;

    using Block = std::array<uint8_t, BLOCK_BYTES>;
    using Sector = std::array<uint8_t, Disk::SECTOR_BYTES>;

    // The largest volume that a disk holds; none if it is too small.
    static std::optional<VolumeLayout> plan(int64_t disk_sectors);
    // None unless the superblock is just what a format writes for a volume that fits the disk.
    static std::optional<VolumeLayout> from_superblock(const Block& block, int64_t disk_sectors);

    static constexpr int64_t blocks_for(int64_t bytes) { return ceil_div(bytes, BLOCK_BYTES); }
    static constexpr int64_t sector_of(int64_t block) { return block * SECTORS_PER_BLOCK; }
    static uint32_t checksum(ByteView bytes);

    // No volume: it has no blocks.
    VolumeLayout() = default;

    uint32_t total_blocks() const { return total_blocks_; }
    uint32_t table_blocks() const { return blocks_for(total_blocks_ * TABLE_ENTRY_BYTES); }
    uint32_t data_start() const { return TABLE_START + table_blocks(); }
    uint32_t data_blocks() const { return total_blocks_ > 0 ? total_blocks_ - data_start() : 0; }
    bool is_data(uint32_t block) const { return block >= data_start() && block < total_blocks_; }

    Block superblock() const;

private:
    explicit VolumeLayout(uint32_t total_blocks) : total_blocks_(total_blocks) {}

    uint32_t total_blocks_ = 0;
};
