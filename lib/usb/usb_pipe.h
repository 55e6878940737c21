#pragma once

#include "lib/usb/usb_descriptors.h"
#include "lib/usb/usb_place.h"
#include "lib/usb/xhci.h"

// The road of one interface's reports. From the first ask() on, one transfer is always under way.
class UsbPipe {
public:
    UsbPipe(const UsbPlace& place, int slot, const UsbInterface& interface, TrbRing ring, UsbMemory::Page buffer);

    const UsbInterface& interface() const { return interface_; }
    const TrbRing& ring() const { return ring_; }

    void ask();
    bool answers(const Xhci& controller, const XhciEvent& transfer) const;
    // The report of a transfer that it answers, empty if that failed. Asks for the next, unless they keep failing.
    ByteVector take(const XhciEvent& transfer);

private:
    DmaBuffer report_buffer() const;
    ByteVector read_report(const XhciEvent& transfer);

    UsbPlace place_;
    UsbInterface interface_;
    Xhci::Endpoint endpoint_;
    TrbRing ring_;
    UsbMemory::Page buffer_;
    std::optional<Address> under_way_;
    int errors_ = 0;
    bool answered_ = false;
};
