#pragma once

#include <functional>

#include "lib/base/split_mix64.h"
#include "lib/storage/disk.h"

// A disk in memory, with a write cache that a power cut spoils as a real one's is.
//
//     auto disk = std::make_shared<MemoryDisk>();
//     FileStore files{VelmarFS(disk)};
class MemoryDisk : public Disk {
public:
    // Blank.
    explicit MemoryDisk(int64_t sectors = 2048, std::string model = "MEMORY");
    explicit MemoryDisk(ByteVector image, std::string model = "MEMORY");

    std::string name() const override { return "memory disk"; }

    // What the medium holds if the power fails now: everything flushed, and for each sector written since, any one of
    // its versions.
    ByteVector after_power_cut(SplitMix64& random) const;

    // What reads answer.
    ByteVector bytes;
    int writes = 0;
    // Asked before each read, write and flush. Answering false fails it.
    std::function<bool()> allow = [] { return true; };

private:
    struct Overwritten {
        size_t offset;
        ByteVector sector;
    };

    bool read_sectors(int64_t lba, ByteSpan destination) override;
    bool write_sectors(int64_t lba, ByteView source) override;
    bool flush_cache() override;

    std::vector<Overwritten> since_flush_;
};
