/*
 * Plays a PC for code under test: each port or memory access goes to the device that claimed the
 * address, else to built-in serial, CMOS and PCI registers or the process's own memory.
 * Constructing a machine makes it the current one, and destroying it brings back its predecessor,
 * so nested machines must end in reverse order. Time is a counter that only `advance` moves,
 * directly or through `poll`.
 */
#include "tests/support/machine/fake_machine.h"

#include <algorithm>
#include <utility>

#include <sys/mman.h>

#include "lib/base/numbers.h"
#include "lib/platform/cmos_rtc.h"

namespace {

constexpr uint16_t CMOS_INDEX = 0x70, CMOS_DATA = 0x71, SERIAL_DATA = 0x3F8, SERIAL_STATUS = 0x3FD, PCI_ADDRESS = 0xCF8,
                   PCI_DATA = 0xCFC;
constexpr size_t DMA_POOL = 16 * MIB, PAGE = 4096;
constexpr int POLLS_PER_TICK = 16;

FakeMachine* newest = nullptr;

} // namespace

// The pool lies below 2 GiB, so its addresses fit the 32-bit fields of devices.
FakeMachine::FakeMachine()
    : dma_left(DMA_POOL),
      previous_(std::exchange(newest, this)),
      dma_pool_(static_cast<uint8_t*>(
          mmap(nullptr, DMA_POOL, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0))) {
    set_clock({{2026, 3, 14}, 9, 26, 53});
    // `newest` was set in the initialisers, so port accesses during the scan already reach this
    // machine instead of making another.
    PCI::scan_buses();
}

FakeMachine::~FakeMachine() {
    munmap(dma_pool_, DMA_POOL);
    newest = previous_;
}

FakeMachine& FakeMachine::current() {
    // The constructor sets `newest`, so the fallback machine is made once and then found by later
    // calls.
    return newest ? *newest : *new FakeMachine;
}

FakeMachine* FakeMachine::newest_alive() {
    return newest;
}

void FakeMachine::attach_ports(uint16_t first, int count, FakeDevice& device) {
    // Claims go in at the front because `claim_at` takes the first match, which is how a later
    // device hides an earlier one.
    port_claims_.insert(port_claims_.begin(), {first, static_cast<uint64_t>(count), &device});
}

void FakeMachine::attach_memory(Address base, uint64_t length, FakeDevice& device) {
    memory_claims_.insert(memory_claims_.begin(), {base, length, &device});
}

PCI::Location FakeMachine::add_pci(const PciFunction& function, std::optional<PCI::Location> location) {
    // The low three bits are the function number, so the first default is 8 (slot 1) and the
    // second 16. Functions added at a given location count too.
    const PCI::Location place = location.value_or((pci_.size() + 1) << 3);
    auto& header = pci_[place];
    header[0] = static_cast<uint32_t>(function.id) << 16 | function.vendor;
    header[2] = function.class_code << 8;
    header[3] = function.header_type << 16;
    std::ranges::copy(function.bars, &header[4]);
    // Scanned again, since the scan in the constructor ran before this function existed.
    PCI::scan_buses();
    return place;
}

void FakeMachine::advance(Ticks count) {
    for (Ticks i = 0; i < count; ++i) {
        ++ticks;
        // The callback sees the tick already counted.
        if (on_tick)
            on_tick();
    }
}

void FakeMachine::set_clock(const Clock::Reading& utc) {
    constexpr uint8_t RUNNING = 0x26, BINARY_24_HOURS = 0x06;
    cmos[CmosRtc::STATUS_A] = RUNNING;
    cmos[CmosRtc::STATUS_B] = BINARY_24_HOURS;
    // The chip holds two digits, so 2026 is stored as 26.
    cmos[CmosRtc::YEAR] = utc.date.year % 100;
    cmos[CmosRtc::MONTH] = utc.date.month;
    cmos[CmosRtc::DAY] = utc.date.day;
    cmos[CmosRtc::HOURS] = utc.hour;
    cmos[CmosRtc::MINUTES] = utc.minute;
    cmos[CmosRtc::SECONDS] = utc.second;
}

uint32_t FakeMachine::read_port(uint16_t port, int size) {
    if (const Claim* claim = claim_at(port_claims_, port))
        return claim->device->read(port - claim->base, size);
    if (port == CMOS_DATA)
        return cmos.at(cmos_index_);
    // A selected function that does not exist falls through to all ones, as on a real bus.
    if (const uint32_t* selected = port == PCI_DATA ? selected_pci_register() : nullptr)
        return *selected;
    return port == SERIAL_STATUS ? 0x60 : ~0u;
}

void FakeMachine::write_port(uint16_t port, int size, uint32_t value) {
    if (const Claim* claim = claim_at(port_claims_, port))
        return claim->device->write(port - claim->base, size, value);
    switch (port) {
    case CMOS_INDEX: cmos_index_ = value; break;
    case SERIAL_DATA: serial += static_cast<char>(value); break;
    case PCI_ADDRESS: pci_address_ = value; break;
    case PCI_DATA:
        if (uint32_t* selected = selected_pci_register())
            *selected = value;
        break;
    default: unclaimed_writes.push_back({port, value});
    }
}

uint32_t FakeMachine::read_memory(Address address, int size) {
    if (const Claim* claim = claim_at(memory_claims_, address))
        return claim->device->read(address - claim->base, size);
    // Starts at zero, so the bytes beyond `size` read as zero.
    uint32_t value = 0;
    std::memcpy(&value, reinterpret_cast<void*>(address), size);
    return value;
}

void FakeMachine::write_memory(Address address, int size, uint32_t value) {
    if (const Claim* claim = claim_at(memory_claims_, address))
        return claim->device->write(address - claim->base, size, value);
    std::memcpy(reinterpret_cast<void*>(address), &value, size);
}

void FakeMachine::poll() {
    if (++polls_ % POLLS_PER_TICK == 0)
        advance();
}

// A step starts with `ended` equal to `began`, and an empty call closes it: begun at tick 5 and
// closed at 8, it reads {5, 8}. A second empty call changes nothing.
void FakeMachine::count_processor_time(std::optional<HW::ProcessorTime> step) {
    if (step)
        counted_steps.push_back({ticks, ticks});
    else if (processor_time)
        counted_steps.back().ended = ticks;
    processor_time = step;
}

std::optional<Address> FakeMachine::allocate_dma(size_t size) {
    // The first test keeps a huge size from overflowing in `round_up`; the second refuses, say,
    // 4500 bytes when 5000 are left, since they take 8192.
    if (size > dma_left || round_up(size, PAGE) > dma_left)
        return std::nullopt;
    dma_left -= round_up(size, PAGE);
    return reinterpret_cast<Address>(dma_pool_ + std::exchange(dma_used_, dma_used_ + round_up(size, PAGE)));
}

// An address below the base wraps to a huge number in the unsigned subtraction, so one comparison
// checks both ends.
const FakeMachine::Claim* FakeMachine::claim_at(const std::vector<Claim>& claims, uint64_t address) {
    for (const Claim& claim : claims)
        if (address - claim.base < claim.length)
            return &claim;
    return nullptr;
}

uint32_t* FakeMachine::selected_pci_register() {
    // With 0x810 selected, the location is 8 and the register 0x10 / 4 = 4, the first BAR.
    const auto function = pci_.find(pci_address_ >> 8 & 0xFFFF);
    return function == pci_.end() ? nullptr : &function->second[(pci_address_ & 0xFF) / 4];
}
