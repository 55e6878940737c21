/*
 * Collects free memory as sorted whole pages: add() trims and splits a range, and insert() rounds
 * and files the pieces.
 */
#pragma once

#include <algorithm>

#include "boot/primitives.h"

constexpr uint64_t PAGE_BYTES = 4096;

constexpr uint64_t page_floor(uint64_t address) {
    return address & ~(PAGE_BYTES - 1);
}

// 4097 gives 8192, while 4096 stays as it is.
constexpr uint64_t page_ceiling(uint64_t address) {
    return page_floor(address + PAGE_BYTES - 1);
}

// The physical memory that was free at boot: whole pages, sorted by address.
class FreeRegions {
public:
    static constexpr int MOST = 64;

    struct Range {
        Address start, end;
    };

    // Adds what lies of the range inside `usable` and outside `excluded`.
    void add(Range range, Range usable, Range excluded) {
        const Address start = std::max(range.start, usable.start), end = std::min(range.end, usable.end);
        // A range of 0 to 100 pages with 40 to 60 excluded becomes 0 to 40 and 60 to 100. If the
        // hole reaches past an end, that piece is empty and insert() drops it.
        if (start < excluded.end && excluded.start < end) {
            insert(start, excluded.start);
            insert(excluded.end, end);
        } else {
            insert(start, end);
        }
    }

    int count() const { return count_; }
    const Range& operator[](int index) const { return ranges_[index]; }
    uint64_t total_bytes() const { return total_bytes_; }

private:
    void insert(Address start, Address end) {
        // Rounding goes inward, so a partly free page is left out. Once the table is full, further
        // ranges are ignored.
        if (start >= end || page_ceiling(start) >= page_floor(end) || count_ == MOST)
            return;
        int at = count_++;
        for (; at > 0 && ranges_[at - 1].start > start; --at)
            ranges_[at] = ranges_[at - 1];
        ranges_[at] = {page_ceiling(start), page_floor(end)};
        total_bytes_ += ranges_[at].end - ranges_[at].start;
    }

    Range ranges_[MOST] = {};
    int count_ = 0;
    uint64_t total_bytes_ = 0;
};
