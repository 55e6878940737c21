#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// A physical address. The kernel maps memory one to one, so it is also where the code finds it.
using Address = uint64_t;

// A count of the timer's periods, 100 a second.
using Ticks = int64_t;

// All that the system knows of the machine. The kernel defines these in the image, the fake machine on the host.
namespace HW {

// Ports and memory: exactly one access of the stated width each.
void hw_outb(uint16_t port, uint8_t value);
void hw_outw(uint16_t port, uint16_t value);
void hw_outl(uint16_t port, uint32_t value);
uint8_t hw_inb(uint16_t port);
uint16_t hw_inw(uint16_t port);
uint32_t hw_inl(uint16_t port);
void hw_poke8(Address address, uint8_t value);
void hw_poke16(Address address, uint16_t value);
void hw_poke32(Address address, uint32_t value);
void hw_poke64(Address address, uint64_t value);
uint8_t hw_peek8(Address address);
uint16_t hw_peek16(Address address);
uint32_t hw_peek32(Address address);

uint64_t hw_rdmsr(uint32_t number);
void hw_wrmsr(uint32_t number, uint64_t value);

void hw_sti();
// Sleeps until an interrupt has been handled.
void hw_hlt();
// The breath between two polls of a busy wait.
void hw_pause();
Ticks hw_ticks();
// The processor's time-stamp counter: cycles at a rate of its own.
uint64_t hw_time_stamp();
// Called just before the timer starts. From there on an interrupt counts the timer's periods that the processor's
// time-stamp counter says have passed, at this many cycles a period, so that a tick the machine had no time to
// interrupt for is not lost. 0 counts interrupts.
void hw_count_ticks_by(uint64_t cycles_per_tick);

// The next byte from the PS/2 keyboard, the PS/2 mouse and standard output.
std::optional<uint8_t> hw_key();
std::optional<uint8_t> hw_mouse();
std::optional<uint8_t> hw_stdout();
// Adds to standard output. What does not fit its queue is dropped.
void hw_print(const char* bytes, size_t count);

// Make device memory reachable: uncached for registers, write-combining for pixels. Nothing at 1 TiB or above is.
[[nodiscard]] bool hw_map(Address address, uint64_t length);
[[nodiscard]] bool hw_map_screen(Address address, uint64_t length);

// Zeroed, page-aligned memory below 1 GiB for a device to read and write. It is never given back.
std::optional<Address> hw_dma(size_t size);

// The direct-colour framebuffer that the boot loader set up; all zero when it did not.
struct BootFramebuffer {
    struct Channel {
        uint8_t position, size;
    };

    Address address;
    uint32_t pitch, width, height;
    uint8_t bits_per_pixel;
    Channel red, green, blue;
};

BootFramebuffer hw_boot_info();
// Where the kernel keeps its copy of the loader's multiboot information.
Address hw_multiboot();

constexpr int hw_viewport_width() {
    return 1280;
}

constexpr int hw_viewport_height() {
    return 720;
}

struct MemoryStats {
    int64_t total_bytes; // what was free at boot
    int64_t used_bytes;
    int64_t page_faults;
    int regions;
    int64_t promised_bytes; // mapped, but not touched yet
};

MemoryStats hw_stat();

// The processor time, in ticks, that the running program's tasks and the running task had had as the task's step began
// at the tick given: the kernel answers a process's and its thread's processor time as these and the ticks since.
struct ProcessorTime {
    Ticks program;
    Ticks task;
    Ticks since;
};

// Said at each step of a task, and none at its end. With none, both are the ticks since boot, as for one process that
// has had the processor all along.
void hw_count_processor_time(std::optional<ProcessorTime> step);

// Says whether the user's Ruby code is what runs now. Only that code is sent alarms, and it alone is refused the
// memory that the system keeps in reserve.
void hw_set_interpreting(bool interpreting);

// Says what the code that runs must leave free besides the system's reserve for the floors of the programs but its own,
// where it is a program's code, and none where it is the system's: a program's mapping, of a fiber's stack too, leaves
// both.
void hw_keep_for_other_programs(std::optional<uint64_t> bytes);
// Says what the program's mappings, of its heaps and of its fibers' stacks, must leave free besides the system's
// reserve, where that is more than the others' floors: the floor of a program yet to start, kept from a program whose
// heaps hold more than its own. The pages that its stacks touch as they grow leave only the floors, so that a deep call
// reaches its depth limit.
void hw_keep_from_mappings(uint64_t bytes);
// Says whether the stacks of the program whose code runs leave the others' floors too, as its mappings do: where it
// holds its own floor. One that holds less grows its stacks into what is kept for it.
void hw_stacks_leave_floors(bool leave);

// Whether a stack may grow into the range, from `low` up to `high`, its top: always while memory is not short; once it
// is, only if every page of it is there, after those missing have been given where `take` asks for them and there is
// memory for them. Short of that, the code that would grow it must be told before it touches the range.
bool hw_stack_room(Address low, Address high, bool take);

// Whether the code that runs would be given a mapping of this length for a heap now.
bool hw_can_map(uint64_t length);
// Whether the pages of a block that the C library's heap hands out are promised, so that no touch of them fails: those
// that its trim gave back are promised again where memory is left for them, as a mapping of the block's length would
// leave it, less `closer` bytes. False where not, and the block must not be used.
bool hw_claim(Address address, uint64_t length, uint64_t closer);

// The same for a stack that goes on from a pause, as native code that may grow it before its next check: once memory is
// short for stacks whatever the floors of the programs, the range's pages are there or given now, or it may not go on.
bool hw_stack_room_to_go_on(Address low, Address high);

// The bytes of stack pages given as they were first touched, or taken for a stack, since boot: stacks alone have pages
// so, so those given while one fiber runs are its own.
uint64_t hw_stack_bytes_touched();
// Gives back the pages of the running stack from `low` up to `high`, which lie below every frame that it still uses:
// the bytes touched go down by as many, so that the fiber's share no longer counts them.
void hw_give_back_stack(Address low, Address high);

// A descriptor that reads the bytes as a file holding them would, from the place given: read, seek, stat and close
// it as one. The bytes stay where they are, unchanged, until it is closed. Negative, the error's number, when no more
// can be open: EMFILE when the owner holds its most, ENFILE when what is left is kept for others. It is the owner's, as
// a process's descriptors are its own: only while the owner is the reader of texts is it open.
int hw_open_text(const char* bytes, size_t size, size_t place, const void* owner);
// Closes it, whoever is the reader; and every text of the owner's, its copies too, and every copy that it made of a
// standard descriptor, as a process's end closes its descriptors.
void hw_close_text(int descriptor);
void hw_close_descriptors_of(const void* owner);
// Makes the owner the reader of texts, and answers the one before.
const void* hw_read_texts_of(const void* owner);
// Makes the reader the owner of the descriptor, a text or a copy, whoever's it is, and answers the reader before; with
// no owner, the reader stays.
const void* hw_read_as_owner_of(int descriptor);
// Whether the descriptor was a text that hw_close_text or its owner's end closed, or a copy that its owner's end
// closed, and whose number has not been given again since.
bool hw_descriptor_ended(int descriptor);
// Whether the reader's standard streams are a terminal, as isatty tells it; answers what was said before.
bool hw_streams_on_a_terminal(bool on_a_terminal);

} // namespace HW
