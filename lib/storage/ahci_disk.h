#pragma once

#include "lib/storage/ata.h"
#include "lib/storage/dma_disk.h"

// The SATA disk on one port of an AHCI controller. It runs one command at a time, in slot 0, and polls for its end.
class AhciDisk final : public DmaDisk {
public:
    enum class SpinUp { AUTOMATIC, STAGGERED };

    // Starts the port. The disk is present only if one with 512-byte sectors answers there.
    AhciDisk(Registers registers, int port, SpinUp spin_up);

    std::string name() const override { return "AHCI port " + std::to_string(port_); }

private:
    struct Request {
        Ata::Command command;
        uint64_t lba = 0;
        uint16_t count = 0;
        uint32_t data_bytes = 0;
        Direction direction = Direction::READ;
    };

    bool transfer(int64_t block, int count, Direction direction) override;
    bool flush_cache() override;

    bool stop();
    bool link_up(SpinUp spin_up);
    bool give_memory();
    bool start();
    void identify();

    bool run(const Request& request);
    void fill_header(const Request& request);
    void fill_command_fis(const Request& request);

    Registers registers_;
    int port_;
    std::optional<DmaBuffer> memory_;
    bool lba48_ = true;
};
