// The primitives, answered by the current fake machine.

#include "boot/primitives.h"

#include <algorithm>
#include <csignal>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

#include "lib/base/numbers.h"
#include "tests/support/machine/fake_machine.h"

// From the interpreter's side, where a test has one.
extern "C" [[gnu::weak]] const void* machine_stack_base();

namespace HW {
namespace {

// Looked up anew at each call, so a machine made in the middle of a test answers from then on.
FakeMachine& machine() {
    return FakeMachine::current();
}

std::optional<uint8_t> take(std::deque<uint8_t>& queue) {
    if (queue.empty())
        return std::nullopt;
    const uint8_t byte = queue.front();
    queue.pop_front();
    return byte;
}

// The words below the frame of the last check that asked, filled with a mark that no code writes: the lowest one that
// no longer holds it is how far the stack reached.
constexpr uint64_t UNTOUCHED = 0x5e7f'a11e'dca7'f00d;
// The spared 512 bytes right below the frame hold the measuring function's own locals, which the
// fill must not overwrite.
constexpr size_t WATCHED_WORDS = 256 * 1024 / sizeof(uint64_t), SPARED_WORDS = 64;

// What the last fill left for the next check to compare; a null `low` means that there is nothing
// to compare.
struct Watch {
    const void* stack = nullptr;
    Address point = 0;
    bool take = false;
    uint64_t *low = nullptr, *high = nullptr;
} watch;

// The watched words lie below every live frame, where the sanitizer has nothing to say.
[[gnu::noinline, gnu::no_sanitize_address]] void measure_stack_reach(Address point, bool take) {
    auto* const here = static_cast<uint64_t*>(__builtin_frame_address(0));
    // A check on another stack (a fiber's, which may be gone) says nothing of the last one's.
    const void* const stack = machine_stack_base ? machine_stack_base() : nullptr;
    if (watch.low && stack == watch.stack) {
        // Searched from the lowest address up, so the first changed word is the deepest one. With
        // the point at 0x9000 and that word at 0x8000, the reach is 4096 bytes. If every word
        // still holds the mark, nothing is noted.
        const uint64_t* word = watch.low;
        while (word < watch.high && *word == UNTOUCHED)
            ++word;
        if (word < watch.high) {
            // Filed under the `take` of the earlier check, because the stretch just measured
            // followed that one.
            size_t& reach = machine().stack_reach[watch.take];
            reach = std::max<size_t>(reach, watch.point - reinterpret_cast<Address>(word));
        }
    }
    // The fill goes down 256 KiB from here, so the running stack must have that much room below
    // it.
    watch = {.stack = stack, .point = point, .take = take, .low = here - WATCHED_WORDS, .high = here - SPARED_WORDS};
    // Volatile, so the compiler must make each store although nothing here reads them back.
    for (volatile uint64_t* word = watch.low; word < watch.high; ++word)
        *word = UNTOUCHED;
}

} // namespace

// When measuring is off, the watch is cleared, so that switching it on later does not compare
// against an old fill. Short memory refuses a check unless it takes pages and there are some to
// give.
bool hw_stack_room(Address, Address high, bool take) {
    if (machine().measures_stack_reach)
        measure_stack_reach(high, take);
    else
        watch = {};
    const bool room = !machine().stack_memory_short || (take && machine().stack_pages_to_give);
    if (!room && machine().alarms_at_refusals > 0) {
        // Counted down before the signal, so a handler that gets here again finds the lower count.
        --machine().alarms_at_refusals;
        raise(SIGALRM);
    }
    return room;
}

bool hw_stack_room_to_go_on(Address, Address) {
    // Needs both flags when memory is short: pages to give are no help to a stack that finds none
    // below its pause.
    return !machine().stack_memory_short || (machine().stack_pages_to_give && machine().stack_pages_below_pauses);
}

uint64_t hw_stack_bytes_touched() {
    // The step is added before answering: from 100 with a step of 10, the answers are 110, then
    // 120.
    return machine().stack_bytes_touched += machine().stack_bytes_touched_step;
}

void hw_give_back_stack(Address low, Address high) {
    if (high > low)
        machine().stack_given_back.push_back({low, high});
    // Capped at what is there, since the count is unsigned: giving back 300 of 100 leaves 0. An
    // empty range is not recorded but still lowers the count.
    machine().stack_bytes_touched -= std::min(machine().stack_bytes_touched, machine().stack_bytes_given_back);
}

bool hw_can_map(uint64_t) {
    // Asks without making a machine, which would itself allocate; with none alive, mapping is
    // allowed.
    const FakeMachine* alive = FakeMachine::newest_alive();
    return !alive || !alive->refuses_mappings;
}

bool hw_claim(Address, uint64_t, uint64_t) {
    FakeMachine* alive = FakeMachine::newest_alive();
    // With 2 to refuse, two calls find 2 and 1 before the decrement and answer false; the third
    // finds 0 and is allowed without counting further.
    return !alive || alive->claims_to_refuse == 0 || alive->claims_to_refuse-- == 0;
}

// clang-format off
void hw_outb(uint16_t port, uint8_t value) { machine().write_port(port, 1, value); }
void hw_outw(uint16_t port, uint16_t value) { machine().write_port(port, 2, value); }
void hw_outl(uint16_t port, uint32_t value) { machine().write_port(port, 4, value); }
// The narrower reads keep the low bits, so an unclaimed port gives 0xFF here.
uint8_t hw_inb(uint16_t port) { return machine().read_port(port, 1); }
uint16_t hw_inw(uint16_t port) { return machine().read_port(port, 2); }
uint32_t hw_inl(uint16_t port) { return machine().read_port(port, 4); }
void hw_poke8(Address address, uint8_t value) { machine().write_memory(address, 1, value); }
void hw_poke16(Address address, uint16_t value) { machine().write_memory(address, 2, value); }
void hw_poke32(Address address, uint32_t value) { machine().write_memory(address, 4, value); }
uint8_t hw_peek8(Address address) { return machine().read_memory(address, 1); }
uint16_t hw_peek16(Address address) { return machine().read_memory(address, 2); }
uint32_t hw_peek32(Address address) { return machine().read_memory(address, 4); }
// A register that was never written reads as zero, and reading it adds it to the map.
uint64_t hw_rdmsr(uint32_t number) { return machine().msrs[number]; }
void hw_wrmsr(uint32_t number, uint64_t value) { machine().msrs[number] = value; }
void hw_sti() {}
// A halt returns at once with one tick gone, so a loop that halts until a deadline comes to its
// end.
void hw_hlt() { machine().advance(); }
void hw_pause() { machine().poll(); }
Ticks hw_ticks() { return machine().ticks; }
uint64_t hw_time_stamp() { return machine().time_stamp; }
void hw_count_ticks_by(uint64_t cycles_per_tick) { machine().cycles_per_tick = cycles_per_tick; }
std::optional<uint8_t> hw_key() { return take(machine().keyboard); }
std::optional<uint8_t> hw_mouse() { return take(machine().mouse); }
std::optional<uint8_t> hw_stdout() { return take(machine().console); }
// Follows the limits of `hw_map`, which only answers and maps nothing.
bool hw_map_screen(Address address, uint64_t length) { return hw_map(address, length); }
std::optional<Address> hw_dma(size_t size) { return machine().allocate_dma(size); }
BootFramebuffer hw_boot_info() { return machine().framebuffer; }
Address hw_multiboot() { return machine().multiboot; }
MemoryStats hw_stat() { return machine().memory; }
void hw_set_interpreting(bool interpreting) { machine().interpreting = interpreting; }
void hw_keep_for_other_programs(std::optional<uint64_t> bytes) { machine().kept_for_others = bytes; }
void hw_keep_from_mappings(uint64_t bytes) { machine().kept_from_mappings = bytes; }
void hw_stacks_leave_floors(bool leave) { machine().stacks_leave_floors = leave; }
void hw_count_processor_time(std::optional<ProcessorTime> step) { machine().count_processor_time(step); }
// clang-format on

void hw_poke64(Address address, uint64_t value) {
    // Memory accesses carry at most 32 bits, so a device sees two writes, the low half first.
    hw_poke32(address, static_cast<uint32_t>(value));
    hw_poke32(address + 4, static_cast<uint32_t>(value >> 32));
}

void hw_print(const char* bytes, size_t count) {
    // Printed bytes join the queue that `hw_stdout` empties from the front.
    machine().console.insert(machine().console.end(), bytes, bytes + count);
}

// The host's own file in memory, which its kernel reads, seeks and closes, for whoever reads.
int hw_open_text(const char* bytes, size_t size, size_t place, const void*) {
    const int descriptor = memfd_create("text", MFD_CLOEXEC);
    if (descriptor < 0)
        return descriptor;
    // A write may take only part of the bytes, so it goes on from where the last one stopped. An
    // empty text skips the loop and gives an empty file.
    for (size_t written = 0; written < size;) {
        const ssize_t count = write(descriptor, bytes + written, size - written);
        // Zero counts as a failure too, or the loop might never end.
        if (count <= 0) {
            close(descriptor);
            return -1;
        }
        written += static_cast<size_t>(count);
    }
    // Writing left the position at the end, so it is moved to where reading should begin. The
    // caller owns the descriptor from here.
    if (lseek(descriptor, static_cast<off_t>(place), SEEK_SET) < 0) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}

void hw_close_text(int descriptor) {
    close(descriptor);
}

// Copies of the host's own descriptors are closed by what made them.
void hw_close_descriptors_of(const void*) {}

const void* hw_read_texts_of(const void* owner) {
    // Answers the previous reader, so the caller can put it back afterwards.
    return std::exchange(machine().texts_reader, owner);
}

const void* hw_read_as_owner_of(int) {
    return machine().texts_reader;
}

bool hw_descriptor_ended(int) {
    return false;
}

// The host's descriptors answer isatty as the host's are.
bool hw_streams_on_a_terminal(bool) {
    return false;
}

bool hw_map(Address address, uint64_t length) {
    constexpr Address REACH = 1024 * GIB;
    // Compares against what is left above the address, because `address + length` could overflow:
    // at 1023 GiB, up to 1 GiB fits.
    return !machine().refuses_mappings && address <= REACH && length <= REACH - address;
}

} // namespace HW
