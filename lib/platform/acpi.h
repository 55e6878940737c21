#pragma once

#include <optional>
#include <string>

#include "lib/platform/hw.h"

// What the firmware's ACPI tables say about the machine's clocks. Nothing else of ACPI is read.
class Acpi {
public:
    // Searches the tables.
    Acpi();

    std::optional<Address> rsdp() const { return rsdp_; }
    std::optional<uint16_t> pm_timer_port() const;
    bool pm_timer_32_bits() const;
    std::optional<Address> hpet_base() const;
    bool no_cmos_clock() const;

    // The line for the start-up log.
    std::string summary() const;

private:
    // A table that is mapped. A field beyond its length reads as 0, since older revisions are shorter.
    class Table {
    public:
        static std::optional<Table> at(Address address);

        bool holds(uint32_t offset, uint32_t size) const { return offset + size <= length_; }
        uint64_t field(uint32_t offset, uint32_t size) const;

    private:
        Table(Address address, uint32_t length) : address_(address), length_(length) {}

        Address address_;
        uint32_t length_;
    };

    std::optional<Table> find_table(uint32_t signature) const;

    std::optional<Address> rsdp_;
    std::optional<Table> fadt_, hpet_;
};
