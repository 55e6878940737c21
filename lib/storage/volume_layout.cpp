/*
 * Derives a volume's layout from its size, writes it into a superblock, and recovers it from one
 * that was read. Reading takes only the block count from the superblock, plans afresh from that,
 * and accepts the block if its first 44 bytes equal what superblock() would write. A change to
 * superblock() therefore changes what from_superblock() accepts.
 */
#include "lib/storage/volume_layout.h"

#include <algorithm>

#include "lib/base/fnv1a.h"

namespace {

constexpr size_t VERSION_AT = 8, BLOCK_BYTES_AT = 12, TOTAL_BLOCKS_AT = 16, DIRECTORY_START_AT = 20,
                 DIRECTORY_BLOCKS_AT = 24, TABLE_START_AT = 28, TABLE_BLOCKS_AT = 32, DATA_START_AT = 36,
                 SUPERBLOCK_CHECKSUM_AT = 40, SUPERBLOCK_BYTES = 44;

} // namespace

std::optional<VolumeLayout> VolumeLayout::plan(int64_t disk_sectors) {
    const int64_t blocks = std::min<int64_t>(disk_sectors / SECTORS_PER_BLOCK, MAX_BLOCKS);
    if (blocks < MIN_BLOCKS)
        return std::nullopt;
    return VolumeLayout(blocks);
}

std::optional<VolumeLayout> VolumeLayout::from_superblock(const Block& block, int64_t disk_sectors) {
    const int64_t claimed_sectors = sector_of(Bytes::read_le<uint32_t>(block, TOTAL_BLOCKS_AT));
    // A claim larger than the disk is cut down to it, so the plan then has fewer blocks than the
    // superblock says and the comparison fails.
    const auto layout = plan(std::min(claimed_sectors, disk_sectors));
    if (layout && std::equal(block.begin(), block.begin() + SUPERBLOCK_BYTES, layout->superblock().begin()))
        return layout;
    return std::nullopt;
}

uint32_t VolumeLayout::checksum(ByteView bytes) {
    Fnv1a sum;
    sum.add(bytes);
    return sum.value();
}

VolumeLayout::Block VolumeLayout::superblock() const {
    Block block{};
    const auto put = [&](size_t offset, uint32_t value) { Bytes::write_le<uint32_t>(block, offset, value); };
    std::ranges::copy(MAGIC, block.begin());
    put(VERSION_AT, VERSION);
    put(BLOCK_BYTES_AT, BLOCK_BYTES);
    put(TOTAL_BLOCKS_AT, total_blocks_);
    put(DIRECTORY_START_AT, DIRECTORY_START);
    put(DIRECTORY_BLOCKS_AT, DIRECTORY_BLOCKS);
    put(TABLE_START_AT, TABLE_START);
    put(TABLE_BLOCKS_AT, table_blocks());
    put(DATA_START_AT, data_start());
    // Put last, because it sums the 40 bytes before it.
    put(SUPERBLOCK_CHECKSUM_AT, checksum(ByteView(block).first(SUPERBLOCK_CHECKSUM_AT)));
    return block;
}
