#pragma once

#include "boot/primitives.h"

// The one address space. Below 1 TiB it is physical memory, mapped one to one with large pages: the first GiB always,
// devices on request. From 1 TiB up lie the C library's mappings, whose pages are backed when they are first touched.
namespace Paging {

constexpr Address BOOT_MAPPED = 1ull << 30, DEMAND_PAGED = 1ull << 40;

enum class Caching { UNCACHED, WRITE_COMBINING };

void setup_page_attributes();

// The loader may have left its information above the first GiB. These map it for as long as it is being read.
void map_boot_block(Address address, uint64_t length);
void unmap_boot_blocks();

// The first mapping of a 2 MiB block decides its caching for good.
bool map_device(Address address, uint64_t length, Caching caching);

// The pages of a heap are promised, so that touching them cannot fail. A stack is mostly never touched, and is not.
enum class Use { HEAP, STACK };

// Whether this much is neither in use nor promised.
bool can_spare(uint64_t bytes);
// New zeroed memory; none if it would leave less than `reserve` bytes free.
std::optional<Address> map_anonymous(uint64_t length, Use use, uint64_t reserve);
bool is_mapped(Address address, uint64_t length);

// Whether a mapping of this length would be made, leaving `reserve` bytes free.
bool can_map(uint64_t length, Use use, uint64_t reserve);
// The range's pages go back to the allocator. They read as zeros when touched again.
void free_range(Address address, uint64_t length);
// What the C library's heap no longer needs of a range, which its trim tells: the frames go back to the allocator and
// the promises with them, so that the memory serves any mapping. The pages read as zeros when touched again, which the
// C library does only as it hands them out once more, claiming them first.
void discard(Address address, uint64_t length);
// Promises again the discarded pages of a range that the C library hands out, where that leaves `reserve` bytes free
// after them and after those that it touched of them meanwhile, for its own bookkeeping; false, with nothing promised,
// where it does not.
bool claim(Address address, uint64_t length, uint64_t reserve);
// Gives the pages of a range, as they are, to the start of another that map_anonymous made, and leaves the first
// unmapped: its data moves with no copy.
void move_range(Address from, uint64_t length, Address to);
void guard(Address address, uint64_t length);
void unguard(Address address, uint64_t length);

enum class Fault { RESOLVED, GUARD, WILD };

// For a touch of a page that is not present.
Fault resolve_fault(Address address);

// Whether so little is free that a stack may grow only where its pages are there already, or are taken with
// stack_pages_there before the code that needs them runs: so little for any stack, or less than `left` besides, what
// the stack's growth must leave to others.
bool stack_memory_short(uint64_t left = 0);
// Whether every page of a stack's range is there; with `take`, those that are not are given first, for as long as
// memory allows, which leaves some for the stacks that grow by touch alone, and `left` besides. False for a range that
// reaches a guard page or lies outside every mapping.
bool stack_pages_there(Address low, Address high, bool take, uint64_t left = 0);
// The bytes of pages that no mapping promised, a stack's, given since boot.
uint64_t stack_bytes_touched();
// Gives back the pages of a stack that are there in the range, below the frames that it still uses: they are no longer
// counted as touched, and are had again as they are next touched. A guard page stays one.
void give_back_stack_pages(Address low, Address high);

HW::MemoryStats stats();

} // namespace Paging
