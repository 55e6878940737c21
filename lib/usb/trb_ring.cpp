#include "lib/usb/trb_ring.h"

namespace {

// The page's last block leads back to its first.
constexpr uint32_t LINK_INDEX = UsbMemory::PAGE / Trb::BYTES - 1;
constexpr uint32_t TOGGLE_CYCLE = 1 << 1;

} // namespace

TrbRing::TrbRing(UsbMemory::Page page) : page_(std::move(page)) {}

Address TrbRing::push(const Trb& trb) {
    const Address address = write(trb);
    if (++index_ == LINK_INDEX) {
        write({.type = Trb::Type::LINK, .parameter = page_->address(), .flags = TOGGLE_CYCLE});
        index_ = 0;
        cycle_ ^= Trb::CYCLE;
    }
    return address;
}

// The control word goes last: its cycle bit hands the block over.
Address TrbRing::write(const Trb& trb) {
    const DmaBuffer block = page_->slice(index_ * Trb::BYTES, Trb::BYTES);
    block.put(Trb::PARAMETER, trb.parameter);
    block.put(Trb::STATUS, trb.status);
    block.put(Trb::CONTROL, trb.control() | cycle_);
    return block.address();
}
