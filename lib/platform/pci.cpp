/*
 * Finds PCI devices and works on their configuration registers through an address port and a data
 * port. The first call of devices() scans the buses and keeps the list, which the searches and
 * scan() then go through. bar(), memory_region() and memory_bar() decode the base address
 * registers, while wake_up(), enable() and enable_polled() read a register, change some bits and
 * write it back. Each access selects its register first, so nothing else may use the address port
 * between the two steps.
 */
#include "lib/platform/pci.h"

#include <algorithm>

#include <fmt/core.h>

namespace PCI {
namespace {

constexpr uint16_t CONFIG_ADDRESS = 0xCF8, CONFIG_DATA = 0xCFC;
constexpr uint32_t CONFIG_ENABLE = 1u << 31;

// Offsets of whole 32-bit registers, which hold several fields: the status is the upper half of
// COMMAND, the revision is the low byte of CLASS, and the header type is bits 16 to 23 of HEADER.
constexpr uint8_t IDENTITY = 0x00, COMMAND = 0x04, CLASS = 0x08, HEADER = 0x0C, FIRST_BAR = 0x10;
constexpr uint32_t IO_SPACE = 1 << 0, MEMORY_SPACE = 1 << 1, BUS_MASTER = 1 << 2, INTERRUPT_DISABLE = 1 << 10;
constexpr uint8_t MULTI_FUNCTION = 0x80;
constexpr uint32_t BAR_HOLDS_PORTS = 1;
// An upper address half of this or more lies at 1 TiB or above, where the kernel maps nothing.
constexpr uint32_t MAPPABLE_TOP = 256;
constexpr Address LOWEST_REGION = 0x100000;

struct Name {
    uint16_t vendor, id;
    const char* text;
};

constexpr Name NAMES[] = {
    {0x8086, 0x1237, "Intel 440FX host bridge"},  {0x8086, 0x7000, "Intel PIIX3 ISA bridge"},
    {0x8086, 0x7010, "Intel PIIX3 IDE"},          {0x8086, 0x7111, "Intel PIIX4 IDE"},
    {0x8086, 0x7113, "Intel PIIX4 ACPI"},         {0x1234, 0x1111, "QEMU standard VGA"},
    {0x80EE, 0xBEEF, "VirtualBox graphics"},      {0x15AD, 0x0405, "VMware SVGA II graphics"},
    {0x80EE, 0xCAFE, "VirtualBox guest service"}, {0x8086, 0x100E, "Intel e1000 network"},
    {0x8086, 0x2415, "Intel AC97 audio"},         {0x10EC, 0x8139, "Realtek RTL8139 network"},
};

// Empty until the first scan. A scan that finds nothing leaves an empty list instead, so it is not
// repeated on each call.
std::optional<std::vector<Location>> scanned;

void select(Location device, uint8_t offset) {
    // The low two bits are dropped, as the data port gives aligned 32-bit words; a caller shifts
    // out the field it wants. Slot 1 on bus 0 is 0x0008, and its register 4 is selected by
    // 0x80000804.
    HW::hw_outl(CONFIG_ADDRESS, CONFIG_ENABLE | device << 8 | (offset & 0xFC));
}

// A single-function device may answer on all eight functions, so only the others are asked for more than one.
void add_slot(Location first) {
    // Function 0 answers for the slot: a device must have it, so the other seven are not tried
    // without it.
    if (absent(first))
        return;
    const int functions = header_type(first) & MULTI_FUNCTION ? FUNCTIONS : 1;
    for (int function = 0; function < functions; ++function)
        if (!absent(first + function))
            scanned->push_back(first + function);
}

// The list is in ascending order, so the lowest matching location wins.
std::optional<Location> first_where(auto&& matches) {
    const auto found = std::ranges::find_if(devices(), matches);
    return found == devices().end() ? std::nullopt : std::optional(*found);
}

// The shift drops the low bytes that the caller does not name. A class register of 0x01080201
// gives 0x010802 when shifted by 8 and 0x0108 when shifted by 16.
std::vector<Location> matching(uint32_t wanted, int shift) {
    std::vector<Location> found;
    for (const Location device : devices())
        if (read(device, CLASS) >> shift == wanted)
            found.push_back(device);
    return found;
}

uint32_t bar_register(Location device, int n) {
    return read(device, FIRST_BAR + 4 * n);
}

bool wide(uint32_t low) {
    // Bit 0 clear means memory, and 2 in the next two bits means a 64-bit address, whose upper
    // half is in the following register.
    return (low & 7) == 4;
}

Address memory_address(Location device, int n, uint32_t low) {
    const Address top = wide(low) && n + 1 < BARS ? bar_register(device, n + 1) : 0;
    // The low four bits are flags, not address. A low half of 0xE000000C with an upper half of 1
    // gives 0x1E0000000.
    return top < MAPPABLE_TOP ? top << 32 | (low & ~0xFu) : 0;
}

const char* name_of(uint16_t vendor, uint16_t id) {
    for (const Name& name : NAMES)
        if (name.vendor == vendor && name.id == id)
            return name.text;
    return "?";
}

// Where the device keeps a capability. The list is cut off at what could fit, in case it is a circle.
std::optional<uint8_t> capability(Location device, uint8_t id) {
    constexpr uint32_t HAS_CAPABILITY_LIST = 1 << 20, POINTER = 0xFC;
    // Configuration space has 256 bytes, of which the header takes 64, and a capability takes at
    // least 4: (256 - 64) / 4 = 48.
    constexpr int FIRST_CAPABILITY = 0x34, MOST_CAPABILITIES = 48;
    uint8_t offset = read(device, COMMAND) & HAS_CAPABILITY_LIST ? read(device, FIRST_CAPABILITY) & POINTER : 0;
    for (int steps = 0; offset != 0 && steps < MOST_CAPABILITIES; ++steps) {
        const uint32_t header = read(device, offset);
        if ((header & 0xFF) == id)
            return offset;
        // The second byte points to the next entry, and 0 ends the list. A header of 0x00035005
        // has the identity 5 and leads on to 0x50.
        offset = header >> 8 & POINTER;
    }
    return std::nullopt;
}

} // namespace

uint32_t read(Location device, uint8_t offset) {
    select(device, offset);
    return HW::hw_inl(CONFIG_DATA);
}

void write(Location device, uint8_t offset, uint32_t value) {
    select(device, offset);
    HW::hw_outl(CONFIG_DATA, value);
}

uint16_t vendor_id(Location device) {
    return read(device, IDENTITY) & 0xFFFF;
}

uint16_t device_id(Location device) {
    return read(device, IDENTITY) >> 16;
}

bool absent(Location device) {
    // Where no device answers, a read gives all ones, and no vendor has that number.
    return vendor_id(device) == 0xFFFF;
}

uint8_t header_type(Location device) {
    return read(device, HEADER) >> 16 & 0xFF;
}

const std::vector<Location>& devices() {
    if (!scanned)
        scan_buses();
    return *scanned;
}

// Tries every bus rather than walking the bridges.
void scan_buses() {
    // Starts from an empty list, so a repeated scan replaces the entries and does not double them.
    // A loop over devices() must not be under way meanwhile, as its iterators would dangle.
    scanned.emplace();
    for (int bus = 0; bus < BUSES; ++bus)
        for (int slot = 0; slot < SLOTS; ++slot)
            add_slot(bus << 8 | slot << 3);
}

std::optional<Location> find(uint16_t vendor, uint16_t id) {
    return first_where([&](Location device) { return vendor_id(device) == vendor && device_id(device) == id; });
}

std::optional<Location> find_class(uint8_t wanted) {
    return first_where([&](Location device) { return read(device, CLASS) >> 24 == wanted; });
}

std::optional<Location> find_any(uint16_t vendor, std::span<const uint16_t> ids, uint8_t wanted) {
    return first_where([&](Location device) {
        return vendor_id(device) == vendor && std::ranges::count(ids, device_id(device)) > 0 &&
               read(device, CLASS) >> 24 == wanted;
    });
}

std::vector<Location> all_of(uint32_t class_code) {
    return matching(class_code, 8);
}

std::vector<Location> all_of_subclass(uint16_t class_and_subclass) {
    return matching(class_and_subclass, 16);
}

Address bar(Location device, int n) {
    const uint32_t low = bar_register(device, n);
    // The low two bits of a port register are not address, and ports are 16 bits wide: 0xC001
    // gives 0xC000.
    return low & BAR_HOLDS_PORTS ? low & 0xFFFC : memory_address(device, n, low);
}

Address memory_region(Location device, int n) {
    const uint32_t low = bar_register(device, n);
    return low & BAR_HOLDS_PORTS ? 0 : memory_address(device, n, low);
}

Address memory_bar(Location device) {
    // A 64-bit region fills two registers, so the step of 2 keeps its upper half from being read
    // as a region of its own. Port ranges and unusable addresses come back as 0 and fall below the
    // limit.
    for (int n = 0; n < BARS; n += wide(bar_register(device, n)) ? 2 : 1)
        if (const Address address = memory_region(device, n); address >= LOWEST_REGION)
            return address;
    return 0;
}

void wake_up(Location device) {
    constexpr uint8_t POWER_MANAGEMENT = 1, POWER_CONTROL = 4;
    constexpr uint32_t POWER_STATE = 3;
    constexpr Ticks WAKE_TICKS = 2;
    const auto power = capability(device, POWER_MANAGEMENT);
    // Power state 0 is full power. A device without the capability counts as being there already,
    // so the pointer is followed only when it exists.
    if (const uint32_t control = power ? read(device, *power + POWER_CONTROL) : 0; control & POWER_STATE) {
        write(device, *power + POWER_CONTROL, control & ~POWER_STATE);
        // A device leaving its deepest sleep needs 10 ms before its registers may be used again,
        // and a tick is 10 ms.
        wait_ticks(WAKE_TICKS);
    }
}

void enable(Location device) {
    write(device, COMMAND, read(device, COMMAND) | IO_SPACE | MEMORY_SPACE | BUS_MASTER);
}

void enable_polled(Location device) {
    // Status bits are cleared by writing ones to them, so the upper half is written as zeros to
    // leave them as they are.
    write(device, COMMAND, (read(device, COMMAND) & 0xFFFF) | MEMORY_SPACE | BUS_MASTER | INTERRUPT_DISABLE);
}

std::string location_text(Location device) {
    // The inverse of how a location is packed: 0x00FA is bus 0, slot 31, function 2, shown as
    // 00:1f.2.
    return fmt::format("{:02x}:{:02x}.{}", device >> 8, device >> 3 & 31, device & 7);
}

std::vector<std::string> scan() {
    std::vector<std::string> lines;
    for (const Location device : devices()) {
        const uint16_t vendor = vendor_id(device), id = device_id(device);
        lines.push_back(fmt::format("{}  {:04x}:{:04x}  {}", location_text(device), vendor, id, name_of(vendor, id)));
    }
    return lines;
}

} // namespace PCI
