/*
 * Keeps a volume's chains of blocks in memory, where an entry holds the number of the block after
 * it, END_OF_FILE or FREE. After load(), reconcile() must accept the directory before the count of
 * free blocks is right. Later changes pass through mark(), which notes the sector they fall in,
 * and write_dirty() writes just those sectors.
 */
#include "lib/storage/block_table.h"

namespace {

constexpr int ENTRY_BYTES = VolumeLayout::TABLE_ENTRY_BYTES, ENTRIES_PER_SECTOR = Disk::SECTOR_BYTES / ENTRY_BYTES;
constexpr int64_t FIRST_SECTOR = VolumeLayout::sector_of(VolumeLayout::TABLE_START);

} // namespace

// The entries fill whole sectors; those past the last block stay free.
BlockTable::BlockTable(VolumeLayout layout)
    : layout_(layout),
      entries_(round_up(layout.total_blocks(), ENTRIES_PER_SECTOR), FREE),
      dirty_sectors_(entries_.size() / ENTRIES_PER_SECTOR),
      free_blocks_(layout.data_blocks()),
      next_search_(layout.data_start()) {}

void BlockTable::load(Disk& disk) {
    ByteVector bytes(entries_.size() * ENTRY_BYTES);
    disk.read(FIRST_SECTOR, bytes);
    for (uint32_t block = 0; block < layout_.total_blocks(); ++block)
        entries_[block] = Bytes::read_le<uint32_t>(bytes, block * ENTRY_BYTES);
}

// On false no entry has changed, but the free count is left partly worked out.
bool BlockTable::reconcile(const VolumeDirectory& directory) {
    std::vector<bool> claimed(layout_.total_blocks());
    free_blocks_ = layout_.data_blocks();
    for (const auto& file : directory.entries()) {
        if (!file.is_free() && !claim_chain(file, claimed))
            return false;
        free_blocks_ -= file.blocks();
    }
    for (uint32_t block = layout_.data_start(); block < layout_.total_blocks(); ++block)
        if (!claimed[block] && entries_[block] != FREE)
            mark(block, FREE);
    return true;
}

bool BlockTable::claim_chain(const VolumeDirectory::Entry& file, std::vector<bool>& claimed) const {
    uint32_t block = file.first_block;
    for (int64_t left = file.blocks(); left > 0; --left, block = next(block)) {
        // is_data() is asked first, so that a bad number is not used as an index. A block already
        // claimed means a loop or two files sharing it.
        if (!layout_.is_data(block) || claimed[block])
            return false;
        claimed[block] = true;
    }
    // A file of blocks 40 and 41 must find END_OF_FILE in entry 41; an empty one must start at 0.
    return block == (file.size == 0 ? 0 : END_OF_FILE);
}

uint32_t BlockTable::allocate(int64_t count) {
    if (count == 0)
        return 0;
    const uint32_t first = take_free_block();
    // For three blocks a, b and c this links a to b, then b to c; c keeps the END_OF_FILE from
    // take_free_block().
    for (uint32_t last = first; --count > 0; last = next(last))
        mark(last, take_free_block());
    return first;
}

// Next fit: the search goes on where it last stopped, around the volume.
uint32_t BlockTable::take_free_block() {
    // Only a free entry ends the search, so the caller makes sure beforehand that enough blocks
    // are free.
    for (;; ++next_search_) {
        if (next_search_ >= layout_.total_blocks())
            next_search_ = layout_.data_start();
        if (entries_[next_search_] == FREE)
            break;
    }
    mark(next_search_, END_OF_FILE);
    --free_blocks_;
    return next_search_++;
}

void BlockTable::release(const VolumeDirectory::Entry& file) {
    uint32_t block = file.first_block;
    for (int64_t left = file.blocks(); left > 0; --left) {
        // Read before mark() overwrites the link.
        const uint32_t following = next(block);
        mark(block, FREE);
        block = following;
    }
    free_blocks_ += file.blocks();
}

void BlockTable::mark(uint32_t block, uint32_t value) {
    entries_[block] = value;
    dirty_sectors_[block / ENTRIES_PER_SECTOR] = true;
}

void BlockTable::write_dirty(Disk& disk) {
    for (int number = 0; number < count_of(dirty_sectors_); ++number) {
        if (!dirty_sectors_[number])
            continue;
        VolumeLayout::Sector sector;
        // The whole sector is rebuilt from memory, so nothing is read back first.
        for (int i = 0; i < ENTRIES_PER_SECTOR; ++i)
            Bytes::write_le<uint32_t>(sector, i * ENTRY_BYTES, entries_[number * ENTRIES_PER_SECTOR + i]);
        disk.write(FIRST_SECTOR + number, sector);
        dirty_sectors_[number] = false;
    }
}
