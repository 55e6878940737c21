#pragma once

#include "lib/usb/trb.h"
#include "lib/usb/usb_memory.h"

// A ring of work for the controller: its commands, or one endpoint's transfers. It never fills up, because its users
// have at most three blocks under way.
class TrbRing {
public:
    explicit TrbRing(UsbMemory::Page page);

    // The next free block, with this lap's cycle bit: where the controller is told to begin, or to go on after an
    // error.
    uint64_t enqueue_pointer() const { return (page_->address() + index_ * Trb::BYTES) | cycle_; }
    // Answers the block's address, by which its event will name it.
    Address push(const Trb& trb);

private:
    Address write(const Trb& trb);

    UsbMemory::Page page_;
    uint32_t index_ = 0;
    uint32_t cycle_ = Trb::CYCLE;
};
