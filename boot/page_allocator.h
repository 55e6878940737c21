#pragma once

#include "boot/free_regions.h"

// Hands out physical pages: first those that have come back, then the free regions' in order.
class PageAllocator {
public:
    FreeRegions& regions() { return regions_; }

    // A zeroed page. Running out is a panic; mappings are refused well before that.
    Address alloc_page();
    void free_page(Address page);

    uint64_t pages_in_use() const { return in_use_; }
    uint64_t pages_left() const { return regions_.total_bytes() / PAGE_BYTES - in_use_; }

private:
    Address take_page();

    FreeRegions regions_;
    FreeRegions::Range current_ = {};
    int next_region_ = 0;
    Address free_list_ = 0; // each page on it begins with the address of the next
    uint64_t in_use_ = 0;   // last, where bench/desktop.py reads it
};

extern constinit PageAllocator page_allocator;
