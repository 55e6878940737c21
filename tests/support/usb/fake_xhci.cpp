/*
 * Plays the controller's side of the xHCI protocol inside register writes, with no thread or delay
 * of its own. A doorbell write takes blocks from a ring in the test's memory, runs them against a
 * FakeUsbDevice and posts the results to the event ring. Commands create slots and give them a
 * device and rings, which must happen before a control transfer can run. Reports of the other
 * endpoints move when the test calls deliver_reports().
 */
#include "tests/support/usb/fake_xhci.h"

#include <algorithm>
#include <utility>

namespace {

constexpr uint32_t COMMAND = FakeXhci::OPERATIONAL, STATUS = COMMAND + 4, COMMAND_RING = COMMAND + 0x18,
                   FIRST_PORT = COMMAND + 0x400, EVENT_TABLE = FakeXhci::RUNTIME + 0x30;
constexpr uint32_t RUN = 1, RESET = 2, HALTED = 1, BIOS_OWNED = 1 << 16;
constexpr int CONTEXT_WORDS = 16;

enum Code { SUCCESS = 1, TRANSACTION_ERROR = 4, STALL = 6, NO_SLOTS = 9, SHORT_PACKET = 13, PARAMETER_ERROR = 17 };
enum Type {
    DATA_STAGE = 3,
    STATUS_STAGE,
    LINK = 6,
    ENABLE_SLOT = 9,
    DISABLE_SLOT,
    ADDRESS_DEVICE,
    CONFIGURE_ENDPOINT,
    EVALUATE_CONTEXT,
    RESET_ENDPOINT,
    SET_DEQUEUE = 16,
    TRANSFER = 32,
    COMMAND_DONE,
    PORT_CHANGE
};

std::optional<int> port_index(uint64_t offset) {
    // An offset below FIRST_PORT wraps round to a huge index, so one comparison rejects both
    // sides. Offset 0x450 gives index 1.
    const uint64_t index = (offset - FIRST_PORT) / 0x10;
    return index < FakeXhci::PORTS ? std::optional<int>(index) : std::nullopt;
}

// Answers how many bytes of the block's buffer stay unfilled.
uint32_t fill(Address buffer, uint32_t length, const ByteVector& data) {
    const size_t count = std::min<size_t>(length, data.size());
    std::copy_n(data.begin(), count, reinterpret_cast<uint8_t*>(buffer));
    return length - count;
}

} // namespace

FakeXhci::FakeXhci(FakeMachine& machine)
    : FakeRam(0x10000),
      location(machine.add_pci({.vendor = 0x8086, .id = 0x8C31, .class_code = 0x0C0330, .bars = {BASE}}, 0xA0)) {
    machine.attach_memory(BASE, 2 * bytes.size(), *this); // A stray access raises.
    word(0x00) = 0x01000000 | OPERATIONAL;
    word(0x04) = PORTS << 24 | SLOTS;
    // The page count is split into a high and a low field: 34 is stored as 1 and 2.
    word(0x08) = SCRATCHPAD_PAGES / 32 << 21 | SCRATCHPAD_PAGES % 32 << 27;
    // The pointer to the extended capabilities counts words of 4 bytes, and the 4 announces
    // 64-byte contexts.
    word(0x10) = LEGACY / 4 << 16 | 4;
    word(0x14) = DOORBELLS;
    word(0x18) = RUNTIME;
    // The controller starts out running under its firmware, so a driver has to take it over and
    // halt it first.
    word(COMMAND) = RUN;
    word(COMMAND + 8) = 1;
    word(LEGACY) = BIOS_OWNED | 4 << 8 | 1;
    word(LEGACY + 4) = 0xFFFF;
    word(LEGACY + 16) = 3 << 24 | 2;
    // One port, beginning with number 4, belongs to the USB 3 capability above.
    word(LEGACY + 24) = 1 << 8 | PORTS;
}

uint32_t FakeXhci::read(uint64_t offset, int size) {
    ++accesses;
    const auto port = port_index(offset);
    return port ? port_status(*port) : FakeRam::read(offset, size);
}

