#pragma once

#include <cstddef>
#include <cstdint>

// What a multiboot-1 loader tells the kernel.
namespace Multiboot {

constexpr uint32_t HAS_COMMAND_LINE = 1 << 2, HAS_MEMORY_MAP = 1 << 6, HAS_FRAMEBUFFER = 1 << 12;
constexpr uint32_t AVAILABLE = 1, ACPI_RECLAIMABLE = 3, ACPI_STORAGE = 4;
constexpr uint8_t DIRECT_COLOR = 1;

struct Info {
    uint32_t flags;
    uint32_t lower_kib, upper_kib;
    uint32_t boot_device;
    uint32_t command_line;
    uint32_t unused_modules_and_symbols[6];
    uint32_t memory_map_length, memory_map;
    uint32_t unused_drives_and_vbe[9];
    uint64_t framebuffer;
    uint32_t pitch, width, height;
    uint8_t bits_per_pixel, framebuffer_type;
    // The standard's text puts the channels two bytes earlier, but this is where its header and the loaders have them.
    alignas(4) uint8_t red_position;
    uint8_t red_size, green_position, green_size, blue_position, blue_size;
    uint8_t unused_rest[10];
};

static_assert(offsetof(Info, memory_map) == 48 && offsetof(Info, red_position) == 112 && sizeof(Info) == 128);

struct [[gnu::packed]] Region {
    uint32_t size; // of the rest of this entry
    uint64_t base, length;
    uint32_t type;
};

template <typename Visit>
void for_each_region(const Info& info, Visit&& visit) {
    if (!(info.flags & HAS_MEMORY_MAP))
        return;
    for (uint64_t offset = 0; offset + sizeof(Region) <= info.memory_map_length;) {
        const auto& region = *reinterpret_cast<const Region*>(info.memory_map + offset);
        visit(region);
        offset += sizeof(region.size) + region.size;
    }
}

inline const char* command_line(const Info& info) {
    return info.flags & HAS_COMMAND_LINE ? reinterpret_cast<const char*>(uintptr_t{info.command_line}) : "";
}

} // namespace Multiboot
