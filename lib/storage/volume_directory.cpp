/*
 * Keeps the whole directory in memory as an array of fixed slots, with an index from name to slot
 * beside it. Lookups use only the index, so each change to the array rebuilds it. Changes reach
 * the disk as one whole sector encoded from the array, which is why the array is updated before
 * the write.
 */
#include "lib/storage/volume_directory.h"

#include <algorithm>

namespace {

constexpr int ENTRY_BYTES = 64, ENTRIES_PER_SECTOR = Disk::SECTOR_BYTES / ENTRY_BYTES;
constexpr size_t SIZE_AT = 48, FIRST_BLOCK_AT = 52, CHECKSUM_AT = 56;
constexpr int64_t FIRST_SECTOR = VolumeLayout::sector_of(VolumeLayout::DIRECTORY_START);

// The directory area holds exactly MAX_FILES entries, so neither the entry size nor the area can
// change alone.
static_assert(VolumeDirectory::MAX_FILES * ENTRY_BYTES == VolumeLayout::DIRECTORY_BLOCKS * VolumeLayout::BLOCK_BYTES);

VolumeDirectory::Entry decode(ByteView bytes) {
    const std::string_view field = Bytes::as_text(bytes.first(VolumeDirectory::NAME_BYTES));
    // A name that fills the field has no zero after it; find() then answers npos and substr()
    // takes the whole field.
    return {.name = std::string(field.substr(0, field.find('\0'))),
            .size = Bytes::read_le<uint32_t>(bytes, SIZE_AT),
            .first_block = Bytes::read_le<uint32_t>(bytes, FIRST_BLOCK_AT),
            .checksum = Bytes::read_le<uint32_t>(bytes, CHECKSUM_AT)};
}

void encode(const VolumeDirectory::Entry& entry, ByteSpan bytes) {
    // No terminator is written, so the target must be zeroed beforehand, as write_sector() does. A
    // name longer than NAME_BYTES would run beyond its field.
    std::ranges::copy(entry.name, bytes.begin());
    Bytes::write_le<uint32_t>(bytes, SIZE_AT, entry.size);
    Bytes::write_le<uint32_t>(bytes, FIRST_BLOCK_AT, entry.first_block);
    Bytes::write_le<uint32_t>(bytes, CHECKSUM_AT, entry.checksum);
}

} // namespace

bool VolumeDirectory::is_valid_name(std::string_view name) {
    // A zero byte inside a name would cut it short when it is loaded again.
    return !name.empty() && name.size() <= NAME_BYTES && name.find('\0') == std::string_view::npos;
}

void VolumeDirectory::load(Disk& disk) {
    ByteVector bytes(MAX_FILES * ENTRY_BYTES);
    disk.read(FIRST_SECTOR, bytes);
    for (int slot = 0; slot < MAX_FILES; ++slot)
        entries_[slot] = decode(ByteView(bytes).subspan(slot * ENTRY_BYTES));
    index();
}

bool VolumeDirectory::names_unique() const {
    // If slots 3 and 9 hold the same name, slot_of() answers 3 for both, and the check fails at 9.
    for (int slot = 0; slot < MAX_FILES; ++slot)
        if (!entries_[slot].is_free() && slot_of(entries_[slot].name) != slot)
            return false;
    return true;
}

std::optional<int> VolumeDirectory::slot_of(std::string_view name) const {
    const auto found = slots_.find(name);
    return found == slots_.end() ? std::nullopt : std::optional(found->second);
}

std::optional<int> VolumeDirectory::slot_for(std::string_view name) const {
    const auto own = slot_of(name);
    return own ? own : first_free_;
}

// The lowest slot of each name, and the lowest free one.
void VolumeDirectory::index() {
    slots_.clear();
    first_free_.reset();
    // Going downwards lets lower slots overwrite higher ones, both in the map and in first_free_.
    for (int slot = MAX_FILES - 1; slot >= 0; --slot) {
        if (entries_[slot].is_free())
            first_free_ = slot;
        else
            slots_.insert_or_assign(entries_[slot].name, slot);
    }
}

void VolumeDirectory::store(Disk& disk, int slot, Entry entry) {
    entries_.at(slot) = std::move(entry);
    index();
    write_sector(disk, slot);
}

bool VolumeDirectory::share_a_sector(int slot, int other) {
    return slot / ENTRIES_PER_SECTOR == other / ENTRIES_PER_SECTOR;
}

// Only the sector of slot is written, so freed must lie in the same one, or its old entry would
// stay on the disk. VelmarFS::rename() checks this before it calls.
void VolumeDirectory::rename(Disk& disk, int slot, std::string name, std::optional<int> freed) {
    if (freed)
        entries_.at(*freed) = {};
    entries_.at(slot).name = std::move(name);
    index();
    write_sector(disk, slot);
}

// The neighbouring entries are written again from memory, so they must be loaded before any one
// slot is stored.
void VolumeDirectory::write_sector(Disk& disk, int slot) const {
    const int number = slot / ENTRIES_PER_SECTOR;
    VolumeLayout::Sector sector{};
    for (int i = 0; i < ENTRIES_PER_SECTOR; ++i)
        encode(entries_[number * ENTRIES_PER_SECTOR + i], ByteSpan(sector).subspan(i * ENTRY_BYTES));
    disk.write(FIRST_SECTOR + number, sector);
}