void FakeXhci::write(uint64_t offset, int size, uint32_t value) {
    ++accesses;
    // The reset bit is dropped on storing, so a driver that waits for it to clear sees the reset
    // done at once.
    FakeRam::write(offset, size, offset == COMMAND ? value & ~RESET : value);
    if (const auto port = port_index(offset))
        write_port(*port, value);
    else if (offset == LEGACY + 3 && firmware_lets_go)
        word(LEGACY) &= ~BIOS_OWNED;
    else if (offset == COMMAND && !(word(LEGACY) & BIOS_OWNED))
        word(STATUS) = value & RUN ? 0 : HALTED;
    else if (offset == COMMAND_RING)
        commands_.dequeue = value;
    else if (offset == DOORBELLS)
        run_commands();
    else if (offset > DOORBELLS && offset <= DOORBELLS + 4 * SLOTS && value == 1)
        run_control((offset - DOORBELLS) / 4);
}

uint32_t FakeXhci::port_status(int index) const {
    const FakeUsbDevice::Port& port = ports_[index];
    const int speed = port.device ? port.device->speed : 0;
    // An unpowered port reads 0 even with a device in it. A FULL device just plugged into a
    // powered one reads 0x20601.
    return !port.powered ? 0
                         : (speed != 0) | port.enabled << 1 | 1 << 9 | speed << 10 | port.connect_changed << 17 |
                               port.reset_done << 21;
}

void FakeXhci::write_port(int index, uint32_t value) {
    FakeUsbDevice::Port& port = ports_[index];
    port.powered = value >> 9 & 1;
    // Writing 1 clears this bit and the two change bits, so writing back a status as read disables
    // the port. Power is taken as written: leaving out bit 9 turns it off.
    port.enabled &= !(value >> 1 & 1);
    port.connect_changed &= !(value >> 17 & 1);
    port.reset_done &= !(value >> 21 & 1);
    if (value >> 4 & 1) {
        port.reset();
        // The USB 3 port is enabled by plugging alone, and a reset here leaves it disabled.
        port.enabled &= index + 1 != PORTS;
        post_event((index + 1) << 24, SUCCESS << 24, PORT_CHANGE << 10);
    }
}

void FakeXhci::plug(int port, FakeUsbDevice::Handle device) {
    FakeUsbDevice::Port& socket = ports_.at(port - 1);
    // Read before plug() sets the flag: until the driver acknowledges a change, further ones post
    // no event.
    const bool told = socket.connect_changed;
    socket.plug(std::move(device));
    if (socket.powered && !told)
        post_event(port << 24, SUCCESS << 24, PORT_CHANGE << 10);
}

void FakeXhci::post_event(uint64_t parameter, uint32_t status, uint32_t control) {
    const auto* table = reinterpret_cast<uint64_t*>(word(EVENT_TABLE));
    const int size = static_cast<int>(table[1]), number = events_posted_++;
    // The cycle bit is 1 on the first pass through the ring and flips on each later one. With 4
    // blocks, event 5 goes to block 1 with cycle 0.
    reinterpret_cast<Block*>(table[0])[number % size] = {parameter, status, control | (number / size % 2 == 0)};
}

void FakeXhci::post_transfer(int slot, int endpoint, const Block* block, int code, uint32_t bytes_left) {
    // An error stops the ring until RESET_ENDPOINT; a short packet does not.
    slots_.at(slot).rings.at(endpoint).halted = code != SUCCESS && code != SHORT_PACKET;
    post_event(reinterpret_cast<Address>(block), code << 24 | bytes_left, slot << 24 | endpoint << 16 | TRANSFER << 10);
}

const FakeXhci::Block* FakeXhci::Ring::take() {
    const auto* block = reinterpret_cast<const Block*>(dequeue & ~1);
    // A block whose cycle bit differs from the ring's has not been handed over yet.
    if (halted || ((block->control ^ dequeue) & 1))
        return nullptr;
    if (block->type() == LINK) {
        // A link with its toggle bit set flips the expected cycle, as the driver does when it
        // wraps round.
        dequeue = block->parameter | ((dequeue ^ block->control >> 1) & 1);
        return take();
    }
    dequeue += sizeof(Block);
    return block;
}

void FakeXhci::run_commands() {
    while (const Block* command = commands_.take()) {
        // Passed by reference, since ENABLE_SLOT picks the lowest free number and the event must
        // carry it.
        int slot = command->control >> 24;
        const int code = execute(*command, slot);
        post_event(reinterpret_cast<Address>(command), code << 24, slot << 24 | COMMAND_DONE << 10);
    }
}

