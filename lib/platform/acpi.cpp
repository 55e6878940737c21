/*
 * Looks up the firmware's root pointer and two of the tables it leads to when an Acpi is made, and
 * later answers from those. A table is mapped in full before it is kept, and its fields are read
 * by offset, with 0 for what it is too short to hold. That 0 runs through the answers: together
 * with a missing table it comes out as no value or false, not as an error.
 */
#include "lib/platform/acpi.h"

#include <algorithm>

#include <fmt/core.h>

#include "boot/multiboot.h"
#include "lib/base/numbers.h"

namespace {

// Signatures are the little-endian numbers that peek() makes of their letters, so the first letter
// is the lowest byte, here 0x52 for R.
constexpr uint64_t RSDP_SIGNATURE = 0x2052545020445352; // "RSD PTR "
constexpr uint32_t RSDP_SIZE = 20, RSDP_ALIGNMENT = 16, RSDP_REVISION_AT = 15, RSDT_AT = 16, XSDT_AT = 24;

constexpr uint32_t FADT = 0x50434146, HPET = 0x54455048; // "FACP", "HPET"
constexpr uint32_t HEADER_SIZE = 36, LENGTH_AT = 4, REVISION_AT = 8, LONGEST_TABLE = 1 * MIB;

constexpr uint32_t PM_TIMER_PORT_AT = 76, PM_TIMER_LENGTH_AT = 91, BOOT_FLAGS_AT = 109, FLAGS_AT = 112,
                   EXTENDED_PM_TIMER_AT = 208, HPET_ADDRESS_AT = 40;
constexpr uint32_t NO_CMOS_CLOCK = 0x20, PM_TIMER_32_BITS = 0x100;
// An extended address: its address space in the first byte, the address itself from the fifth.
constexpr uint32_t EXTENDED_SIZE = 12, EXTENDED_ADDRESS = 4, MEMORY_SPACE = 0, IO_SPACE = 1;

constexpr Address EBDA_SEGMENT = 0x40E, EBDA_SIZE = 0x400, BIOS_AREA = 0xE0000, BIOS_AREA_SIZE = 0x20000;
constexpr uint64_t MAX_SEARCHED = 4 * MIB;

// Goes from the last byte down to the first, so the bytes 34 12 give 0x1234. Single bytes need no
// alignment. A size above 8 would push the high bytes out.
uint64_t peek(Address address, uint32_t size) {
    uint64_t value = 0;
    while (size-- > 0)
        value = value << 8 | HW::hw_peek8(address + size);
    return value;
}

bool rsdp_at(Address address) {
    // A single read of four bytes rules out most places before all eight are compared.
    if (HW::hw_peek32(address) != static_cast<uint32_t>(RSDP_SIGNATURE) || peek(address, 8) != RSDP_SIGNATURE)
        return false;
    // The sum is meant to wrap at 256: the 20 bytes are valid when it ends at 0.
    uint8_t sum = 0;
    for (uint32_t i = 0; i < RSDP_SIZE; ++i)
        sum += HW::hw_peek8(address + i);
    return sum == 0;
}

std::optional<Address> scan(Address start, uint64_t length) {
    if (!HW::hw_map(start, length))
        return std::nullopt;
    // The whole 20 bytes must lie inside the range: in the BIOS area 0xFFFE0 is the last place
    // tried, as 0xFFFF0 + 20 passes its end.
    for (Address at = round_up(start, RSDP_ALIGNMENT); at + RSDP_SIZE <= start + length; at += RSDP_ALIGNMENT)
        if (rsdp_at(at))
            return at;
    return std::nullopt;
}

// For firmware that keeps its pointer in neither of the legacy areas.
std::optional<Address> scan_firmware_memory() {
    const auto* info = reinterpret_cast<const Multiboot::Info*>(HW::hw_multiboot());
    std::optional<Address> found;
    if (info)
        Multiboot::for_each_region(*info, [&](const Multiboot::Region& region) {
            // The walk goes on over the other regions after a hit, so the test of found keeps the
            // first one and saves more scans.
            if (!found && (region.type == Multiboot::ACPI_RECLAIMABLE || region.type == Multiboot::ACPI_STORAGE))
                found = scan(region.base, std::min(uint64_t{region.length}, MAX_SEARCHED));
        });
    return found;
}

std::optional<Address> find_rsdp() {
    // The BIOS stores a real-mode segment, 16 bytes to the unit: 0x9FC0 means 0x9FC00. A value
    // outside the range below is not used.
    const Address ebda = Address{HW::hw_peek16(EBDA_SEGMENT)} << 4;
    std::optional<Address> found;
    if (ebda > 0x80000 && ebda < 0xA0000)
        found = scan(ebda, EBDA_SIZE);
    if (!found)
        found = scan(BIOS_AREA, BIOS_AREA_SIZE);
    return found ? found : scan_firmware_memory();
}

} // namespace

