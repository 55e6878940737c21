/*
 * Brings up an xHCI controller and runs its commands, control transfers and report transfers. Work
 * is pushed as blocks on a ring, a doorbell tells the controller, and the outcome comes back as an
 * event that names a block's address. Commands and control transfers wait for their own event and
 * leave the others in waiting_, in order, for poll(). start() halts and resets the controller
 * before it installs the memory, and runs it only after that. The control transfers share one data
 * buffer.
 */
#include "lib/usb/xhci.h"

#include <algorithm>

#include <fmt/core.h>

#include "lib/usb/xhci_pci.h"

namespace {

// The operational registers.
constexpr Register32 COMMAND{0x00}, STATUS{0x04}, PAGE_SIZE{0x08}, CONFIGURE{0x38};
constexpr Register64 COMMAND_RING{0x18}, CONTEXT_TABLE{0x30};
constexpr uint32_t RUN = 1 << 0, RESET = 1 << 1;
constexpr uint32_t HALTED = 1 << 0, NOT_READY = 1 << 11;
constexpr uint32_t PAGES_OF_4_KIB = 1 << 0;
constexpr Ticks RUN_STOP_TICKS = 10, RESET_TICKS = 5 * TICKS_PER_SECOND, EVENT_TICKS = TICKS_PER_SECOND;
// Some controllers hang the machine if they are read in the first millisecond of a reset.
constexpr Ticks UNTOUCHABLE_TICKS = 2;

// The flags of transfer blocks.
constexpr uint32_t INTERRUPT_ON_COMPLETION = 1 << 5, IMMEDIATE_DATA = 1 << 6, DIRECTION_IN = 1 << 16;
constexpr uint32_t NO_DATA = 0, DATA_OUT = 2 << 16, DATA_IN = 3 << 16;

constexpr Xhci::Endpoint COMMAND_DOORBELL{0, 0};

// The context table and the scratchpad list both hold 64-bit addresses, so entry 3 lies at byte
// 24.
Register64 table_entry(int index) {
    return {static_cast<uint32_t>(index * sizeof(Address))};
}

// A controller may only be reset while it is halted, so start() gives up if the bit does not come
// in time.
bool halts(Registers operational) {
    operational.clear(COMMAND, RUN);
    return wait_until(RUN_STOP_TICKS, [&] { return operational.get(STATUS) & HALTED; });
}

bool resets(Registers operational) {
    operational.put(COMMAND, RESET);
    wait_ticks(UNTOUCHABLE_TICKS);
    // A reset bit that stays set is no failure by itself: the status decides.
    static_cast<void>(wait_until(RESET_TICKS, [&] { return !(operational.get(COMMAND) & RESET); }));
    // Until this bit clears, the controller is not ready for writes to its other registers, which
    // install_memory() does next.
    return wait_until(RESET_TICKS, [&] { return !(operational.get(STATUS) & NOT_READY); });
}

bool runs(Registers operational) {
    operational.put(COMMAND, RUN);
    return wait_until(RUN_STOP_TICKS, [&] { return !(operational.get(STATUS) & HALTED); });
}

// The list of scratchpad pages takes the place of slot 0 in the table of device contexts.
bool scratchpad_ready(int pages, const DmaBuffer& contexts) {
    if (pages == 0)
        return true;
    // One contiguous run serves for all the pages; the list then names each page in it by its own
    // address.
    const auto list = DmaBuffer::allocate(pages * sizeof(Address)), run = DmaBuffer::allocate(pages * UsbMemory::PAGE);
    if (!list || !run)
        return false;
    for (int page = 0; page < pages; ++page)
        list->put(table_entry(page), run->address() + page * UsbMemory::PAGE);
    contexts.put(table_entry(0), list->address());
    return true;
}

// The blocks of one control transfer, of which only the last reports success.
struct ControlStages {
    Address setup, data, status;

