/*
 * Copies the loader's information, command line and memory map into the kernel's own object and
 * gathers the free memory. The loader's blocks must be mapped before they are read and are
 * unmapped at the end. Each copy redirects its pointer in info_, so later readers of info_ reach
 * the copy.
 */
#include "boot/boot_info.h"

#include "boot/image_tail.h"
#include "boot/paging.h"

constinit BootInfo boot_info;

namespace {

constexpr Address UPPER_MEMORY = 1 << 20;

// The pointers in Multiboot::Info have 32 bits, so the copies must lie below 4 GB.
uint32_t low_address(const void* place) {
    return static_cast<uint32_t>(reinterpret_cast<Address>(place));
}

} // namespace

void BootInfo::take_over(Address loaders_info, FreeRegions& free_regions) {
    Paging::map_boot_block(loaders_info, sizeof info_);
    info_ = *reinterpret_cast<const Multiboot::Info*>(loaders_info);
    if (info_.flags & Multiboot::HAS_COMMAND_LINE)
        copy_command_line();
    if (info_.flags & Multiboot::HAS_MEMORY_MAP)
        Paging::map_boot_block(info_.memory_map, info_.memory_map_length);
    // The whole map counts here, even where the copy will be cut short.
    collect_free_regions(free_regions);
    if (info_.flags & Multiboot::HAS_MEMORY_MAP)
        copy_memory_map();
    Paging::unmap_boot_blocks();
}

HW::BootFramebuffer BootInfo::framebuffer() const {
    if (!(info_.flags & Multiboot::HAS_FRAMEBUFFER) || info_.framebuffer_type != Multiboot::DIRECT_COLOR)
        return {};
    return {.address = info_.framebuffer,
            .pitch = info_.pitch,
            .width = info_.width,
            .height = info_.height,
            .bits_per_pixel = info_.bits_per_pixel,
            .red = {info_.red_position, info_.red_size},
            .green = {info_.green_position, info_.green_size},
            .blue = {info_.blue_position, info_.blue_size}};
}

void BootInfo::collect_free_regions(FreeRegions& free_regions) const {
    const HW::BootFramebuffer screen = framebuffer();
    const FreeRegions::Range usable{reinterpret_cast<Address>(image_tail.process_stack.end), Paging::BOOT_MAPPED};
    // Without a usable framebuffer this is 0 to 0, which overlaps nothing.
    const FreeRegions::Range excluded{screen.address, screen.address + uint64_t{screen.pitch} * screen.height};
    Multiboot::for_each_region(info_, [&](const Multiboot::Region& region) {
        if (region.type == Multiboot::AVAILABLE)
            free_regions.add({region.base, region.base + region.length}, usable, excluded);
    });
    // No usable region was found, so the size of upper memory has to do: 64512 KiB gives the range
    // from 1 MiB to 64 MiB.
    if (free_regions.count() == 0)
        free_regions.add({UPPER_MEMORY, UPPER_MEMORY + uint64_t{info_.upper_kib} * 1024}, usable, excluded);
}

void BootInfo::copy_command_line() {
    Paging::map_boot_block(info_.command_line, sizeof command_line_);
    const char* text = Multiboot::command_line(info_);
    // Stops at 255 characters, which leaves the last byte zero as the terminator.
    for (size_t i = 0; i + 1 < sizeof command_line_ && text[i]; ++i)
        command_line_[i] = text[i];
    info_.command_line = low_address(command_line_);
}

void BootInfo::copy_memory_map() {
    // An entry cut in two here is harmless, as for_each_region stops before an incomplete one.
    info_.memory_map_length = std::min<uint32_t>(info_.memory_map_length, sizeof memory_map_);
    for (uint32_t i = 0; i < info_.memory_map_length; ++i)
        memory_map_[i] = HW::hw_peek8(info_.memory_map + i);
    // Only now, because the loop reads through the old address.
    info_.memory_map = low_address(memory_map_);
}
