#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lib/platform/hw.h"

// The PCI bus, through configuration mechanism 1. It trusts the addresses that the firmware assigned.
namespace PCI {

// One function of a device: bus << 8 | slot << 3 | function.
using Location = uint16_t;

constexpr uint8_t NETWORK = 2, DISPLAY = 3;
constexpr int BUSES = 256, SLOTS = 32, FUNCTIONS = 8, BARS = 6;

uint32_t read(Location device, uint8_t offset);
void write(Location device, uint8_t offset, uint32_t value);

uint16_t vendor_id(Location device);
uint16_t device_id(Location device);
bool absent(Location device);
uint8_t header_type(Location device);

// Every function that answers, in ascending order. The buses are scanned on first use.
const std::vector<Location>& devices();
void scan_buses();

std::optional<Location> find(uint16_t vendor, uint16_t id);
std::optional<Location> find_class(uint8_t wanted);
std::optional<Location> find_any(uint16_t vendor, std::span<const uint16_t> ids, uint8_t wanted);
// By class, subclass and programming interface: 0x010802 is NVMe.
std::vector<Location> all_of(uint32_t class_code);
// By class and subclass: 0x0403 is HD Audio.
std::vector<Location> all_of_subclass(uint16_t class_and_subclass);

// What base address register n names, a first port or a memory address. These three answer 0 for nothing usable.
Address bar(Location device, int n);
// The same, but only if it names memory.
Address memory_region(Location device, int n);
// The device's first memory region at 1 MiB or above.
Address memory_bar(Location device);

// Brings a device that the firmware left asleep to full power.
void wake_up(Location device);
// Lets the device answer port and memory accesses and do DMA.
void enable(Location device);
// Memory accesses and DMA with the interrupt pin off, for drivers that poll.
void enable_polled(Location device);

// "00:01.0"
std::string location_text(Location device);
// One line for each device: its location, identity and name.
std::vector<std::string> scan();

} // namespace PCI
