/*
 * Sets up the processor's interrupt tables and handles what arrives through them. A gate leads to
 * the stub of its vector, which leaves a TrapFrame on the stack and hands it to trap_dispatch.
 * From there timer interrupts advance the tick count and ring the process's alarm, keyboard and
 * mouse bytes go into their queues, and page faults are resolved, passed to the process as SIGSEGV
 * or end in a panic. Handlers change what the interrupted code does next by rewriting the frame.
 */
#include "boot/traps.h"

#include <iterator>

#include <sys/ucontext.h>

#include "boot/com1.h"
#include "boot/cpu.h"
#include "boot/paging.h"
#include "boot/process.h"

extern "C" {

extern uint64_t descriptor_table[];
extern const char trap_stubs[][16];
}

// What a stub and the processor have pushed.
struct TrapFrame {
    // Lowest address first, so the reverse of the order of pushing. The layout must match the
    // stubs, and changes to rip and rsp take effect when the trap returns.
    uint64_t scratch_registers[9];
    uint64_t vector, error_code;
    uint64_t rip, cs, flags, rsp, ss;
};

namespace Traps {

constinit TickCount ticks;
constinit ByteQueue<256> keyboard_bytes, mouse_bytes;

namespace {

enum Vector : uint64_t {
    PAGE_FAULT = 14,
    EXCEPTIONS = 32,
    PIT_TICK = 32,
    KEYBOARD = 33,
    MASTER_SPURIOUS = 39,
    MOUSE = 44,
    SLAVE_SPURIOUS = 47,
    APIC_TICK = 48,
    APIC_SPURIOUS = 255,
    VECTORS = 256,
};

constexpr const char* EXCEPTION_NAMES[] = {"#DE", "#DB", "NMI", "#BP", "#OF", "#BR", "#UD", "#NM", "#DF", "#09",
                                           "#TS", "#NP", "#SS", "#GP", "#PF", "#15", "#MF", "#AC", "#MC", "#XM"};

constexpr uint16_t CODE_SELECTOR = 0x08, TASK_SELECTOR = 0x18;
constexpr uint8_t INTERRUPT_GATE = 0x8E;
constexpr uint64_t AVAILABLE_TASK = 0x89;
constexpr uint64_t PAGE_WAS_PRESENT = 1;

constexpr uint16_t PS2_DATA = 0x60, MASTER_PIC = 0x20, SLAVE_PIC = 0xA0;
constexpr uint8_t END_OF_INTERRUPT = 0x20;
constexpr uint32_t APIC_BASE_MSR = 0x1B, X2APIC_EOI_MSR = 0x80B, APIC_EOI = 0xB0;
constexpr uint64_t X2APIC_MODE = 1 << 10, APIC_ADDRESS = 0xFFFFFFFFFF000;

struct Gate {
    uint16_t offset_low, selector;
    // Counts from 1, as 0 would mean staying on the current stack; hence the - 1 in
    // load_task_state.
    uint8_t stack, type;
    uint16_t offset_middle;
    uint64_t offset_high;
};

// Packed because the pointers start at offset 36, where the compiler would otherwise insert
// padding.
struct [[gnu::packed]] TaskState {
    uint8_t unused_privilege_stacks[36];
    const void* interrupt_stacks[7];
    uint8_t reserved[10];
    uint16_t io_map;
};

static_assert(sizeof(Gate) == 16 && sizeof(TaskState) == 104);

// The processor starts at the top of the chosen stack at each entry, so an exception raised inside
// an interrupt handler needs a stack of its own, or it would overwrite that handler's frame.
constexpr uint8_t EXCEPTION_STACK = 1, INTERRUPT_STACK = 2;
alignas(16) uint8_t exception_stack[16 * 1024], interrupt_stack[16 * 1024];

TaskState task_state;
Gate gates[VECTORS];
// Static because deliver_sigsegv reads them after the trap has returned and its stack is free for
// reuse.
siginfo_t fault_info;
ucontext_t fault_context;

void load_task_state() {
    task_state.interrupt_stacks[EXCEPTION_STACK - 1] = std::end(exception_stack);
    task_state.interrupt_stacks[INTERRUPT_STACK - 1] = std::end(interrupt_stack);
    // An offset past the segment's limit means that there is no I/O permission map.
    task_state.io_map = sizeof task_state;

    const auto base = reinterpret_cast<Address>(&task_state);
    // The base is split: 0x12345678 puts 0x345678 at bit 16 and 0x12 at bit 56. Its upper half
    // fills the next slot.
    descriptor_table[TASK_SELECTOR / 8] =
        (sizeof task_state - 1) | (base & 0xFFFFFF) << 16 | AVAILABLE_TASK << 40 | (base >> 24 & 0xFF) << 56;
    descriptor_table[TASK_SELECTOR / 8 + 1] = base >> 32;
    asm volatile("ltr %0" ::"r"(TASK_SELECTOR) : "memory");
}

void load_gates() {
    for (uint64_t vector = 0; vector < VECTORS; ++vector) {
        const auto stub = reinterpret_cast<Address>(trap_stubs[vector]);
        gates[vector] = {.offset_low = static_cast<uint16_t>(stub),
                         .selector = CODE_SELECTOR,
                         .stack = vector < EXCEPTIONS ? EXCEPTION_STACK : INTERRUPT_STACK,
                         .type = INTERRUPT_GATE,
                         .offset_middle = static_cast<uint16_t>(stub >> 16),
                         .offset_high = stub >> 32};
    }
    const struct [[gnu::packed]] {
        uint16_t limit;
        const Gate* base;
    } pointer{sizeof gates - 1, gates};
    asm volatile("lidt %0" ::"m"(pointer) : "memory");
}

void tick() {
    ticks.interrupt(Cpu::time_stamp());
    process.ring_alarm();
}

void acknowledge_apic() {
    const uint64_t base = HW::hw_rdmsr(APIC_BASE_MSR);
    if (base & X2APIC_MODE)
        HW::hw_wrmsr(X2APIC_EOI_MSR, 0);
    else
        HW::hw_poke32((base & APIC_ADDRESS) + APIC_EOI, 0);
}

// The interrupted code resumes here, on the alternate stack, after it has touched a guard page.
[[noreturn]] void deliver_sigsegv() {
    process.fault_handler(SIGSEGV, &fault_info, &fault_context);
    panic("SIGSEGV handler returned");
}

void page_fault(TrapFrame& frame, uint64_t frame_pointer) {
    const Address address = Cpu::fault_address();
    // A fault on a present page is a breach of its protection, which mapping memory cannot cure.
    const auto fault = frame.error_code & PAGE_WAS_PRESENT ? Paging::Fault::WILD : Paging::resolve_fault(address);
    if (fault == Paging::Fault::RESOLVED)
        return;
    if (fault == Paging::Fault::WILD || !process.fault_handler || !process.alternate_stack_top)
        panic("page fault at ", address, " rip ", frame.rip);

    // Ruby knows a stack overflow by how near the address is to these two registers.
    fault_info.si_signo = SIGSEGV;
    fault_info.si_addr = reinterpret_cast<void*>(address);
    fault_context.uc_mcontext.gregs[REG_RSP] = static_cast<greg_t>(frame.rsp);
    fault_context.uc_mcontext.gregs[REG_RBP] = static_cast<greg_t>(frame_pointer);
    fault_context.uc_mcontext.gregs[REG_RIP] = static_cast<greg_t>(frame.rip);
    // Returning from the trap then enters deliver_sigsegv, so the handler runs as ordinary code,
    // off the exception stack.
    frame.rip = reinterpret_cast<Address>(deliver_sigsegv);
    frame.rsp = process.alternate_stack_top - sizeof(Address); // as if it had been called
}

[[noreturn]] void unexpected(const TrapFrame& frame) {
    if (frame.vector < std::size(EXCEPTION_NAMES))
        panic(EXCEPTION_NAMES[frame.vector], " rip ", frame.rip);
    panic("vector ", frame.vector, " rip ", frame.rip);
}

} // namespace

void install() {
    // The gates name stacks that the processor looks up in the task state, so that is loaded
    // first.
    load_task_state();
    load_gates();
}

extern "C" void trap_dispatch(TrapFrame& frame, uint64_t frame_pointer) {
    switch (frame.vector) {
    case PAGE_FAULT: return page_fault(frame, frame_pointer);
    case APIC_TICK: tick(); return acknowledge_apic();
    case PIT_TICK: tick(); break;
    case KEYBOARD: keyboard_bytes.put(HW::hw_inb(PS2_DATA)); break;
    case MOUSE:
        mouse_bytes.put(HW::hw_inb(PS2_DATA));
        // The slave reports through the master, so both need acknowledging: the slave here, the
        // master after the switch.
        HW::hw_outb(SLAVE_PIC, END_OF_INTERRUPT);
        break;
    // A spurious interrupt is not acknowledged, but the master cannot know that the slave's was one.
    case SLAVE_SPURIOUS: break;
    case MASTER_SPURIOUS:
    case APIC_SPURIOUS: return;
    default: unexpected(frame);
    }
    HW::hw_outb(MASTER_PIC, END_OF_INTERRUPT);
}

} // namespace Traps