    // An error in the setup or data stage halts the endpoint, so the status block would never be
    // reached. Such an event has to end the transfer too, or the caller would wait until the time
    // is up.
    bool ended_by(const XhciEvent& event) const {
        return event.type() == Trb::Type::TRANSFER &&
               (event.pointer() == status || (!event.ok() && (event.pointer() == setup || event.pointer() == data)));
    }
};

ControlStages push_stages(TrbRing& ring, const UsbRequest& request, Address buffer) {
    const auto [type, code, value, index, length] = request;
    const bool reads = length > 0 && (type & UsbRequest::IN);
    // The eight bytes of the setup packet travel inside the block itself. Type 0x80, request 6,
    // value 0x0100, index 0 and length 18 give 0x0012000001000680.
    const uint64_t packet = type | code << 8 | uint64_t{value} << 16 | uint64_t{index} << 32 | uint64_t{length} << 48;
    const uint32_t data_kind = reads ? DATA_IN : length > 0 ? DATA_OUT : NO_DATA;
    const Address setup = ring.push({Trb::Type::SETUP_STAGE, packet, sizeof packet, IMMEDIATE_DATA | data_kind});
    // Without data there is no such block; the setup's address stands in, so that ended_by() has
    // nothing extra to match.
    const Address data =
        length > 0 ? ring.push({Trb::Type::DATA_STAGE, buffer, length, reads ? DIRECTION_IN : 0}) : setup;
    // The status goes the other way than the data.
    const uint32_t status_flags = INTERRUPT_ON_COMPLETION | (reads ? 0 : DIRECTION_IN);
    return {setup, data, ring.push({.type = Trb::Type::STATUS_STAGE, .flags = status_flags})};
}

} // namespace

std::unique_ptr<Xhci> Xhci::start(PCI::Location device, UsbMemory& pages) {
    const auto layout = XhciPci::take_over(device);
    if (!layout || !halts(layout->operational) || !resets(layout->operational))
        return nullptr;
    // The reset has cleared the controller's registers, so the addresses can only be set now, and
    // they must be there before it runs.
    auto memory = install_memory(*layout, pages);
    if (!memory)
        return nullptr;
    if (!runs(layout->operational)) {
        // It must not wake up later on a command ring that has gone to someone else.
        layout->operational.clear(COMMAND, RUN);
        return nullptr;
    }
    std::unique_ptr<Xhci> controller(new Xhci(device, *layout, std::move(*memory)));
    controller->ports_.power();
    return controller;
}

Xhci::Xhci(PCI::Location device, const XhciLayout& layout, Memory memory)
    : device_(device), layout_(layout), ports_(layout), memory_(std::move(memory)) {}

std::optional<Xhci::Memory> Xhci::install_memory(const XhciLayout& layout, UsbMemory& pages) {
    if (!(layout.operational.get(PAGE_SIZE) & PAGES_OF_4_KIB))
        return std::nullopt;
    // Slots count from 1 and entry 0 is the scratchpad's, so 32 slots need 33 entries.
    const auto contexts = DmaBuffer::allocate((layout.slot_count + 1) * sizeof(Address));
    const auto buffer = DmaBuffer::allocate(BUFFER_BYTES);
    auto command_page = pages.page();
    if (!contexts || !buffer || !command_page || !scratchpad_ready(layout.scratchpad_pages, *contexts))
        return std::nullopt;
    TrbRing commands(std::move(*command_page));
    layout.operational.put(CONFIGURE, layout.slot_count);
    layout.operational.put(CONTEXT_TABLE, contexts->address());
    // Nothing has been pushed yet, so the ring's next free block is also the first that the
    // controller has to read.
    layout.operational.put(COMMAND_RING, commands.enqueue_pointer());
    const auto events = EventRing::install(layout.interrupter);
    if (!events)
        return std::nullopt;
    return Memory{*contexts, *buffer, std::move(commands), *events};
}

std::string Xhci::description() const {
    return fmt::format("{}, {} ports, {}-byte contexts, {} scratchpad pages", PCI::location_text(device_),
                       layout_.port_count, layout_.context_bytes, layout_.scratchpad_pages);
}

void Xhci::ring_doorbell(Endpoint target) const {
    // Each slot has a 32-bit doorbell, slot 2's at byte 8, and the value written picks the
    // endpoint. Slot 0's doorbell is for the command ring.
    layout_.doorbells.put(Register32{static_cast<uint32_t>(target.slot * sizeof(uint32_t))}, target.index);
}

void Xhci::set_device_context(int slot, Address context) const {
    memory_.contexts.put(table_entry(slot), context);
}

// Each look reads all that is there, so an answer is found behind other events even after the time is up.
template <typename Test>
std::optional<XhciEvent> Xhci::wait_for_event(Test&& awaited) {
    // Events that were waiting before cannot answer the request just made: with 3 of them, the
    // search starts at the fourth. A count is kept because push_back() invalidates a deque's
    // iterators.
    const size_t older = waiting_.size();
    auto found = waiting_.end();
    const bool came = wait_until(EVENT_TICKS, [&] {
        gather_events();
        found = std::find_if(waiting_.begin() + older, waiting_.end(), awaited);
        return found != waiting_.end();
    });
    // An answer that comes too late stays in the queue like any other event, and goes to poll().
    if (!came)
        return std::nullopt;
    // Copied before the erase, which destroys the element.
    const XhciEvent event = *found;
    waiting_.erase(found);
    return event;
}

