#pragma once

#include "lib/base/fnv1a.h"
#include "lib/storage/block_table.h"

// The on-disk file system: one flat directory of files that are always written whole.
//
// A save is copy-on-write. The new version goes into free blocks, one block a step; then a single sector write turns
// the directory entry over to it. Whenever the power fails, the old version or the new one is there.
class VelmarFS {
public:
    static constexpr int MAX_FILES = VolumeDirectory::MAX_FILES;

    // Only a READY volume is written to.
    enum class State { NO_DISK, READY, FOREIGN, DAMAGED, FAILED };
    enum class SaveAnswer { STARTED, NO_SPACE, DIRECTORY_FULL, BAD_NAME };

    explicit VelmarFS(std::shared_ptr<Disk> disk = std::make_shared<Disk>()) : disk_(std::move(disk)) {}

    const Disk& disk() const { return *disk_; }
    State state() const { return disk_->failed() ? State::FAILED : state_; }
    bool ready() const { return state() == State::READY; }
    // Whether mount() found the disk blank and formatted it.
    bool formatted_now() const { return formatted_now_; }
    int64_t free_bytes() const;
    int64_t capacity_bytes() const;

    State mount();
    // Erases the disk, whatever it holds, unless it is too small for a volume.
    void format();

    // Empty for a free slot.
    const std::string& name_at(int slot) const { return directory_[slot].name; }
    std::string read_file(int slot);
    bool intact(int slot, std::string_view text) const;

    // What begin_save() would answer for a text of that many bytes, without starting anything.
    SaveAnswer save_answer(std::string_view name, int64_t bytes) const;
    // Reserves the blocks; then call save_step() while saving(). No other save or removal may come in between.
    SaveAnswer begin_save(std::string_view name, std::string_view text);
    bool saving() const { return save_ && ready(); }
    void save_step();

    bool has_free_slot() const { return directory_.slot_for("").has_value(); }
    // The directory entry of that name, if the disk has one.
    std::optional<VolumeDirectory::Entry> entry_of(std::string_view name) const;
    // A file read a piece at a time, so that a caller who must keep the desktop moving reads no more than a block in
    // each of its steps.
    struct Reading {
        int slot = 0;
        std::string text;
        uint32_t next_block = 0;
        size_t done = 0;
    };
    Reading begin_read(int slot) const;
    // Reads the next block; answers whether the text is whole. Check it with intact() then.
    bool read_step(Reading& reading);

    void remove(std::string_view name);
    // One write of a directory sector, so a power cut leaves the file under either name. It replaces a file of the new
    // name, which must be valid and differ from the old. Answers false, and writes nothing, when a file of the new name
    // lies in another directory sector: no one write could then both drop that file and name this one in its place.
    bool rename(std::string_view old_name, std::string_view new_name);
    // Whether rename() can switch the name over in its one write.
    bool renames_in_one_write(std::string_view old_name, std::string_view new_name) const;
    void flush() { disk_->flush(); }

private:
    struct Save {
        std::string name, text;
        uint32_t first_block = 0, next_block = 0;
        size_t written = 0;
        Fnv1a checksum;
    };

    State load_volume();
    void write_next_block();
    void enter_in_directory();
    void switch_entry(int slot, VolumeDirectory::Entry entry);
    void release_once_unnamed(const VolumeDirectory::Entry& old);

    std::shared_ptr<Disk> disk_;
    State state_ = State::NO_DISK;
    bool formatted_now_ = false;
    VolumeDirectory directory_;
    BlockTable table_;
    std::optional<Save> save_;
};
