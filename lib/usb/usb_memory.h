#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "lib/platform/dma_buffer.h"

// The USB stack's pages of DMA memory. The kernel never takes any back, so those of a device that has gone are kept
// for the next one.
class UsbMemory {
public:
    static constexpr size_t PAGE = 4096;

    // A page on loan. It goes back when this is destroyed, by which time the controller must be done with it.
    class Page {
    public:
        Page(UsbMemory& lender, DmaBuffer buffer) : lender_(&lender), buffer_(buffer) {}
        Page(Page&& other) noexcept : lender_(std::exchange(other.lender_, nullptr)), buffer_(other.buffer_) {}
        ~Page();

        const DmaBuffer* operator->() const { return &buffer_; }

    private:
        UsbMemory* lender_;
        DmaBuffer buffer_;
    };

    // Zeroed; none when the pool is used up.
    std::optional<Page> page();

private:
    std::vector<DmaBuffer> free_;
};
