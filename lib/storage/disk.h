#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lib/base/bytes.h"

// A disk, counted in 512-byte sectors whatever its own block size. As an object of its own it stands for no disk.
//
// An error, a timeout or a request outside the disk makes it give up for good, and from then on it does nothing. So a
// caller may run several operations in a row and ask failed() once at the end.
class Disk {
public:
    static constexpr int SECTOR_BYTES = 512;

    // In order of preference for keeping files on.
    enum class Contents { VELMARFS, BLANK, FOREIGN, UNREADABLE };

    // Every disk that answers: IDE first, so that a virtual machine keeps the disk it has always used.
    static std::vector<std::shared_ptr<Disk>> all();
    // The disk to keep the files on, or a plain one. It logs what each disk holds, and only reads.
    static std::shared_ptr<Disk> find(const std::vector<std::shared_ptr<Disk>>& disks = all());

    Disk() = default;
    Disk(const Disk&) = delete;
    virtual ~Disk() = default;

    virtual std::string name() const { return "no disk"; }
    const std::string& model() const { return identity_.model; }
    int block_bytes() const { return identity_.block_bytes; }
    int64_t sectors() const { return identity_.blocks * (block_bytes() / SECTOR_BYTES); }
    bool present() const { return identity_.blocks > 0; }
    bool failed() const { return failed_; }

    // The bytes are a whole number of sectors.
    void read(int64_t lba, ByteSpan bytes);
    void write(int64_t lba, ByteView bytes);
    // Returns when everything written so far is on the medium.
    void flush();

    Contents contents();
    std::string description(Contents kind) const;

protected:
    struct Identity {
        std::string model;
        int64_t blocks = 0;
        int block_bytes = SECTOR_BYTES;
    };

    // A driver's last step of setting up: this makes the disk present.
    void set_identity(Identity identity) { identity_ = std::move(identity); }

private:
    // A driver gets only requests that lie inside a working disk, and answers whether they succeeded.
    virtual bool read_sectors(int64_t /*lba*/, ByteSpan) { return false; }
    virtual bool write_sectors(int64_t /*lba*/, ByteView) { return false; }
    virtual bool flush_cache() { return false; }

    bool usable() const { return present() && !failed_; }
    bool holds(int64_t lba, ByteView bytes) const;

    Identity identity_;
    bool failed_ = false;
};
