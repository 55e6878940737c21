/*
 * Keeps files as chains of blocks, with a directory that names each chain's start and a table that
 * links its blocks. Mounting loads both into memory, and later lookups use those copies. A save
 * reserves its chain, fills it over repeated steps and only then changes the directory. Saves,
 * removals and renames all end the same way: the changed entry is flushed to the medium before the
 * blocks it used to name are released. That order keeps a named file's blocks from being reused
 * too early.
 */
#include "lib/storage/velmar_fs.h"

#include <algorithm>

namespace {

constexpr int BLOCK_BYTES = VolumeLayout::BLOCK_BYTES;
// Neighbouring blocks are read in one request, up to a size that every driver takes.
constexpr size_t MAX_READ_BYTES = 64 * KIB;

} // namespace

int64_t VelmarFS::free_bytes() const {
    return table_.free_blocks() * BLOCK_BYTES;
}

int64_t VelmarFS::capacity_bytes() const {
    return int64_t{table_.layout().data_blocks()} * BLOCK_BYTES;
}

// Only a blank disk is formatted here; foreign or unreadable contents are left alone. The answer
// goes through state(), so a disk that fails during the mount answers FAILED whatever was stored
// in state_.
VelmarFS::State VelmarFS::mount() {
    if (!disk_->present())
        return state();
    switch (disk_->contents()) {
    case Disk::Contents::VELMARFS: state_ = load_volume(); break;
    case Disk::Contents::FOREIGN: state_ = State::FOREIGN; break;
    case Disk::Contents::UNREADABLE: state_ = State::FAILED; break;
    case Disk::Contents::BLANK: format(); formatted_now_ = true;
    }
    return state();
}

VelmarFS::State VelmarFS::load_volume() {
    VolumeLayout::Block superblock{};
    disk_->read(0, superblock);
    const auto layout = VolumeLayout::from_superblock(superblock, disk_->sectors());
    if (!layout)
        return State::DAMAGED;
    directory_.load(*disk_);
    table_ = BlockTable(*layout);
    table_.load(*disk_);
    // With two entries of one name, a lookup could reach only one of them, so the volume counts as
    // damaged. The directory is loaded first because the table is reconciled with it.
    return directory_.names_unique() && table_.reconcile(directory_) ? State::READY : State::DAMAGED;
}

void VelmarFS::format() {
    const auto layout = VolumeLayout::plan(disk_->sectors());
    if (!layout)
        return;
    // An unfinished save holds block numbers from the old table, which mean nothing after the
    // format.
    save_.reset();
    directory_ = {};
    table_ = BlockTable(*layout);

    // The superblock reaches the medium last, so a format cut short leaves no half-made volume.
    for (uint32_t block = 0; block < layout->data_start(); ++block)
        disk_->write(VolumeLayout::sector_of(block), VolumeLayout::Block{});
    // Without this flush a write cache could commit the new superblock ahead of the cleared
    // blocks. Block 0 is among those cleared, so the old superblock goes too.
    disk_->flush();
    disk_->write(0, layout->superblock());
    disk_->flush();
    state_ = State::READY;
}

std::string VelmarFS::read_file(int slot) {
    const auto& file = directory_[slot];
    // The text starts out as long as its whole blocks, because the disk reads straight into it. It
    // is cut to the file's size at the end.
    std::string text(file.blocks() * BLOCK_BYTES, '\0');
    ByteSpan rest(reinterpret_cast<uint8_t*>(text.data()), text.size());
    // Each pass reads one run of consecutive blocks. For the chain 7, 8, 9, 20 the inner loop
    // stops at 9, one request fetches 7 to 9, and the next pass starts at 20.
    for (uint32_t block = file.first_block; !rest.empty(); block = table_.next(block)) {
        const uint32_t first = block;
        size_t length = BLOCK_BYTES;
        for (; length < MAX_READ_BYTES && table_.next(block) == block + 1; ++block)
            length += BLOCK_BYTES;
        disk_->read(VolumeLayout::sector_of(first), rest.first(length));
        rest = rest.subspan(length);
    }
    text.resize(file.size);
    return text;
}

bool VelmarFS::intact(int slot, std::string_view text) const {
    return VolumeLayout::checksum(Bytes::of(text)) == directory_[slot].checksum;
}

// With 5 blocks free, replacing a 4-block file by a 6-block version answers NO_SPACE, although the
// old blocks would make up the difference. A text that needs exactly the free blocks is accepted.
VelmarFS::SaveAnswer VelmarFS::save_answer(std::string_view name, int64_t bytes) const {
    if (!VolumeDirectory::is_valid_name(name))
        return SaveAnswer::BAD_NAME;
    if (!directory_.slot_for(name))
        return SaveAnswer::DIRECTORY_FULL;
    // The old version stays until the new one is entered, so both must fit side by side: a file that went first to
    // make room would be lost by a power cut during the save.
    return VolumeLayout::blocks_for(bytes) > table_.free_blocks() ? SaveAnswer::NO_SPACE : SaveAnswer::STARTED;
}

