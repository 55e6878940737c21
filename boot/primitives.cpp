/*
 * Carries out the machine operations that the rest of the system calls. Ports, memory and
 * model-specific registers are reached right here with single instructions, while most other calls
 * pass to the interrupt state, Paging, Syscalls or the fields of process. Console output meets in
 * one queue, which hw_print fills and hw_stdout empties, and device memory is cut from a pool in
 * the image that only shrinks.
 */
#include "boot/primitives.h"

#include <cstdio>
#include <cstring>

#include "boot/boot_info.h"
#include "boot/cpu.h"
#include "boot/image_tail.h"
#include "boot/paging.h"
#include "boot/process.h"
#include "boot/syscalls.h"
#include "boot/traps.h"
#include "boot/xray_primitives.h"

namespace HW {
namespace {

size_t dma_used = 0;

// The memory clobbers keep a descriptor's stores ahead of the doorbell that announces them.
template <typename Word>
void out(uint16_t port, Word value) {
    // The type of the value picks AL, AX or EAX, and so the width of the access: a caller that
    // passes a wider type would write to the neighbouring ports too.
    asm volatile("out %0, %1" ::"a"(value), "Nd"(port) : "memory");
}

template <typename Word>
Word in(uint16_t port) {
    Word value;
    asm volatile("in %1, %0" : "=a"(value) : "Nd"(port) : "memory");
    return value;
}

template <typename Word>
volatile Word& at(Address address) {
    // Volatile keeps the compiler from dropping, merging or repeating an access, which a device
    // register would notice, and keeps these accesses in order among themselves.
    return *reinterpret_cast<volatile Word*>(address);
}

} // namespace

// clang-format off
void hw_outb(uint16_t port, uint8_t value) { out(port, value); }
void hw_outw(uint16_t port, uint16_t value) { out(port, value); }
void hw_outl(uint16_t port, uint32_t value) { out(port, value); }
uint8_t hw_inb(uint16_t port) { return in<uint8_t>(port); }
uint16_t hw_inw(uint16_t port) { return in<uint16_t>(port); }
uint32_t hw_inl(uint16_t port) { return in<uint32_t>(port); }

void hw_poke8(Address address, uint8_t value) { at<uint8_t>(address) = value; }
void hw_poke16(Address address, uint16_t value) { at<uint16_t>(address) = value; }
void hw_poke32(Address address, uint32_t value) { at<uint32_t>(address) = value; }
void hw_poke64(Address address, uint64_t value) { at<uint64_t>(address) = value; }
uint8_t hw_peek8(Address address) { return at<uint8_t>(address); }
uint16_t hw_peek16(Address address) { return at<uint16_t>(address); }
uint32_t hw_peek32(Address address) { return at<uint32_t>(address); }

void hw_sti() { asm volatile("sti" ::: "memory"); }
// The clobber makes the code after the sleep read memory again, where an interrupt handler may
// have changed it.
void hw_hlt() { asm volatile("hlt" ::: "memory"); }
void hw_pause() { asm volatile("pause" ::: "memory"); }
Ticks hw_ticks() { return Traps::ticks.now(); }
uint64_t hw_time_stamp() { return Cpu::time_stamp(); }
void hw_count_ticks_by(uint64_t cycles_per_tick) { Traps::ticks.count_by(cycles_per_tick, Cpu::time_stamp()); }

std::optional<uint8_t> hw_key() { return Traps::keyboard_bytes.take(); }
std::optional<uint8_t> hw_mouse() { return Traps::mouse_bytes.take(); }

BootFramebuffer hw_boot_info() { return boot_info.framebuffer(); }
Address hw_multiboot() { return reinterpret_cast<Address>(&boot_info.info()); }
MemoryStats hw_stat() { return Paging::stats(); }
void hw_set_interpreting(bool interpreting) { process.interpreting = interpreting; }
// -1 stands for none, since 0 is a valid amount to keep.
void hw_keep_for_other_programs(std::optional<uint64_t> bytes) { process.kept_for_others = bytes ? int64_t(*bytes) : -1; }
void hw_keep_from_mappings(uint64_t bytes) { process.kept_from_mappings = int64_t(bytes); }
void hw_stacks_leave_floors(bool leave) { process.stacks_leave_floors = leave; }
void hw_count_processor_time(std::optional<ProcessorTime> step) { process.processor_time = step; }
// The pages are looked at, and given, only once memory is short. They are given from low upwards,
// so a false answer may leave some of them in place. The larger of left and 8 MiB decides what is
// short: with left at 3 MiB it is the 8, at 20 MiB the 20.
bool hw_stack_room(Address low, Address high, bool take) {
    const uint64_t left = Syscalls::left_by_stacks();
    return !Paging::stack_memory_short(left) || Paging::stack_pages_there(low, high, take, left);
}
// Here left stays 0, so the programs' floors do not count, and missing pages are always asked for.
bool hw_stack_room_to_go_on(Address low, Address high) { return !Paging::stack_memory_short() || Paging::stack_pages_there(low, high, true); }
uint64_t hw_stack_bytes_touched() { return Paging::stack_bytes_touched(); }
// Only whole pages inside the range go, as the page that high lies in may hold frames still in
// use: from 0x5800 to 0x9800, those at 0x6000, 0x7000 and 0x8000.
void hw_give_back_stack(Address low, Address high) { Paging::give_back_stack_pages(low, high); }
bool hw_can_map(uint64_t length) { return Syscalls::can_map(length); }
bool hw_claim(Address address, uint64_t length, uint64_t closer) { return Syscalls::claim(address, length, closer); }
int hw_open_text(const char* bytes, size_t size, size_t place, const void* owner) { return Syscalls::open_text(bytes, size, place, owner); }
void hw_close_text(int descriptor) { Syscalls::close_text(descriptor); }
void hw_close_descriptors_of(const void* owner) { Syscalls::close_descriptors_of(owner); }
const void* hw_read_texts_of(const void* owner) { return Syscalls::read_texts_of(owner); }
const void* hw_read_as_owner_of(int descriptor) { return Syscalls::read_as_owner_of(descriptor); }
bool hw_descriptor_ended(int descriptor) { return Syscalls::descriptor_ended(descriptor); }
bool hw_streams_on_a_terminal(bool on_a_terminal) { return Syscalls::streams_on_a_terminal(on_a_terminal); }
// clang-format on

uint64_t hw_rdmsr(uint32_t number) {
    uint32_t low, high;
    asm volatile("rdmsr" : "=a"(low), "=d"(high) : "c"(number));
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // Halves 0x00070406 and 0x00070106 give 0x0007040600070106.
    return uint64_t{high} << 32 | low;
}

void hw_wrmsr(uint32_t number, uint64_t value) {
    asm volatile("wrmsr" ::"c"(number), "a"(static_cast<uint32_t>(value)), "d"(value >> 32) : "memory");
}

std::optional<uint8_t> hw_stdout() {
    if (const auto byte = process.console.take())
        return byte;
    // Bytes may still wait in the C library's buffer when the queue is empty. The flush sends them
    // on, and only a second empty take means that there is no output.
    std::fflush(stdout);
    return process.console.take();
}

// This goes past the C library's buffer, so the bytes come out ahead of any that printf still
// holds there.
void hw_print(const char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i)
        process.console.put(bytes[i]);
}

