#include "boot/process.h"

#include <iterator>

#include <elf.h>

#include "boot/free_regions.h"
#include "boot/image_tail.h"

extern "C" {

// From the linker script.
extern char image_start[], _end[], tls_start[], tls_data_end[], tls_end[], tls_alignment[], unwind_start[],
    unwind_end[];

[[noreturn]] void start_process(const void* start_block);

// The start files would hand the unwinder the image's frames as a list of its own, which it sorts as the first
// exception is thrown: some 21,000 of them, 67 ms of the processor in one go, whatever task throws it. So they hand it
// none, and it finds each frame by a binary search of the table that the program headers point it at.
void __wrap___register_frame_info(const void*, void*) {}
void* __wrap___deregister_frame_info(const void*) {
    return nullptr;
}
}

constinit Process process;

namespace {

// The C library makes its stack canary and pointer guard of these.
constexpr uint8_t RANDOM_BYTES[16] = {0x9E, 0x37, 0x79, 0xB9, 0x7F, 0x4A, 0x7C, 0x15,
                                      0xF3, 0x9C, 0xC0, 0x60, 0x5C, 0xED, 0xC8, 0x34};

struct StartBlock {
    uint64_t argument_count;
    const char* arguments[2];
    const char* environment[1];
    Elf64_auxv_t auxiliary[6];
};

constexpr size_t START_BLOCK_DEPTH = 320;

Elf64_Phdr program_headers[3];

Address address_of(const void* place) {
    return reinterpret_cast<Address>(place);
}

Elf64_Phdr segment(uint32_t type, const char* start, const char* data_end, const char* end, uint64_t alignment) {
    return {.p_type = type,
            .p_vaddr = address_of(start),
            .p_filesz = address_of(data_end) - address_of(start),
            .p_memsz = address_of(end) - address_of(start),
            .p_align = alignment};
}

} // namespace

// Ruby's handler is ordinary C, which may use the vector registers of the code that it interrupts.
void Process::ring_alarm() const {
    if (!alarm_handler || !interpreting)
        return;
    alignas(16) uint8_t vector_state[512];
    asm volatile("fxsave64 %0" : "=m"(vector_state));
    alarm_handler(SIGALRM);
    asm volatile("fxrstor64 %0" ::"m"(vector_state) : "memory");
}

// The C library finds its thread-local storage, and the unwinder its tables, through the program headers. The loader
// has not loaded those of the file, so they are made anew.
void launch_process() {
    program_headers[0] = segment(PT_LOAD, image_start, _end, _end, PAGE_BYTES);
    program_headers[1] = segment(PT_TLS, tls_start, tls_data_end, tls_end, address_of(tls_alignment));
    program_headers[2] = segment(PT_GNU_EH_FRAME, unwind_start, unwind_end, unwind_end, 4);

    auto& block = *reinterpret_cast<StartBlock*>(address_of(image_tail.process_stack.end) - START_BLOCK_DEPTH);
    block = {
        .argument_count = 1,
        .arguments = {"velmar", nullptr},
        .environment = {nullptr},
        .auxiliary = {{AT_PHDR, {address_of(program_headers)}},
                      {AT_PHENT, {sizeof(Elf64_Phdr)}},
                      {AT_PHNUM, {std::size(program_headers)}},
                      {AT_PAGESZ, {PAGE_BYTES}},
                      {AT_RANDOM, {address_of(RANDOM_BYTES)}},
                      {AT_NULL, {0}}},
    };
    start_process(&block);
}
