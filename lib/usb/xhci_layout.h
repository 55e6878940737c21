#pragma once

#include <optional>
#include <vector>

#include "lib/platform/registers.h"

// Where a controller keeps its registers and what it is made of, as its capability registers tell.
struct XhciLayout {
    enum class Capability : uint8_t { LEGACY_SUPPORT = 1, SUPPORTED_PROTOCOL = 2 };

    // Maps the controller's memory region. None if nothing answers there, or a block is said to lie outside it.
    static std::optional<XhciLayout> read(Address region);

    std::vector<Registers> extended_capabilities(Capability wanted) const;
    // Ports count from 1.
    Registers port(int number) const;

    Registers capabilities, operational, interrupter, doorbells;
    int slot_count, port_count;
    int context_bytes;
    // The pages in which the controller wants to keep its own state.
    int scratchpad_pages;
};
