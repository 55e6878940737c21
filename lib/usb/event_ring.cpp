/*
 * Sets up a ring of a single segment in which a controller posts events, and takes them off it one
 * at a time. A block counts as new when its cycle bit equals the value expected for the current
 * lap, so old blocks need no erasing.
 */
#include "lib/usb/event_ring.h"

namespace {

constexpr Register32 EVENT_TABLE_SIZE{0x08};
constexpr Register64 EVENT_TABLE{0x10}, EVENT_DEQUEUE{0x18};
constexpr uint64_t EVENT_HANDLER_BUSY = 1 << 3; // cleared by writing 1

// The segment table's only entry.
constexpr size_t TABLE_BYTES = 64;
constexpr Register64 SEGMENT_BASE{0};
constexpr Register32 SEGMENT_TRBS{8};

} // namespace

std::optional<EventRing> EventRing::install(Registers interrupter) {
    const auto segment = DmaBuffer::allocate(TRBS * Trb::BYTES), table = DmaBuffer::allocate(TABLE_BYTES);
    if (!segment || !table)
        return std::nullopt;
    table->put(SEGMENT_BASE, segment->address());
    table->put(SEGMENT_TRBS, TRBS);
    interrupter.put(EVENT_TABLE_SIZE, 1);
    interrupter.put(EVENT_DEQUEUE, segment->address());
    // This write makes the controller read the table, so it comes last.
    interrupter.put(EVENT_TABLE, table->address());
    return EventRing(interrupter, *segment);
}

std::optional<XhciEvent> EventRing::take() {
    const DmaBuffer block = segment_.slice(index_ * Trb::BYTES, Trb::BYTES);
    // Read before the rest of the block: the matching cycle bit is what shows that the other words
    // are complete.
    const uint32_t control = block.get(Trb::CONTROL);
    if ((control & Trb::CYCLE) != cycle_)
        return std::nullopt;
    const XhciEvent event(block.get(Trb::PARAMETER), block.get(Trb::STATUS), control);
    // After block 255 comes block 0, where the controller writes the opposite cycle bit.
    if (++index_ == TRBS) {
        index_ = 0;
        cycle_ ^= Trb::CYCLE;
    }
    // Tells the controller how far the blocks are free again. Blocks are 16 bytes apart, which
    // leaves the low bits of the address for the flag.
    interrupter_.put(EVENT_DEQUEUE, (segment_.address() + index_ * Trb::BYTES) | EVENT_HANDLER_BUSY);
    return event;
}
