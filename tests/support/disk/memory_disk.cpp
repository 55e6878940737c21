/*
 * Keeps the disk's sectors in one byte vector, where a write shows at once. Each write first saves
 * the old content of its sectors, a flush forgets what was saved, and after_power_cut() puts some
 * of it back into a copy.
 */
#include "tests/support/disk/memory_disk.h"

#include <algorithm>

MemoryDisk::MemoryDisk(int64_t sectors, std::string model)
    : MemoryDisk(ByteVector(sectors * SECTOR_BYTES), std::move(model)) {}

MemoryDisk::MemoryDisk(ByteVector image, std::string model) : bytes(std::move(image)) {
    set_identity({.model = std::move(model), .blocks = std::ssize(bytes) / SECTOR_BYTES});
}

ByteVector MemoryDisk::after_power_cut(SplitMix64& random) const {
    ByteVector medium = bytes;
    // Goes from the oldest saved version to the newest. A sector that held A and was then written
    // as B and C has A and B saved: it ends as B if B is put back, as A if only A is, and as C if
    // neither is.
    for (const auto& [offset, sector] : since_flush_)
        if (random.next() % 2 == 0)
            std::ranges::copy(sector, &medium[offset]);
    return medium;
}

bool MemoryDisk::read_sectors(int64_t lba, ByteSpan destination) {
    if (!allow())
        return false;
    std::copy_n(&bytes[lba * SECTOR_BYTES], destination.size(), destination.data());
    return true;
}

bool MemoryDisk::write_sectors(int64_t lba, ByteView source) {
    if (!allow())
        return false;
    const size_t start = lba * SECTOR_BYTES;
    // The old sectors must be saved before the copy below overwrites them.
    for (size_t offset = start; offset < start + source.size(); offset += SECTOR_BYTES)
        since_flush_.push_back({offset, ByteVector(&bytes[offset], &bytes[offset] + SECTOR_BYTES)});
    std::copy_n(source.data(), source.size(), &bytes[start]);
    ++writes;
    return true;
}

bool MemoryDisk::flush_cache() {
    if (!allow())
        return false;
    since_flush_.clear();
    return true;
}
