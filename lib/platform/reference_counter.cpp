/*
 * Builds a counter from the PM timer or the HPET that ACPI reports, and waits on it by polling a
 * bounded number of times.
 */
#include "lib/platform/reference_counter.h"

namespace {

constexpr int64_t PM_TIMER_HZ = 3'579'545;

constexpr uint64_t HPET_SIZE = 0x400, HPET_COUNTER = 0xF0;
constexpr Register32 HPET_PERIOD{0x04}, HPET_CONFIGURATION{0x10};
constexpr uint32_t HPET_ENABLE = 1;
// An HPET counts at between 10 MHz and 1 GHz; a missing one reads all ones.
constexpr int64_t FEMTOSECONDS = 1'000'000'000'000'000, SHORTEST_PERIOD = 1'000'000, LONGEST_PERIOD = 100'000'000;

} // namespace

std::optional<ReferenceCounter> ReferenceCounter::pm_timer(const Acpi& acpi) {
    const auto port = acpi.pm_timer_port();
    if (!port)
        return std::nullopt;
    return ReferenceCounter(PM_TIMER_HZ, Registers::ports(*port), acpi.pm_timer_32_bits() ? 0xFFFFFFFF : 0xFFFFFF);
}

std::optional<ReferenceCounter> ReferenceCounter::hpet(const Acpi& acpi) {
    const auto registers = Registers::map(acpi.hpet_base().value_or(0), HPET_SIZE);
    // No mapping gives 0 and all ones gives 4294967295, still positive in 64 bits, so the range
    // check refuses both and the division below never meets 0.
    const int64_t period = registers ? registers->get(HPET_PERIOD) : 0;
    if (period < SHORTEST_PERIOD || period > LONGEST_PERIOD)
        return std::nullopt;
    registers->set(HPET_CONFIGURATION, HPET_ENABLE);
    // A period of 10,000,000 gives 100,000,000 Hz.
    return ReferenceCounter(FEMTOSECONDS / period, registers->at(HPET_COUNTER), 0xFFFFFFFF);
}

bool ReferenceCounter::counting() const {
    return reached_within(START_READS, read(), 1);
}

bool ReferenceCounter::reached(uint32_t start, int64_t counts) const {
    return reached_within(MAX_READS, start, counts);
}

bool ReferenceCounter::reached_within(int reads, uint32_t start, int64_t counts) const {
    // A distance is at most the mask, so a larger count uses up its reads and answers false.
    for (; reads > 0; --reads)
        if (since(start) >= counts)
            return true;
    return false;
}
