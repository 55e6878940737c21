#include "lib/usb/xhci_pci.h"

#include <algorithm>

#include "lib/platform/serial.h"

namespace {

constexpr uint32_t XHCI_CLASS = 0x0C0330;

// These chipsets share their ports between the xHCI controller and an older one, which has them at first.
constexpr uint16_t INTEL = 0x8086, SWITCHABLE[] = {0x1E31, 0x8C31, 0x9C31, 0x8CB1, 0x9CB1};
constexpr uint8_t USB2_ROUTING = 0xD0, USB2_ROUTABLE = 0xD4, USB3_ENABLE = 0xD8, USB3_ENABLEABLE = 0xDC;

// The legacy support capability.
constexpr Register32 OWNERS{0}, LEGACY_CONTROL{4};
constexpr Register8 OS_OWNED{3};
constexpr uint32_t BIOS_OWNED = 1 << 16, KEEP_SMI_BITS = 0xE1FEE, CLEAR_SMI_EVENTS = 0xE0000000;

// The firmware may be driving the controller, to play a PS/2 keyboard for systems that know no USB.
void hand_over(Registers legacy) {
    legacy.put(OS_OWNED, 1);
    if (!wait_until(TICKS_PER_SECOND, [&] { return !(legacy.get(OWNERS) & BIOS_OWNED); })) {
        Serial::log("usb: the firmware kept the controller; taking it anyway");
        legacy.clear(OWNERS, BIOS_OWNED);
    }
    legacy.put(LEGACY_CONTROL, (legacy.get(LEGACY_CONTROL) & KEEP_SMI_BITS) | CLEAR_SMI_EVENTS);
}

void route_ports_here(PCI::Location device) {
    if (PCI::vendor_id(device) != INTEL || std::ranges::count(SWITCHABLE, PCI::device_id(device)) == 0)
        return;
    PCI::write(device, USB3_ENABLE, PCI::read(device, USB3_ENABLEABLE));
    PCI::write(device, USB2_ROUTING, PCI::read(device, USB2_ROUTABLE));
}

} // namespace

std::vector<PCI::Location> XhciPci::controllers() {
    return PCI::all_of(XHCI_CLASS);
}

std::optional<XhciLayout> XhciPci::take_over(PCI::Location device) {
    const Address region = PCI::memory_region(device, 0);
    if (region == 0)
        return std::nullopt;
    PCI::enable(device);
    const auto layout = XhciLayout::read(region);
    if (!layout)
        return std::nullopt;
    std::ranges::for_each(layout->extended_capabilities(XhciLayout::Capability::LEGACY_SUPPORT), hand_over);
    route_ports_here(device);
    return layout;
}