// Whole 2 MiB blocks are mapped: a register page at 0xFEBC1000 brings in everything from
// 0xFEA00000 up to 0xFEC00000.
bool hw_map(Address address, uint64_t length) {
    return Paging::map_device(address, length, Paging::Caching::UNCACHED);
}

// Must come before any hw_map that touches the same blocks: those already present keep their
// caching, and the answer is true all the same.
bool hw_map_screen(Address address, uint64_t length) {
    return Paging::map_device(address, length, Paging::Caching::WRITE_COMBINING);
}

std::optional<Address> hw_dma(size_t size) {
    // The unrounded size is compared, so a huge one cannot wrap round to a small one. The rounded
    // piece still fits as long as the pool is a whole number of pages, since dma_used grows by
    // whole pages: 5000 bytes take 8192.
    if (size > image_tail.dma_pool.size() - dma_used)
        return std::nullopt;
    void* piece = std::memset(image_tail.dma_pool.begin + dma_used, 0, page_ceiling(size));
    dma_used += page_ceiling(size);
    return reinterpret_cast<Address>(piece);
}

std::string_view hw_xray() {
    return {image_tail.xray_classes.begin, image_tail.xray_classes.size()};
}

std::string_view hw_graph_map() {
    return {image_tail.xray_map.begin, image_tail.xray_map.size()};
}

} // namespace HW
