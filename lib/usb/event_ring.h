#pragma once

#include <optional>

#include "lib/platform/dma_buffer.h"
#include "lib/usb/trb.h"

// The ring in which a controller reports, and the interrupter's registers that describe it. It is only ever polled.
class EventRing {
public:
    static constexpr uint32_t TRBS = 256;

    // Gives a halted controller a new ring; none when there is no memory for it.
    static std::optional<EventRing> install(Registers interrupter);

    // The oldest event not yet taken. Without one, this reads a single word of memory.
    std::optional<XhciEvent> take();

private:
    EventRing(Registers interrupter, DmaBuffer segment) : interrupter_(interrupter), segment_(segment) {}

    Registers interrupter_;
    DmaBuffer segment_;
    uint32_t index_ = 0;
    uint32_t cycle_ = Trb::CYCLE;
};
