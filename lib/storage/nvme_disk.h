#pragma once

#include "lib/platform/pci.h"
#include "lib/storage/dma_disk.h"
#include "lib/storage/nvme_queue.h"

// The first active namespace of an NVM Express controller, through one admin and one I/O queue, by polling.
class NvmeDisk final : public DmaDisk {
public:
    static constexpr uint32_t CLASS_CODE = 0x010802;

    // Resets the controller and sets it up. The disk is present only if every step succeeds.
    explicit NvmeDisk(PCI::Location location);

    std::string name() const override { return "NVMe namespace " + std::to_string(namespace_); }

private:
    struct Capabilities;

    bool transfer(int64_t block, int count, Direction direction) override;
    bool flush_cache() override;

    bool allocate(const Registers& registers, const Capabilities& capabilities);
    bool restart(const Registers& registers, Ticks timeout);
    std::optional<ByteView> identify(uint32_t subject, uint32_t namespace_id);
    bool identify_controller(Identity& identity);
    bool identify_namespace(Identity& identity);
    bool create_io_queue();

    std::optional<NvmeQueue> admin_, io_;
    // The addresses of the buffer's pages after the first, for transfers of more than two pages.
    std::optional<DmaBuffer> page_list_;
    uint32_t namespace_ = 1;
};
