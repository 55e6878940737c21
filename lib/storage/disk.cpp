/*
 * Stands between callers and a driver: a read or write reaches the driver only while the disk
 * works and the whole range lies inside it, and after one failure nothing more does. contents()
 * classifies the disk through the same guarded reads.
 */
#include "lib/storage/disk.h"

#include "lib/base/numbers.h"
#include "lib/storage/volume_layout.h"

void Disk::read(int64_t lba, ByteSpan bytes) {
    if (usable())
        failed_ = !holds(lba, bytes) || !read_sectors(lba, bytes);
}

void Disk::write(int64_t lba, ByteView bytes) {
    if (usable())
        failed_ = !holds(lba, bytes) || !write_sectors(lba, bytes);
}

void Disk::flush() {
    if (usable())
        failed_ = !flush_cache();
}

bool Disk::holds(int64_t lba, ByteView bytes) const {
    const int64_t count = std::ssize(bytes) / SECTOR_BYTES;
    // Subtracting the count keeps a huge lba from overflowing: of 100 sectors, 8 fit at 92 but not
    // at 93.
    return count >= 1 && bytes.size() % SECTOR_BYTES == 0 && lba >= 0 && lba <= sectors() - count;
}

Disk::Contents Disk::contents() {
    VolumeLayout::Block block{};
    read(0, block);
    if (failed_)
        return Contents::UNREADABLE;
    if (Bytes::as_text(block).starts_with(VolumeLayout::MAGIC))
        return Contents::VELMARFS;
    if (!VolumeLayout::plan(sectors()))
        return Contents::FOREIGN;

    for (int number = 0; number < VolumeLayout::BLANK_CHECK_BLOCKS; ++number) {
        if (number > 0)
            read(VolumeLayout::sector_of(number), block);
        // A failed read here gives FOREIGN, so BLANK means that each checked block was read and is
        // zero.
        if (failed_ || block != VolumeLayout::Block{})
            return Contents::FOREIGN;
    }
    return Contents::BLANK;
}

std::string Disk::description(Contents kind) const {
    constexpr const char* WORDS[] = {"VelmarFS", "blank", "foreign", "unreadable"};
    return fmt::format("{}: {}, {} MB in {}-byte blocks, {}", name(), model(), sectors() / (MIB / SECTOR_BYTES),
                       block_bytes(), WORDS[ordinal(kind)]);
}
