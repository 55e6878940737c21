#pragma once

#include "lib/platform/acpi.h"
#include "lib/platform/registers.h"

// A free-running counter of known rate, against which the local APIC's timer is measured.
// Its waits are bounded by counts of reads, as there is no clock yet to bound them by.
class ReferenceCounter {
public:
    static constexpr int START_READS = 100'000, MAX_READS = 20'000'000;

    static std::optional<ReferenceCounter> pm_timer(const Acpi& acpi);
    static std::optional<ReferenceCounter> hpet(const Acpi& acpi);

    int64_t hz() const { return hz_; }
    uint32_t read() const { return counter_.get(Register32{0}) & mask_; }

    // These hold across one wrap of the counter.
    uint32_t since_value(uint32_t start, uint32_t value) const { return (value - start) & mask_; }
    uint32_t since(uint32_t start) const { return since_value(start, read()); }
    uint32_t advanced(uint32_t start, uint32_t counts) const { return (start + counts) & mask_; }

    bool counting() const;
    // Waits until it has counted so far, and answers whether it did.
    bool reached(uint32_t start, int64_t counts) const;

private:
    ReferenceCounter(int64_t hz, Registers counter, uint32_t mask) : hz_(hz), counter_(counter), mask_(mask) {}

    bool reached_within(int reads, uint32_t start, int64_t counts) const;

    int64_t hz_;
    Registers counter_;
    uint32_t mask_;
};
