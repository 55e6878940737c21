/*
 * Fills in the page that a command passes to an xHCI controller. Each context added sets its bit
 * in the add flags and is then written in its place on the page. The flags thus double as a record
 * of the endpoints so far, from which the slot context derives its last index.
 */
#include "lib/usb/input_context.h"

#include <bit>

#include "lib/base/numbers.h"
#include "lib/usb/xhci.h"

namespace {

constexpr Register32 ADD_FLAGS{4};

constexpr int SLOT_INDEX = 0;
constexpr Register32 SLOT_ROUTE{0}, SLOT_PORTS{4}, SLOT_TRANSLATOR{8};
constexpr uint32_t IS_HUB = 1 << 26;

constexpr Register32 ENDPOINT_TIMING{0}, ENDPOINT_KIND{4}, ENDPOINT_LOAD{16};
constexpr Register64 ENDPOINT_DEQUEUE{8};
constexpr uint32_t ERRORS_ALLOWED = 3 << 1, CONTROL_TYPE = 4 << 3, INTERRUPT_IN_TYPE = 7 << 3;

void describe_endpoint(const DmaBuffer& context, uint32_t type, uint32_t packet_size, const TrbRing& ring) {
    context.put(ENDPOINT_KIND, ERRORS_ALLOWED | type | packet_size << 16);
    // This pointer carries the ring's cycle bit in its lowest bit, so the controller learns both
    // where the next block will be and which cycle value marks it as ready.
    context.put(ENDPOINT_DEQUEUE, ring.enqueue_pointer());
}

} // namespace

void InputContext::clear() {
    page_->clear();
}

DmaBuffer InputContext::add(int index) {
    // The flags accumulate, so without a clear between commands the contexts of the last one would
    // still be marked.
    page_->put(ADD_FLAGS, page_->get(ADD_FLAGS) | 1u << index);
    // The flag word's own block comes first, as large as a context: at 32 bytes each, index 1
    // begins at byte 64.
    return page_->slice((index + 1) * context_bytes_, context_bytes_);
}

void InputContext::add_slot(const UsbPlace& place, UsbSpeed speed, const UsbHubDescriptor& hub) {
    // The highest flag set is the last endpoint: flags 0b1010 are 4 bits wide, which gives index
    // 3. The control endpoint is counted even if it was not added to this form.
    const uint32_t last_index = std::bit_width(page_->get(ADD_FLAGS) | 1u << Xhci::CONTROL_ENDPOINT) - 1;
    const DmaBuffer context = add(SLOT_INDEX);
    context.put(SLOT_ROUTE, place.route | ordinal(speed) << 20 | (hub.port_count > 0 ? IS_HUB : 0) | last_index << 27);
    context.put(SLOT_PORTS, place.root_port << 16 | hub.port_count << 24);
    context.put(SLOT_TRANSLATOR, place.translator.slot | place.translator.port << 8 | hub.think_time << 16);
}

// The load is a transfer's usual length and, above it, the most bytes in one interval: the controller plans by them.
void InputContext::add_control_endpoint(int packet_size, const TrbRing& ring) {
    const DmaBuffer context = add(Xhci::CONTROL_ENDPOINT);
    describe_endpoint(context, CONTROL_TYPE, packet_size, ring);
    context.put(ENDPOINT_LOAD, sizeof(UsbRequest));
}

void InputContext::add_interrupt_endpoint(const UsbEndpoint& endpoint, UsbSpeed speed, const TrbRing& ring) {
    const DmaBuffer context = add(endpoint.context_index());
    describe_endpoint(context, INTERRUPT_IN_TYPE, endpoint.packet_size, ring);
    context.put(ENDPOINT_TIMING, endpoint.interval_exponent(speed) << 16);
    context.put(ENDPOINT_LOAD, endpoint.packet_size | endpoint.packet_size << 16);
}
