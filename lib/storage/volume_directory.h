#pragma once

#include <map>

#include "lib/storage/volume_layout.h"

// A volume's one directory, held in memory: a fixed row of slots, each of them free or a file.
class VolumeDirectory {
public:
    static constexpr int MAX_FILES = 128, NAME_BYTES = 48;

    struct Entry {
        std::string name; // empty in a free slot, whose other fields mean nothing
        uint32_t size = 0, first_block = 0, checksum = 0;

        bool is_free() const { return name.empty(); }
        int64_t blocks() const { return is_free() ? 0 : VolumeLayout::blocks_for(size); }
    };

    static bool is_valid_name(std::string_view name);

    void load(Disk& disk);
    bool names_unique() const;

    const std::array<Entry, MAX_FILES>& entries() const { return entries_; }
    const Entry& operator[](int slot) const { return entries_.at(slot); }
    std::optional<int> slot_of(std::string_view name) const;
    // The file's own slot, or else the lowest free one.
    std::optional<int> slot_for(std::string_view name) const;

    // Changes a slot with a single sector write, which a disk does wholly or not at all.
    void store(Disk& disk, int slot, Entry entry);
    // Whether one write can change both slots.
    static bool share_a_sector(int slot, int other);
    // Gives a slot's file another name and frees a slot of the same sector, in the one write of that sector.
    void rename(Disk& disk, int slot, std::string name, std::optional<int> freed);

private:
    void write_sector(Disk& disk, int slot) const;

    void index();

    std::array<Entry, MAX_FILES> entries_;
    // Kept with the entries, so that finding a name asks no more than a few of them.
    std::map<std::string, int, std::less<>> slots_;
    std::optional<int> first_free_ = 0;
};