int FakeXhci::execute(const Block& command, int& slot) {
    const int endpoint = command.control >> 16 & 0x1F;
    switch (command.type()) {
    case ENABLE_SLOT:
        for (slot = 1; slot <= SLOTS; ++slot)
            if (slots_.try_emplace(slot).second)
                return SUCCESS;
        return NO_SLOTS;
    case DISABLE_SLOT: slots_.erase(slot); return SUCCESS;
    case ADDRESS_DEVICE:
    case CONFIGURE_ENDPOINT:
    case EVALUATE_CONTEXT: return take_contexts(slot, reinterpret_cast<const uint32_t*>(command.parameter));
    case RESET_ENDPOINT: slots_.at(slot).rings.at(endpoint).halted = false; return SUCCESS;
    case SET_DEQUEUE: slots_.at(slot).rings.at(endpoint).dequeue = command.parameter; return SUCCESS;
    default: return PARAMETER_ERROR;
    }
}

int FakeXhci::take_contexts(int number, const uint32_t* input) {
    Slot& slot = slots_.at(number);
    if (!slot.device)
        slot.device = device_at(input + CONTEXT_WORDS);
    // The driver must have entered a device context for the slot before it addresses the device.
    if (!slot.device || device_contexts()[number] == 0)
        return TRANSACTION_ERROR;
    slot.device->slot = number;
    for (int index = 0; index < 32; ++index) {
        if (!(input[1] >> index & 1))
            continue;
        auto& context = slot.device->contexts[index];
        // The input control context comes first, so context 3 starts at word 64. The device keeps
        // the first 8 of its 16 words.
        std::copy_n(input + (index + 1) * CONTEXT_WORDS, context.size(), context.begin());
        // An endpoint that already has a ring keeps its position. Word 2 holds the dequeue address
        // with the cycle bit.
        if (index > 0)
            slot.rings.try_emplace(index, Ring{context[2]});
    }
    return SUCCESS;
}

FakeUsbDevice::Handle FakeXhci::device_at(const uint32_t* slot_context) const {
    const FakeUsbDevice::Port* port = &ports_.at((slot_context[1] >> 16 & 0xFF) - 1);
    // Each hub on the way takes four bits, the lowest first: route 0x21 is port 1 of the first
    // hub, then port 2 of the next.
    for (uint32_t route = slot_context[0] & 0xFFFFF; route != 0 && port->enabled; route >>= 4)
        port = &port->device->ports.at((route & 0xF) - 1);
    return port->enabled ? port->device : nullptr;
}

void FakeXhci::run_control(int number) {
    Slot& slot = slots_.at(number);
    // A slow answer arrives here, ahead of the request that this doorbell announces.
    if (const Block* late = std::exchange(slot.overdue, nullptr))
        post_transfer(number, 1, late, SUCCESS);
    Ring& ring = slot.rings.at(1);
    while (const Block* setup = ring.take()) {
        // The setup packet lies in the parameter itself: 0x0012000001000680 is type 0x80, request
        // 6, value 0x100, index 0, length 18.
        const auto field = [&](int shift, int mask) { return static_cast<int>(setup->parameter >> shift & mask); };
        const int request = field(8, 0xFF);
        const FakeUsbDevice::Request fields{field(0, 0xFF), request, field(16, 0xFFFF), field(32, 0xFFFF),
                                            field(48, 0xFFFF)};
        if (slot.device->ignores(fields)) {
            // The stages are used up without an event, so the driver has to time out, and the ring
            // stands at the next setup block.
            while (const Block* stage = ring.take())
                if (stage->type() == STATUS_STAGE)
                    break;
            continue;
        }
        const auto answer = slot.device->answer(fields);
        const Block* stage = ring.take();
        if (!answer)
            return post_transfer(number, 1, stage, STALL);
        if (stage->type() == DATA_STAGE) {
            fill(stage->parameter, stage->status, *answer);
            stage = ring.take();
        }
        if (request == slot.device->slow_request)
            slot.overdue = stage;
        else
            post_transfer(number, 1, stage, SUCCESS);
    }
}

void FakeXhci::deliver_reports() {
    for (auto& [number, slot] : slots_)
        for (auto& [index, ring] : slot.rings) {
            // Index 3 is endpoint 0x81, whose reports have number 1. A slot without a device has
            // no rings, so the pointer is set here.
            std::deque<ByteVector>& reports = slot.device->reports[index / 2];
            // A block is taken only when a report waits, since taking it moves the ring on.
            const Block* block = reports.empty() ? nullptr : ring.take();
            if (!block)
                continue;
            const uint32_t left = fill(block->parameter, block->status, reports.front());
            // A 5-byte report in an 8-byte block leaves 3 and counts as short.
            const int code = reports.front().empty() ? TRANSACTION_ERROR : left > 0 ? SHORT_PACKET : SUCCESS;
            post_transfer(number, index, block, code, left);
            reports.pop_front();
        }
}
