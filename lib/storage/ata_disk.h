#pragma once

#include "lib/platform/hw.h"
#include "lib/storage/ata.h"

// The IDE primary master, through the legacy ports: programmed I/O, 28-bit addresses, no interrupts.
class AtaDisk final : public Disk {
public:
    static constexpr int MAX_SECTORS_PER_COMMAND = 255;
    static constexpr Ticks TIMEOUT_TICKS = 300;

    // Asks the drive who it is. It is present only if a disk answers.
    AtaDisk();

    std::string name() const override { return "IDE disk"; }

private:
    bool read_sectors(int64_t lba, ByteSpan bytes) override;
    bool write_sectors(int64_t lba, ByteView bytes) override;
    bool flush_cache() override;
};
