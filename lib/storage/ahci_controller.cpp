/*
 * Brings up an AHCI controller in its constructor and collects the disks found on its ports. The
 * registers are mapped first, then the firmware gives up ownership, and only then are global
 * settings changed and ports started. If the registers cannot be mapped or the controller reads as
 * gone, the list of disks stays empty.
 */
#include "lib/storage/ahci_controller.h"

#include "lib/storage/ahci_disk.h"
#include "lib/storage/poll.h"

namespace {

constexpr int ABAR = 5, PORTS = 32, PORTS_AT = 0x100, PORT_BYTES = 0x80, REGISTER_BYTES = PORTS_AT + PORTS * PORT_BYTES;

constexpr Register32 CAPABILITIES{0x00}, GLOBAL_CONTROL{0x04}, PORTS_IMPLEMENTED{0x0C}, CAPABILITIES_2{0x24},
    HANDOFF{0x28};
constexpr uint32_t STAGGERED_SPIN_UP = 1 << 27;                                // CAPABILITIES
constexpr uint32_t AHCI_ENABLE = 1u << 31, INTERRUPTS_ON = 1 << 1;             // GLOBAL_CONTROL
constexpr uint32_t HANDOFF_SUPPORTED = 1 << 0;                                 // CAPABILITIES_2
constexpr uint32_t BIOS_OWNED = 1 << 0, OS_OWNED = 1 << 1, BIOS_BUSY = 1 << 4; // HANDOFF

constexpr Ticks HANDOFF_TICKS = 3, BUSY_HANDOFF_TICKS = 200;

// Firmware that does not let go in time loses the controller all the same.
void take_from_firmware(const Registers& host) {
    if (!(host.get(CAPABILITIES_2) & HANDOFF_SUPPORTED))
        return;
    host.set(HANDOFF, OS_OWNED);
    // The long wait is spent only on firmware that still owns the controller and reports that it
    // is busy letting go.
    if (!Poll::reached(host, HANDOFF, BIOS_OWNED, 0, HANDOFF_TICKS) && host.get(HANDOFF) & BIOS_BUSY)
        std::ignore = Poll::reached(host, HANDOFF, BIOS_OWNED, 0, BUSY_HANDOFF_TICKS);
}

} // namespace

AhciController::AhciController(PCI::Location location) {
    const auto host = Registers::map(PCI::memory_region(location, ABAR), REGISTER_BYTES);
    if (!host)
        return;
    PCI::enable_polled(location);
    if (host->get(CAPABILITIES) == Poll::GONE)
        return;
    take_from_firmware(*host);
    // AHCI mode has to be on before the port registers are used.
    host->put(GLOBAL_CONTROL, (host->get(GLOBAL_CONTROL) | AHCI_ENABLE) & ~INTERRUPTS_ON);

    const uint32_t implemented = host->get(PORTS_IMPLEMENTED);
    const auto spin_up =
        host->get(CAPABILITIES) & STAGGERED_SPIN_UP ? AhciDisk::SpinUp::STAGGERED : AhciDisk::SpinUp::AUTOMATIC;
    for (int port = 0; port < PORTS; ++port) {
        if (!(implemented >> port & 1))
            continue;
        // Port 2, for example, has its registers at 0x100 + 2 * 0x80 = 0x200. The object is built
        // even for a port without a disk, since its constructor also stops the port.
        auto disk = std::make_shared<AhciDisk>(host->at(PORTS_AT + port * PORT_BYTES), port, spin_up);
        if (disk->present())
            disks_.push_back(std::move(disk));
    }
}
