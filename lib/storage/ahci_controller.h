#pragma once

#include "lib/platform/pci.h"
#include "lib/storage/disk.h"

// An AHCI SATA controller. It is taken over from the firmware, with its interrupts off, and its ports are searched.
class AhciController {
public:
    static constexpr uint32_t CLASS_CODE = 0x010601;

    explicit AhciController(PCI::Location location);

    // The disks that are present, in port order.
    const std::vector<std::shared_ptr<Disk>>& disks() const { return disks_; }

private:
    std::vector<std::shared_ptr<Disk>> disks_;
};