VelmarFS::SaveAnswer VelmarFS::begin_save(std::string_view name, std::string_view text) {
    if (const SaveAnswer answer = save_answer(name, std::ssize(text)); answer != SaveAnswer::STARTED)
        return answer;
    const int64_t needed = VolumeLayout::blocks_for(std::ssize(text));

    // The save keeps its own copy of the text, so edits made between the steps do not get into it.
    Save save{.name = std::string(name), .text = std::string(text)};
    save.next_block = save.first_block = table_.allocate(needed);
    save_ = std::move(save);
    return SaveAnswer::STARTED;
}

// A text of three blocks takes four steps: one for each block and one for the directory. An empty
// text goes straight to the directory. Once the disk has failed, further steps do nothing.
void VelmarFS::save_step() {
    if (!saving())
        return;
    if (save_->written < save_->text.size())
        write_next_block();
    else
        enter_in_directory();
}

void VelmarFS::write_next_block() {
    Save& save = *save_;
    const ByteView piece = Bytes::of(std::string_view(save.text).substr(save.written, BLOCK_BYTES));
    // The last piece may be shorter than a block, and the rest is then written as zeros. The
    // checksum covers the piece alone, because intact() checks the text without that padding.
    VolumeLayout::Block block{};
    std::ranges::copy(piece, block.begin());
    disk_->write(VolumeLayout::sector_of(save.next_block), block);
    save.checksum.add(piece);
    save.written += piece.size();
    save.next_block = table_.next(save.next_block);
}

void VelmarFS::enter_in_directory() {
    // A write cache commits in any order it likes. The data and its chain must be safe before an entry names them.
    table_.write_dirty(*disk_);
    disk_->flush();
    // A file that is replaced keeps its slot, so the same sector write drops the old version and
    // names the new one.
    switch_entry(directory_.slot_for(save_->name).value(), {.name = save_->name,
                                                            .size = static_cast<uint32_t>(save_->text.size()),
                                                            .first_block = save_->first_block,
                                                            .checksum = save_->checksum.value()});
    save_.reset();
}

std::optional<VolumeDirectory::Entry> VelmarFS::entry_of(std::string_view name) const {
    const auto slot = directory_.slot_of(name);
    return slot ? std::optional(directory_[*slot]) : std::nullopt;
}

// The text has its full length from the start, and done tells how much of it is real. An empty
// file is whole at its first read_step(), without a disk read.
VelmarFS::Reading VelmarFS::begin_read(int slot) const {
    const auto& file = directory_[slot];
    return {.slot = slot, .text = std::string(file.size, '\0'), .next_block = file.first_block};
}

bool VelmarFS::read_step(Reading& reading) {
    if (reading.done < reading.text.size()) {
        VolumeLayout::Block block{};
        disk_->read(VolumeLayout::sector_of(reading.next_block), block);
        // The last block gives only the bytes still wanted, not its padding.
        const size_t length = std::min<size_t>(BLOCK_BYTES, reading.text.size() - reading.done);
        std::copy_n(block.begin(), length, reading.text.begin() + static_cast<ptrdiff_t>(reading.done));
        reading.done += length;
        reading.next_block = table_.next(reading.next_block);
    }
    return reading.done == reading.text.size();
}

void VelmarFS::remove(std::string_view name) {
    // A name that is not found is ignored. Otherwise an empty entry takes the slot, and the file's
    // blocks are released after it.
    if (const auto slot = directory_.slot_of(name))
        switch_entry(*slot, {});
}

bool VelmarFS::renames_in_one_write(std::string_view old_name, std::string_view new_name) const {
    const auto slot = directory_.slot_of(old_name), replaced = directory_.slot_of(new_name);
    // If either name is missing, at most one entry has to change, and that always fits one sector.
    return !slot || !replaced || VolumeDirectory::share_a_sector(*slot, *replaced);
}

bool VelmarFS::rename(std::string_view old_name, std::string_view new_name) {
    if (!renames_in_one_write(old_name, new_name))
        return false;
    const auto slot = directory_.slot_of(old_name);
    if (!slot)
        return true;
    const auto replaced = directory_.slot_of(new_name);
    // The replaced entry is copied before the rename clears it, since its blocks are still to be
    // released. If nothing is replaced, an empty entry stands in.
    const VolumeDirectory::Entry old = replaced ? directory_[*replaced] : VolumeDirectory::Entry();
    directory_.rename(*disk_, *slot, std::string(new_name), replaced);
    release_once_unnamed(old);
    return true;
}

void VelmarFS::switch_entry(int slot, VolumeDirectory::Entry entry) {
    // The store overwrites this entry, so a copy is kept to tell which blocks to release.
    const VolumeDirectory::Entry old = directory_[slot];
    directory_.store(*disk_, slot, std::move(entry));
    release_once_unnamed(old);
}

// The old version's blocks may go only when the medium no longer names them.
void VelmarFS::release_once_unnamed(const VolumeDirectory::Entry& old) {
    // Without this flush a later save could fill the released blocks while the medium's old entry
    // still names them, and a power cut would leave that file with another's text.
    disk_->flush();
    table_.release(old);
    table_.write_dirty(*disk_);
}
