/*
 * Drives the local APIC and its timer through read() and write(), which pick model-specific
 * registers or a memory page by the mode bit in the base register that find() saved. setup() comes
 * before the timer is used. start_counting() and current_count() then serve to measure it, and
 * start_periodic() sets it going with a count that micros_into_tick() later divides by.
 */
#include "lib/platform/local_apic.h"

#include <algorithm>

namespace {

constexpr uint32_t BASE_MSR = 0x1B, X2APIC_MSRS = 0x800;
constexpr uint64_t GLOBALLY_ENABLED = 1 << 11, X2APIC_MODE = 1 << 10, BASE_ADDRESS = 0xFFFFFFFFFF000;
constexpr uint64_t REGISTER_PAGE = 0x1000;

constexpr uint32_t TASK_PRIORITY = 0x80, SPURIOUS = 0xF0, LVT_TIMER = 0x320, LVT_LINT0 = 0x350, LVT_LINT1 = 0x360,
                   INITIAL_COUNT = 0x380, CURRENT_COUNT = 0x390, DIVIDE = 0x3E0;

constexpr uint32_t SOFTWARE_ENABLED = 1 << 8, SPURIOUS_VECTOR = 0xFF, TIMER_VECTOR = 0x30;
constexpr uint32_t EXTERNAL = 0x700, NMI = 0x400, MASKED = 1 << 16, PERIODIC = 1 << 17;
constexpr uint32_t DIVIDE_BY_16 = 3, FULL_COUNT = 0xFFFFFFFF;

} // namespace

std::optional<LocalApic> LocalApic::find() {
    const LocalApic apic(HW::hw_rdmsr(BASE_MSR));
    // In x2APIC mode the registers are not in memory, so the page is mapped in the other mode
    // alone.
    if (!(apic.base_register_ & GLOBALLY_ENABLED) || !(apic.x2apic() || HW::hw_map(apic.base(), REGISTER_PAGE)))
        return std::nullopt;
    return apic;
}

void LocalApic::setup() const {
    write(TASK_PRIORITY, 0);
    write(SPURIOUS, SOFTWARE_ENABLED | SPURIOUS_VECTOR);
    write(LVT_LINT0, EXTERNAL);
    write(LVT_LINT1, NMI);
    write(LVT_TIMER, MASKED);
    // The measuring run and the periodic run share this divisor, so a count measured in one holds
    // for the other.
    write(DIVIDE, DIVIDE_BY_16);
}

void LocalApic::start_counting() const {
    // Writing the mask alone also clears the periodic bit, so the count does not reload at zero.
    write(LVT_TIMER, MASKED);
    write(INITIAL_COUNT, FULL_COUNT);
}

uint32_t LocalApic::current_count() const {
    return read(CURRENT_COUNT);
}

// The mode comes first, because writing the count starts the timer.
void LocalApic::start_periodic(uint32_t count) {
    per_tick_ = count;
    write(LVT_TIMER, PERIODIC | TIMER_VECTOR);
    write(INITIAL_COUNT, count);
}

int64_t LocalApic::micros_into_tick() const {
    // The timer counts down. With 62500 counts in a tick and 15625 left, 46875 * 10000 / 62500 =
    // 7500 microseconds have passed. The minimum keeps the unsigned subtraction from wrapping when
    // the counter stands above per_tick_.
    return (per_tick_ - std::min(current_count(), per_tick_)) * MICROS_PER_TICK / per_tick_;
}

bool LocalApic::x2apic() const {
    return base_register_ & X2APIC_MODE;
}

Address LocalApic::base() const {
    return base_register_ & BASE_ADDRESS;
}

uint32_t LocalApic::read(uint32_t offset) const {
    // Registers lie 16 bytes apart in memory but have consecutive numbers as MSRs: offset 0x320
    // becomes 0x800 + 0x32 = 0x832.
    return x2apic() ? static_cast<uint32_t>(HW::hw_rdmsr(X2APIC_MSRS + offset / 16)) : HW::hw_peek32(base() + offset);
}

void LocalApic::write(uint32_t offset, uint32_t value) const {
    x2apic() ? HW::hw_wrmsr(X2APIC_MSRS + offset / 16, value) : HW::hw_poke32(base() + offset, value);
}
