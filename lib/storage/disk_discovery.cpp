// The part of Disk that knows the drivers.
#include "lib/platform/serial.h"
#include "lib/storage/ahci_controller.h"
#include "lib/storage/ata_disk.h"
#include "lib/storage/nvme_disk.h"

std::vector<std::shared_ptr<Disk>> Disk::all() {
    std::vector<std::shared_ptr<Disk>> disks{std::make_shared<AtaDisk>()};
    for (const PCI::Location location : PCI::all_of(AhciController::CLASS_CODE)) {
        const AhciController controller(location);
        disks.insert(disks.end(), controller.disks().begin(), controller.disks().end());
    }
    for (const PCI::Location location : PCI::all_of(NvmeDisk::CLASS_CODE))
        disks.push_back(std::make_shared<NvmeDisk>(location));
    std::erase_if(disks, [](const auto& disk) { return !disk->present(); });
    return disks;
}

// An unreadable disk is taken only when there is no other, so that the files are said to be in memory because a disk
// failed, not for want of one.
std::shared_ptr<Disk> Disk::find(const std::vector<std::shared_ptr<Disk>>& disks) {
    auto chosen = std::make_shared<Disk>();
    std::optional<Contents> best;
    for (const auto& disk : disks) {
        const Contents kind = disk->contents();
        Serial::log("disk: {}", disk->description(kind));
        if (!best || kind < *best) {
            best = kind;
            chosen = disk;
        }
    }
    Serial::log("disk: {}", chosen->present() ? "using " + chosen->name() : "none");
    return chosen;
}