void Xhci::gather_events() {
    // One look takes at most a ring's worth of events, so a controller that keeps sending them
    // cannot hold the loop forever.
    for (uint32_t count = 0; count < EventRing::TRBS; ++count) {
        const auto event = memory_.events.take();
        if (!event)
            break;
        waiting_.push_back(*event);
    }
}

// Answers the command's completion if it succeeded.
std::optional<XhciEvent> Xhci::command(Trb::Type type, Endpoint target, uint64_t parameter) {
    const uint32_t flags = target.slot << Trb::SLOT_SHIFT | target.index << Trb::ENDPOINT_SHIFT;
    const Address block = memory_.commands.push({.type = type, .parameter = parameter, .flags = flags});
    ring_doorbell(COMMAND_DOORBELL);
    const auto done = wait_for_event(
        [&](const XhciEvent& event) { return event.type() == Trb::Type::COMMAND_DONE && event.pointer() == block; });
    // A command that failed and one that got no answer look the same to the caller.
    return done && done->ok() ? done : std::nullopt;
}

std::optional<int> Xhci::enable_slot() {
    const auto done = command(Trb::Type::ENABLE_SLOT);
    // The slot will index the context table and the doorbells, which go no further than
    // slot_count.
    if (!done || done->slot() < 1 || done->slot() > layout_.slot_count)
        return std::nullopt;
    return done->slot();
}

void Xhci::disable_slot(int slot) {
    command(Trb::Type::DISABLE_SLOT, {slot});
    // The entry is cleared after the command, because the controller may use the device context
    // until the slot is disabled.
    set_device_context(slot, 0);
    std::erase_if(waiting_,
                  [&](const XhciEvent& event) { return event.type() == Trb::Type::TRANSFER && event.slot() == slot; });
}

bool Xhci::addressed(int slot, Address device_context, Address input_context) {
    // The controller fills in the device context while it carries out the command, so the table
    // must name it first. The entry stays after a failure, until disable_slot() clears it.
    set_device_context(slot, device_context);
    return command(Trb::Type::ADDRESS_DEVICE, {slot}, input_context).has_value();
}

bool Xhci::endpoints_configured(int slot, Address input_context) {
    return command(Trb::Type::CONFIGURE_ENDPOINT, {slot}, input_context).has_value();
}

bool Xhci::context_evaluated(int slot, Address input_context) {
    return command(Trb::Type::EVALUATE_CONTEXT, {slot}, input_context).has_value();
}

void Xhci::restart_endpoint(Endpoint endpoint, const TrbRing& ring) {
    // The order matters: the reset takes the endpoint out of its halted state, and only then may
    // its dequeue pointer be moved. The move skips what is left of the failed transfer.
    command(Trb::Type::RESET_ENDPOINT, endpoint);
    command(Trb::Type::SET_DEQUEUE, endpoint, ring.enqueue_pointer());
}

Xhci::ControlEnd Xhci::control(int slot, TrbRing& ring, const UsbRequest& request) {
    const Endpoint endpoint{slot, CONTROL_ENDPOINT};
    const DmaBuffer data = memory_.buffer.slice(0, request.length);
    // Cleared before the blocks are pushed, or the end of an earlier answer would show behind a
    // short one.
    data.clear();
    const ControlStages stages = push_stages(ring, request, data.address());
    ring_doorbell(endpoint);
    const auto end = wait_for_event([&](const XhciEvent& event) { return stages.ended_by(event); });
    if (!end)
        return {ControlEnd::Kind::SILENT};
    if (end->ok())
        return {ControlEnd::Kind::ANSWERED, data.bytes()};
    // The error has halted the endpoint; without this the next request on the ring would get no
    // answer.
    restart_endpoint(endpoint, ring);
    return {ControlEnd::Kind::REFUSED};
}

// Returns without waiting. The event turns up in a later poll(), where UsbPipe::answers() compares
// its pointer with this address.
Address Xhci::request_report(Endpoint endpoint, TrbRing& ring, const DmaBuffer& report) {
    const auto length = static_cast<uint32_t>(report.size());
    const Address block = ring.push({Trb::Type::NORMAL, report.address(), length, INTERRUPT_ON_COMPLETION});
    ring_doorbell(endpoint);
    return block;
}
