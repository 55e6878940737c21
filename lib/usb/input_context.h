#pragma once

#include "lib/usb/trb_ring.h"
#include "lib/usb/usb_descriptors.h"
#include "lib/usb/usb_place.h"

// The form in which a command tells the controller about a device: its slot and endpoint contexts, behind a word that
// says which of them the command is to take.
class InputContext {
public:
    InputContext(UsbMemory::Page page, int context_bytes) : page_(std::move(page)), context_bytes_(context_bytes) {}

    Address address() const { return page_->address(); }

    // Begins the form for the next command.
    void clear();
    // After the endpoints, since it tells how many there are.
    void add_slot(const UsbPlace& place, UsbSpeed speed, const UsbHubDescriptor& hub = {});
    void add_control_endpoint(int packet_size, const TrbRing& ring);
    void add_interrupt_endpoint(const UsbEndpoint& endpoint, UsbSpeed speed, const TrbRing& ring);

private:
    DmaBuffer add(int index);

    UsbMemory::Page page_;
    int context_bytes_;
};
