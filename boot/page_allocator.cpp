/*
 * Takes pages from a list threaded through the returned ones or, once that is empty, from the
 * front of the current region. Either way alloc_page clears the page, and with it the old link and
 * data.
 */
#include "boot/page_allocator.h"

#include <utility>

#include "boot/com1.h"

constinit PageAllocator page_allocator;

Address PageAllocator::alloc_page() {
    const Address page = take_page();
    ++in_use_;
    // Under emulation, plain stores in a row are several times faster than a string instruction.
    auto* words = reinterpret_cast<uint64_t*>(page);
#pragma GCC unroll 32
    for (size_t i = 0; i < PAGE_BYTES / sizeof *words; ++i)
        words[i] = 0;
    return page;
}

void PageAllocator::free_page(Address page) {
    *reinterpret_cast<Address*>(page) = std::exchange(free_list_, page);
    --in_use_;
}

Address PageAllocator::take_page() {
    if (free_list_)
        return std::exchange(free_list_, *reinterpret_cast<Address*>(free_list_));
    // An empty current_ makes the first call open region 0. The test is for equality, so a region
    // must be a nonempty whole number of pages.
    if (current_.start == current_.end) {
        if (next_region_ == regions_.count())
            panic("out of memory");
        current_ = regions_[next_region_++];
    }
    return std::exchange(current_.start, current_.start + PAGE_BYTES);
}
