#pragma once

#include "lib/storage/volume_directory.h"

// A volume's block table, held in memory: for each block, the one that follows it in its file.
class BlockTable {
public:
    static constexpr uint32_t FREE = 0, END_OF_FILE = 0xFFFFFFFF;

    // Every block is free.
    explicit BlockTable(VolumeLayout layout = {});

    void load(Disk& disk);
    // Answers whether every file has a whole chain of its own. If so, it frees the blocks that no file has, which is
    // all that a power cut can leave behind.
    bool reconcile(const VolumeDirectory& directory);

    const VolumeLayout& layout() const { return layout_; }
    int64_t free_blocks() const { return free_blocks_; }
    uint32_t next(uint32_t block) const { return entries_.at(block); }

    // Chains that many blocks, which must be free, and answers the first: 0 for none.
    uint32_t allocate(int64_t count);
    void release(const VolumeDirectory::Entry& file);
    // Changes reach the disk only here.
    void write_dirty(Disk& disk);

private:
    bool claim_chain(const VolumeDirectory::Entry& file, std::vector<bool>& claimed) const;
    uint32_t take_free_block();
    void mark(uint32_t block, uint32_t value);

    VolumeLayout layout_;
    std::vector<uint32_t> entries_;
    std::vector<bool> dirty_sectors_;
    int64_t free_blocks_;
    uint32_t next_search_;
};
