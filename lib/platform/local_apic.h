#pragma once

#include <optional>

#include "lib/platform/hw.h"

// The processor's local interrupt controller and its timer, in whichever of its two modes the firmware left it:
// a page of memory (xAPIC) or model-specific registers (x2APIC).
class LocalApic {
public:
    // None when the firmware has switched it off or its registers are out of reach.
    static std::optional<LocalApic> find();

    // Enables it with its timer masked, and lets the 8259's interrupts pass through.
    void setup() const;

    // Lets the timer run down once from the top, without an interrupt, to be measured.
    void start_counting() const;
    uint32_t current_count() const;

    // An interrupt every so many counts.
    void start_periodic(uint32_t count);
    int64_t micros_into_tick() const;

private:
    explicit LocalApic(uint64_t base_register) : base_register_(base_register) {}

    bool x2apic() const;
    Address base() const;
    uint32_t read(uint32_t offset) const;
    void write(uint32_t offset, uint32_t value) const;

    uint64_t base_register_;
    uint32_t per_tick_ = 1;
};
