/*
 * Lends DMA pages, taking returned ones first and clearing them again; a page that was moved from
 * returns nothing.
 */
#include "lib/usb/usb_memory.h"

UsbMemory::Page::~Page() {
    if (lender_)
        lender_->free_.push_back(buffer_);
}

std::optional<UsbMemory::Page> UsbMemory::page() {
    if (free_.empty()) {
        const auto fresh = DmaBuffer::allocate(PAGE);
        return fresh ? std::optional(Page(*this, *fresh)) : std::nullopt;
    }
    Page used(*this, free_.back());
    free_.pop_back();
    used->clear();
    return used;
}
