#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lib/platform/clock.h"
#include "lib/platform/pci.h"
#include "tests/support/machine/fake_device.h"

// The PC that `HW` reaches in a host process. It has a serial port, a CMOS clock, an empty PCI bus and a DMA pool;
// tests plug in the rest. An address that no device claims is ordinary memory of the process, a port reads all ones.
//
// Time stands still unless the test advances it, the code halts (one tick) or the code polls (a tick every so often).
// The newest machine alive is the one that answers; when there is none, a plain one does.
class FakeMachine {
public:
    struct PciFunction {
        uint16_t vendor = 0, id = 0;
        uint32_t class_code = 0; // class, subclass and programming interface
        std::array<uint32_t, PCI::BARS> bars{};
        uint8_t header_type = 0;
    };

    // The ticks at which a step that counted processor time began and ended, as the machine saw them.
    struct CountedStep {
        Ticks began, ended;
    };

    struct PortWrite {
        uint16_t port;
        uint32_t value;

        bool operator==(const PortWrite&) const = default;
    };

    FakeMachine();
    FakeMachine(const FakeMachine&) = delete;
    ~FakeMachine();

    static FakeMachine& current();
    // The newest machine alive, if any: for what the allocator asks, which must not make one.
    static FakeMachine* newest_alive();

    // The device must stay alive while the code under test uses it. A later one hides an earlier one.
    void attach_ports(uint16_t first, int count, FakeDevice& device);
    void attach_memory(Address base, uint64_t length, FakeDevice& device);
    // Without a location it takes the next slot of bus 0.
    PCI::Location add_pci(const PciFunction& function, std::optional<PCI::Location> location = std::nullopt);

    void advance(Ticks count = 1);
    void set_clock(const Clock::Reading& utc);
    bool logged(std::string_view part) const { return serial.find(part) != std::string::npos; }

    // What `HW` calls.
    uint32_t read_port(uint16_t port, int size);
    void write_port(uint16_t port, int size, uint32_t value);
    uint32_t read_memory(Address address, int size);
    void write_memory(Address address, int size, uint32_t value);
    void poll();
    void count_processor_time(std::optional<HW::ProcessorTime> step);
    std::optional<Address> allocate_dma(size_t size);

    Ticks ticks = 0;
    // The time-stamp counter, and the rate that the kernel was told to count ticks by.
    uint64_t time_stamp = 0, cycles_per_tick = 0;
    std::function<void()> on_tick;
    std::deque<uint8_t> keyboard, mouse, console;
    std::string serial;
    std::vector<PortWrite> unclaimed_writes;
    std::array<uint8_t, 128> cmos{};
    std::map<uint32_t, uint64_t> msrs;
    size_t dma_left;
    // While set, no mapping of a device or for a heap is made.
    bool refuses_mappings = false;
    // So many of the next blocks that the C library's heap hands out cannot be promised.
    int claims_to_refuse = 0;
    bool interpreting = false;
    std::optional<uint64_t> kept_for_others;
    uint64_t kept_from_mappings = 0;
    bool stacks_leave_floors = false;
    // While set, memory is short for stacks and no page of one is there beyond what it has touched: every stack is
    // taken for as deep as it may grow.
    bool stack_memory_short = false;
    // While set too, memory can still spare pages for a stack: the pages below are given to a check that takes them.
    bool stack_pages_to_give = false;
    // Whose texts are read now: the host's own descriptors are open to everyone.
    const void* texts_reader = nullptr;
    // While unset too, a stack that goes on from a pause finds none of the pages below it there, nor any to give.
    bool stack_pages_below_pauses = true;
    // While above zero, a stack check that the machine answers "too deep" raises the alarm too, and counts down: as if
    // the alarm were due again each time, by the time the code is told.
    int alarms_at_refusals = 0;
    // What HW::hw_stack_bytes_touched answers, which grows by the step at each answer: as if each stretch between two
    // counts touched that many bytes.
    uint64_t stack_bytes_touched = 0, stack_bytes_touched_step = 0;
    // The ranges of stacks given back, and what each give-back takes off the bytes touched.
    std::vector<std::pair<Address, Address>> stack_given_back;
    uint64_t stack_bytes_given_back = 0;
    // While set, each stack check that asks the machine notes how far below its frame the running stack reached before
    // the next one asks: the deepest after a check of calls (0) and after the start of a collection (1).
    bool measures_stack_reach = false;
    std::array<size_t, 2> stack_reach{};
    std::optional<HW::ProcessorTime> processor_time;
    std::vector<CountedStep> counted_steps;
    // Real alarms ring for Ruby code only while this is set: cleared, code that wakes from its pauses meets none, as a
    // program that sleeps through its slices may not.
    bool alarms_ring = true;
    HW::BootFramebuffer framebuffer{};
    HW::MemoryStats memory{.total_bytes = 256 << 20, .used_bytes = 24 << 20, .page_faults = 6000, .regions = 1};
    Address multiboot = 0;

private:
    struct Claim {
        uint64_t base, length;
        FakeDevice* device;
    };

    static const Claim* claim_at(const std::vector<Claim>& claims, uint64_t address);
    uint32_t* selected_pci_register();

    FakeMachine* previous_;
    std::vector<Claim> port_claims_, memory_claims_;
    std::map<PCI::Location, std::array<uint32_t, 64>> pci_;
    uint32_t pci_address_ = 0;
    uint8_t cmos_index_ = 0;
    uint8_t* dma_pool_;
    size_t dma_used_ = 0;
    int polls_ = 0;
};