// The members are set in the order the class declares them. find_table() reads rsdp_, so that must
// stay declared ahead of the two tables.
Acpi::Acpi() : rsdp_(find_rsdp()), fadt_(find_table(FADT)), hpet_(find_table(HPET)) {}

std::optional<uint16_t> Acpi::pm_timer_port() const {
    // A table too short for the length field gives 0 here and so counts as having no timer.
    if (!fadt_ || fadt_->field(PM_TIMER_LENGTH_AT, 1) != 4)
        return std::nullopt;
    auto port = static_cast<uint16_t>(fadt_->field(PM_TIMER_PORT_AT, 4));
    // The extended address is asked only when the older field is 0, and only an address in port
    // space can serve as a port.
    if (port == 0 && fadt_->holds(EXTENDED_PM_TIMER_AT, EXTENDED_SIZE) &&
        fadt_->field(EXTENDED_PM_TIMER_AT, 1) == IO_SPACE)
        port = static_cast<uint16_t>(fadt_->field(EXTENDED_PM_TIMER_AT + EXTENDED_ADDRESS, 2));
    return port == 0 ? std::nullopt : std::optional(port);
}

bool Acpi::pm_timer_32_bits() const {
    return fadt_ && fadt_->field(FLAGS_AT, 4) & PM_TIMER_32_BITS;
}

std::optional<Address> Acpi::hpet_base() const {
    // A table that is too short passes this test, since 0 is also MEMORY_SPACE, but then its base
    // reads as 0 and gives nothing.
    if (!hpet_ || hpet_->field(HPET_ADDRESS_AT, 1) != MEMORY_SPACE)
        return std::nullopt;
    const Address base = hpet_->field(HPET_ADDRESS_AT + EXTENDED_ADDRESS, 8);
    return base == 0 ? std::nullopt : std::optional(base);
}

bool Acpi::no_cmos_clock() const {
    // One byte of the boot flags is enough, as 0x20 lies in the lowest.
    return fadt_ && fadt_->field(REVISION_AT, 1) >= 2 && fadt_->field(BOOT_FLAGS_AT, 1) & NO_CMOS_CLOCK;
}

std::string Acpi::summary() const {
    if (!rsdp_)
        return "acpi: no RSDP found";
    return fmt::format("acpi: RSDP at {:#x}, PM timer port {:#x}, HPET at {:#x}", *rsdp_, pm_timer_port().value_or(0),
                       hpet_base().value_or(0));
}

// The root table is the XSDT, with 64-bit entries, where there is one, and the RSDT otherwise.
std::optional<Acpi::Table> Acpi::find_table(uint32_t signature) const {
    if (!rsdp_)
        return std::nullopt;
    // The revision is tested first, because the XSDT's address lies behind the 20 bytes that
    // scan() checked. An XSDT address of 0 falls back to the RSDT.
    const bool extended = peek(*rsdp_ + RSDP_REVISION_AT, 1) >= 2 && HW::hw_map(*rsdp_ + XSDT_AT, 8);
    const Address xsdt = extended ? peek(*rsdp_ + XSDT_AT, 8) : 0;
    const uint32_t entry_size = xsdt ? 8 : 4;
    const auto root = Table::at(xsdt ? xsdt : peek(*rsdp_ + RSDT_AT, 4));
    // The root's length decides how many entries there are: 52 bytes with entries of 8 hold two,
    // at 36 and 44. An entry of 0 or one that cannot be mapped is passed over, and the first match
    // wins.
    for (uint32_t entry = HEADER_SIZE; root && root->holds(entry, entry_size); entry += entry_size)
        if (const auto table = Table::at(root->field(entry, entry_size)); table && table->field(0, 4) == signature)
            return table;
    return std::nullopt;
}

std::optional<Acpi::Table> Acpi::Table::at(Address address) {
    if (address == 0 || !HW::hw_map(address, HEADER_SIZE))
        return std::nullopt;
    // The length stands in the table itself, so the header is mapped first to read it and then the
    // whole table. The limits keep a nonsensical length from being mapped.
    const auto length = static_cast<uint32_t>(peek(address + LENGTH_AT, 4));
    if (length < HEADER_SIZE || length > LONGEST_TABLE || !HW::hw_map(address, length))
        return std::nullopt;
    return Table(address, length);
}

uint64_t Acpi::Table::field(uint32_t offset, uint32_t size) const {
    return holds(offset, size) ? peek(address_ + offset, size) : 0;
}
