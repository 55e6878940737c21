#pragma once

#include "boot/free_regions.h"
#include "boot/multiboot.h"

// The kernel's copy of what the loader handed over. The original lies in memory that is about to be used.
class BootInfo {
public:
    // Also finds the free memory: what the loader calls available, between the image and the end of the boot mapping.
    void take_over(Address loaders_info, FreeRegions& free_regions);

    const Multiboot::Info& info() const { return info_; }
    HW::BootFramebuffer framebuffer() const;

private:
    void collect_free_regions(FreeRegions& free_regions) const;
    void copy_command_line();
    void copy_memory_map();

    Multiboot::Info info_ = {};
    char command_line_[256] = {};
    uint8_t memory_map_[4096] = {};
};

extern constinit BootInfo boot_info;
