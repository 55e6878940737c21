#include "boot/paging.h"

#include <utility>

#include "boot/cpu.h"
#include "boot/page_allocator.h"

using PageTableEntry = uint64_t;

extern "C" PageTableEntry level4_table[], boot_level3[];

namespace Paging {
namespace {

using Entry = PageTableEntry;

constexpr int ENTRIES = 512;
constexpr uint64_t LARGE_PAGE_BYTES = ENTRIES * PAGE_BYTES;
constexpr Address ADDRESS_SPACE_END = 1ull << 47;

constexpr Entry PRESENT = 1 << 0, WRITABLE = 1 << 1, WRITE_THROUGH = 1 << 3, CACHE_DISABLE = 1 << 4, LARGE = 1 << 7;
constexpr Entry MAPPED = PRESENT | WRITABLE, FRAME = 0x000FFFFFFFFFF000;
// Entries that are not present, told apart by the bits that the processor leaves to software. A discarded page is one
// that its heap gave back (see discard) or a stack's that its fiber did: it has neither a frame nor a promise.
constexpr Entry GUARD = 1 << 9, PROMISED = 1 << 10, DISCARDED = 1 << 11;

// The power-on table, but for entry 1: the write-through bit alone now selects write-combining.
constexpr uint32_t PAT_MSR = 0x277;
constexpr uint64_t PAGE_ATTRIBUTES = 0x0007040600070106;

// Stacks are charged this fraction of their size, about what their first and last pages and tables come to.
constexpr uint64_t STACK_CHARGE = 128;
// With less than this free, memory is short for stacks: a stack then grows only where the code that grows it can be
// told so, and the collector takes what it will touch before it starts. Ruby's own heaps leave more than this free.
constexpr uint64_t STACK_SHORTAGE = 8 << 20;
// What pages given ahead of a stack's touch leave, for the stacks that grow by touch alone, the system's among them.
constexpr uint64_t LEFT_BY_TAKING = 2 << 20;
// Pages that only the touch of a stack may take, once all the others are in use or promised. Code that grows its stack
// where memory has run out thus goes on, rather than meet a page that is not there wherever in native code it may be,
// until it comes to a stack check or an allocation, where Ruby can raise: while any of these pages is taken, memory is
// short, so that every mapping is refused, the collector does not start and a stack check answers "too deep" where the
// 16 KB below it are not there. Between two stack checks that ask, native code grows its stack by at most twice those
// 16 KB, walks of nested data and calls with a block among them, and a collection by less than the 64 KB that it takes
// before it starts (measured on the host with deep data, 20 KB and 8 KB at most). So a stretch that began at a check
// while memory was short takes at most 16 KB of these pages, its check having found the 16 KB above them there, and
// one that began before takes at most 32 KB. A program's task paused inside a stretch has the 32 KB below it there
// before it goes on, or is told it is too deep (HW::hw_stack_room_to_go_on), however many were paused so: of the
// stretches under way as memory runs out, only the one that runs then takes as much. These pages come back as memory
// does, before any mapping is granted again.
constexpr uint64_t STACK_RESERVE = 1 << 20;
// Beyond this many pages, one flush of all translations is cheaper than one for each.
constexpr uint64_t SINGLE_FLUSHES = 32;

constexpr int BOOT_BLOCKS = 3;
alignas(PAGE_BYTES) Entry boot_directories[BOOT_BLOCKS][ENTRIES];

// Addresses are never used twice, so a stale pointer cannot reach another mapping's data.
Address mapping_top = DEMAND_PAGED;
uint64_t promised_pages = 0;
int64_t page_faults = 0;
// Discarded pages touched since the last claim: the C library writes the header of what is left of a free block that
// it splits, which may lie in such a page, before it hands out the block's start.
uint64_t discarded_touches = 0;
uint64_t stack_pages_touched = 0;

enum class Missing { CREATE, SKIP };

Entry* table_of(Entry entry) {
    return reinterpret_cast<Entry*>(entry & FRAME);
}

Entry* descend(Entry& entry, Missing missing) {
    if (!(entry & PRESENT) && missing == Missing::CREATE)
        entry = page_allocator.alloc_page() | MAPPED;
    return entry & PRESENT ? table_of(entry) : nullptr;
}

// The entry that covers the address's 2 MiB block.
Entry* directory_entry(Address address, Missing missing) {
    Entry* level3 = descend(level4_table[address >> 39 & 511], missing);
    Entry* directory = level3 ? descend(level3[address >> 30 & 511], missing) : nullptr;
    return directory ? &directory[address >> 21 & 511] : nullptr;
}

bool is_empty(const Entry* table) {
    return std::all_of(table, table + ENTRIES, [](Entry entry) { return entry == 0; });
}

// Visits the last-level entries of a demand-paged range, and frees the tables that are left empty.
template <typename Visit>
void for_each_page(Address address, uint64_t length, Missing missing, Visit visit) {
    if (!is_mapped(address, length))
        return;
    const Address end = page_ceiling(address + length);
    for (Address page = page_floor(address); page < end;) {
        const Address block = page, block_end = std::min(end, (page | (LARGE_PAGE_BYTES - 1)) + 1);
        Entry* parent = directory_entry(block, missing);
        if (Entry* table = parent ? descend(*parent, missing) : nullptr) {
            for (; page < block_end; page += PAGE_BYTES)
                visit(table[page >> 12 & 511], page);
            if (is_empty(table)) {
                *parent = 0;
                Cpu::forget_translation(block);
                page_allocator.free_page(reinterpret_cast<Address>(table));
            }
        }
        page = block_end;
    }
}

// Visits the last-level entries of a demand-paged range that has tables, and changes none of those.
template <typename Visit>
void for_each_present_table_entry(Address address, uint64_t length, Visit visit) {
    if (!is_mapped(address, length))
        return;
    const Address end = page_ceiling(address + length);
    for (Address page = page_floor(address); page < end;) {
        const Address block_end = std::min(end, (page | (LARGE_PAGE_BYTES - 1)) + 1);
        Entry* parent = directory_entry(page, Missing::SKIP);
        if (Entry* table = parent ? descend(*parent, Missing::SKIP) : nullptr)
            for (; page < block_end; page += PAGE_BYTES)
                visit(table[page >> 12 & 511]);
        page = block_end;
    }
}

uint64_t charge_of(uint64_t length, Use use) {
    return use == Use::STACK ? length / STACK_CHARGE : length + length / ENTRIES;
}

} // namespace

void setup_page_attributes() {
    HW::hw_wrmsr(PAT_MSR, PAGE_ATTRIBUTES);
}

void map_boot_block(Address address, uint64_t length) {
    for (uint64_t block = std::max<uint64_t>(address / BOOT_MAPPED, 1);
         block <= std::min<uint64_t>((address + length) / BOOT_MAPPED, BOOT_BLOCKS); ++block) {
        Entry* directory = boot_directories[block - 1];
        for (int i = 0; i < ENTRIES; ++i)
            directory[i] = (block * BOOT_MAPPED + i * LARGE_PAGE_BYTES) | MAPPED | LARGE;
        boot_level3[block] = reinterpret_cast<Entry>(directory) | MAPPED;
    }
}

void unmap_boot_blocks() {
    for (int block = 1; block <= BOOT_BLOCKS; ++block)
        boot_level3[block] = 0;
    Cpu::forget_all_translations();
}

bool map_device(Address address, uint64_t length, Caching caching) {
    if (address > DEMAND_PAGED || length > DEMAND_PAGED - address)
        return false;
    const Entry attributes = MAPPED | LARGE | WRITE_THROUGH | (caching == Caching::UNCACHED ? CACHE_DISABLE : 0);
    for (Address block = address & ~(LARGE_PAGE_BYTES - 1); block < address + length; block += LARGE_PAGE_BYTES) {
        if (Entry& entry = *directory_entry(block, Missing::CREATE); !(entry & PRESENT)) {
            entry = block | attributes;
            Cpu::forget_translation(block);
        }
    }
    return true;
}

bool can_spare(uint64_t bytes) {
    return promised_pages + (STACK_RESERVE + bytes) / PAGE_BYTES <= page_allocator.pages_left();
}

std::optional<Address> map_anonymous(uint64_t length, Use use, uint64_t reserve) {
    if (length > ADDRESS_SPACE_END - mapping_top)
        return std::nullopt;
    length = page_ceiling(length);
    if (!can_map(length, use, reserve))
        return std::nullopt;

    const Address address = mapping_top;
    mapping_top += length;
    if (use == Use::HEAP) {
        for_each_page(address, length, Missing::CREATE, [](Entry& entry, Address) { entry = PROMISED; });
        promised_pages += length / PAGE_BYTES;
    }
    return address;
}

bool can_map(uint64_t length, Use use, uint64_t reserve) {
    return can_spare(charge_of(page_ceiling(length), use) + reserve);
}

bool is_mapped(Address address, uint64_t length) {
    return address >= DEMAND_PAGED && address <= mapping_top && length <= mapping_top - address;
}

void free_range(Address address, uint64_t length) {
    uint64_t freed = 0;
    for_each_page(address, length, Missing::SKIP, [&](Entry& entry, Address page) {
        const Entry before = entry;
        entry = 0;
        promised_pages -= before == PROMISED;
        if (!(before & PRESENT))
            return;
        if (++freed <= SINGLE_FLUSHES)
            Cpu::forget_translation(page);
        page_allocator.free_page(before & FRAME);
    });
    if (freed > SINGLE_FLUSHES)
        Cpu::forget_all_translations();
}

// Under Linux too, a private mapping keeps its charge for memory that it was told is not needed: the heap would find
// the pages there when it hands them out again. Here they go back, and are promised again as they are handed out.
void discard(Address address, uint64_t length) {
    uint64_t freed = 0;
    for_each_page(address, length, Missing::SKIP, [&](Entry& entry, Address page) {
        const Entry before = entry;
        if (before == PROMISED) {
            entry = DISCARDED;
            --promised_pages;
        }
        if (!(before & PRESENT))
            return;
        entry = DISCARDED;
        if (++freed <= SINGLE_FLUSHES)
            Cpu::forget_translation(page);
        page_allocator.free_page(before & FRAME);
    });
    if (freed > SINGLE_FLUSHES)
        Cpu::forget_all_translations();
}

bool claim(Address address, uint64_t length, uint64_t reserve) {
    uint64_t missing = 0;
    for_each_present_table_entry(address, length, [&](Entry entry) { missing += entry == DISCARDED; });
    // What the touches took is in use already: whether the promises leave enough after it is what is asked.
    if (std::exchange(discarded_touches, 0) == 0 && missing == 0)
        return true;
    if (!can_spare(missing * PAGE_BYTES + reserve))
        return false;
    for_each_present_table_entry(address, length, [](Entry& entry) { entry = entry == DISCARDED ? PROMISED : entry; });
    promised_pages += missing;
    return true;
}

void move_range(Address from, uint64_t length, Address to) {
    uint64_t moved = 0;
    for_each_page(from, length, Missing::SKIP, [&](Entry& entry, Address page) {
        const Address place = to + (page - from);
        Entry& target = descend(*directory_entry(place, Missing::CREATE), Missing::CREATE)[place >> 12 & 511];
        promised_pages -= target == PROMISED;
        target = entry;
        const bool present = entry & PRESENT;
        entry = 0;
        if (present && ++moved <= SINGLE_FLUSHES)
            Cpu::forget_translation(page);
    });
    if (moved > SINGLE_FLUSHES)
        Cpu::forget_all_translations();
}

void guard(Address address, uint64_t length) {
    free_range(address, length);
    for_each_page(address, length, Missing::CREATE, [](Entry& entry, Address) { entry = GUARD; });
}

void unguard(Address address, uint64_t length) {
    for_each_page(address, length, Missing::SKIP, [](Entry& entry, Address) { entry = entry == GUARD ? 0 : entry; });
}

Fault resolve_fault(Address address) {
    if (!is_mapped(address, 1))
        return Fault::WILD;
    ++page_faults;
    // A page of a stack was never promised, and takes none that a heap was: with none to spare, for it and the tables
    // that would map it, it takes them from the stacks' reserve, and with that spent too its touch is the stack's end,
    // as its guard page is, and ends the code that grew it, not the machine. A promised page's tables are there from
    // its mapping.
    Entry* directory = directory_entry(address, Missing::SKIP);
    const Entry* table = directory ? descend(*directory, Missing::SKIP) : nullptr;
    const bool promised = table && table[address >> 12 & 511] == PROMISED;
    constexpr uint64_t MOST_TAKEN = 3;
    if (!promised && promised_pages + MOST_TAKEN > page_allocator.pages_left())
        return Fault::GUARD;
    Entry& entry = descend(*directory_entry(address, Missing::CREATE), Missing::CREATE)[address >> 12 & 511];
    if (entry == GUARD)
        return Fault::GUARD;
    promised_pages -= entry == PROMISED;
    discarded_touches += entry == DISCARDED;
    stack_pages_touched += !promised && entry != DISCARDED;
    entry = page_allocator.alloc_page() | MAPPED;
    return Fault::RESOLVED;
}

bool stack_memory_short(uint64_t left) {
    return !can_spare(std::max(STACK_SHORTAGE, left));
}

bool stack_pages_there(Address low, Address high, bool take, uint64_t left) {
    for (Address page = page_floor(low); page < high; page += PAGE_BYTES) {
        // Memory below the demand-paged range is mapped one to one, all of it there.
        if (page < DEMAND_PAGED)
            continue;
        if (!is_mapped(page, PAGE_BYTES))
            return false;
        Entry* directory = directory_entry(page, Missing::SKIP);
        const Entry* table = directory ? descend(*directory, Missing::SKIP) : nullptr;
        const Entry entry = table ? table[page >> 12 & 511] : 0;
        if (entry & PRESENT)
            continue;
        // A guard page is the stack's end, and a promised one no stack's.
        if (!take || (entry != 0 && entry != DISCARDED) || !can_spare(std::max(LEFT_BY_TAKING, left)) ||
            resolve_fault(page) != Fault::RESOLVED)
            return false;
    }
    return true;
}

uint64_t stack_bytes_touched() {
    return stack_pages_touched * PAGE_BYTES;
}

void give_back_stack_pages(Address low, Address high) {
    if (high <= low || page_ceiling(low) < DEMAND_PAGED || !is_mapped(page_ceiling(low), high - page_ceiling(low)))
        return;
    uint64_t freed = 0;
    for_each_page(page_ceiling(low), page_floor(high) - page_ceiling(low), Missing::SKIP,
                  [&](Entry& entry, Address page) {
                      if (!(entry & PRESENT))
                          return;
                      const Entry before = entry;
                      entry = 0;
                      if (++freed <= SINGLE_FLUSHES)
                          Cpu::forget_translation(page);
                      page_allocator.free_page(before & FRAME);
                  });
    if (freed > SINGLE_FLUSHES)
        Cpu::forget_all_translations();
    stack_pages_touched -= std::min(stack_pages_touched, freed);
}

HW::MemoryStats stats() {
    return {.total_bytes = static_cast<int64_t>(page_allocator.regions().total_bytes()),
            .used_bytes = static_cast<int64_t>(page_allocator.pages_in_use() * PAGE_BYTES),
            .page_faults = page_faults,
            .regions = page_allocator.regions().count(),
            .promised_bytes = static_cast<int64_t>(promised_pages * PAGE_BYTES)};
}

} // namespace Paging
