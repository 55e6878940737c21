/*
 * Drives the cards through registers and two rings of descriptors in shared memory. probe() finds
 * a supported device, maps it and allocates the rings; the constructor then resets the card,
 * brings up the link, learns the address and starts both directions, in that order. Afterwards
 * receive() and send() hand slots over by moving a ring's tail, and the card answers by setting
 * DONE in the descriptor. The family decides on register blocks, descriptor format and extra
 * steps.
 */
#include "lib/net/cards/e1000.h"

#include <algorithm>

#include "lib/base/scope_exit.h"
#include "lib/platform/pci.h"

namespace {

using Slot = DescriptorRing::Slot;

constexpr uint16_t VENDOR = 0x8086;
constexpr size_t REGISTER_BYTES = 0x20000;

constexpr Register32 CONTROL{0x0000}, STATUS{0x0008}, EEPROM_READ{0x0014}, CONTROL_MORE{0x0018}, PHY_ACCESS{0x0020},
    INTERRUPT_MASK_CLEAR{0x00D8}, RECEIVE_CONTROL{0x0100}, TRANSMIT_CONTROL{0x0400}, TRANSMIT_GAP{0x0410},
    MULTICAST_TABLE{0x5200};
constexpr Register64 STATION_ADDRESS{0x5400};
constexpr int MULTICAST_WORDS = 128;

constexpr uint32_t RESET = 1 << 26, LINK_UP = 1 << 6, DRIVER_LOADED = 1 << 28, EEPROM_START = 1;
constexpr uint32_t NOT_ANSWERING = 0xFFFFFFFF, ALL_INTERRUPTS = 0xFFFFFFFF;
constexpr uint32_t PHY_WRITE = 0x04200000, NEGOTIATE = 0x1340, PHY_READY = 1 << 28;
constexpr uint64_t ADDRESS_BITS = (1ull << 48) - 1, ADDRESS_VALID = 1ull << 63;
// On, accepts broadcasts, strips the check sequence.
constexpr uint32_t RECEIVE_SETTINGS = 0x04008002;
// On, pads short frames, with the usual collision threshold and distance.
constexpr uint32_t TRANSMIT_SETTINGS = 0x0004010A, USUAL_GAP = 0x0060200A;

// Each ring has a block of registers.
constexpr uint32_t RECEIVE_RING = 0x2800, TRANSMIT_RING = 0x3800, QUEUE_RECEIVE_RING = 0xC000,
                   QUEUE_TRANSMIT_RING = 0xE000;
constexpr Register64 RING_ADDRESS{0x00};
constexpr Register32 RING_BYTES{0x08}, RING_BUFFER_SIZE{0x0C}, RING_HEAD{0x10}, RING_TAIL{0x18}, RING_CONTROL{0x28};
constexpr uint32_t RING_ENABLE = 1 << 25, ADVANCED = 1 << 25, BUFFER_2K = 2;

// A descriptor, in the legacy format and in the advanced one.
constexpr Register64 BUFFER_ADDRESS{0}, WRITTEN_BACK{8};
constexpr Register16 FRAME_LENGTH{8}, ADVANCED_LENGTH{12};
constexpr Register8 FRAME_COMMAND{11}, FRAME_STATUS{12}, FRAME_ERRORS{13};
constexpr Register32 ADVANCED_STATUS{8};
constexpr uint32_t DONE = 0x01, END_OF_FRAME = 0x02, ADVANCED_ERROR = 1u << 31;
// The end of a frame, which gets a check sequence and whose status is to be reported.
constexpr uint8_t SEND_WHOLE_FRAME = 0x0B;

// What the card wrote into a receive descriptor.
struct Arrival {
    uint32_t status;
    bool damaged;
    size_t length;
};

// The status is read first: the rest holds only once it says DONE.
Arrival read_legacy(const DmaBuffer& descriptor) {
    // Braces evaluate their parts from left to right, which keeps the status ahead of the errors
    // and the length.
    return {descriptor.get(FRAME_STATUS), descriptor.get(FRAME_ERRORS) != 0, descriptor.get(FRAME_LENGTH)};
}

Arrival read_advanced(const DmaBuffer& descriptor) {
    const uint32_t status = descriptor.get(ADVANCED_STATUS);
    return {status, (status & ADVANCED_ERROR) != 0, descriptor.get(ADVANCED_LENGTH)};
}

// Rewrites it whole, since the card overwrites the address in an advanced descriptor.
void make_fresh(const Slot& slot) {
    slot.descriptor.put(BUFFER_ADDRESS, slot.buffer.address());
    // Zeroing the second half clears DONE, so that the slot is not taken for finished again, and
    // the command, so that it does not count as waiting.
    slot.descriptor.put(WRITTEN_BACK, 0);
}

// A command is there from send() on and DONE comes from the card; a slot never used has no command
// and so is free.
bool waits_to_be_sent(const Slot& slot) {
    return slot.descriptor.get(FRAME_COMMAND) != 0 && !(slot.descriptor.get(FRAME_STATUS) & DONE);
}

bool supported(PCI::Location device) {
    const uint16_t id = PCI::device_id(device);
    // A device id means little without its vendor, so a search for Intel's network cards with this
    // id must lead back to this very device.
    return E1000Family::of(id) && PCI::find_any(VENDOR, {&id, 1}, PCI::NETWORK) == device;
}

} // namespace

std::unique_ptr<NetworkCard> E1000::probe() {
    const auto device = std::ranges::find_if(PCI::devices(), supported);
    if (device == PCI::devices().end())
        return nullptr;
    const auto registers = Registers::map(PCI::memory_region(*device, 0), REGISTER_BYTES);
    if (!registers)
        return nullptr;
    // The card must be enabled before its registers answer; a status of all ones is what a read
    // yields when nothing does.
    PCI::enable(*device);
    if (registers->get(STATUS) == NOT_ANSWERING)
        return nullptr;
    const E1000Family& family = *E1000Family::of(PCI::device_id(*device));
    const auto receiving = DescriptorRing::allocate(DescriptorRing::RECEIVE_DESCRIPTORS);
    const auto sending = DescriptorRing::allocate(DescriptorRing::TRANSMIT_DESCRIPTORS);
    return receiving && sending ? std::make_unique<E1000>(family, *registers, *receiving, *sending) : nullptr;
}

E1000::E1000(const E1000Family& family, Registers registers, DescriptorRing receiving, DescriptorRing sending)
    : family_(family),
      registers_(registers),
      receive_queue_(registers.at(family.queues ? QUEUE_RECEIVE_RING : RECEIVE_RING)),
      transmit_queue_(registers.at(family.queues ? QUEUE_TRANSMIT_RING : TRANSMIT_RING)),
      receiving_(receiving),
      sending_(sending) {
    reset();
    bring_link_up();
    read_address();
    for (int word = 0; word < MULTICAST_WORDS; ++word)
        registers_.at(word * sizeof(uint32_t)).put(MULTICAST_TABLE, 0);
    start_receiver();
    start_transmitter();
}

// The firmware may have left the card running, after a network boot.
void E1000::reset() {
    registers_.put(INTERRUPT_MASK_CLEAR, ALL_INTERRUPTS);
    registers_.put(RECEIVE_CONTROL, 0);
    registers_.put(TRANSMIT_CONTROL, 0);
    if (family_.resets) {
        registers_.set(CONTROL, RESET);
        if (family_.settling_ticks > 0)
            wait_ticks(family_.settling_ticks);
        allow(RESET_TICKS, [&] { return !(registers_.get(CONTROL) & RESET); });
    }
    // A reset may undo the first masking, so it is repeated.
    registers_.put(INTERRUPT_MASK_CLEAR, ALL_INTERRUPTS);
}

void E1000::bring_link_up() {
    registers_.set(CONTROL, LINK_UP);
    if (family_.tells_firmware)
        registers_.set(CONTROL_MORE, DRIVER_LOADED);
    if (family_.queues) {
        registers_.put(PHY_ACCESS, PHY_WRITE | NEGOTIATE);
        allow(PATIENCE_TICKS, [&] { return registers_.get(PHY_ACCESS) & PHY_READY; });
    }
}

void E1000::read_address() {
    uint64_t address = registers_.get(STATION_ADDRESS) & ADDRESS_BITS;
    // An address register of zero is filled from the EEPROM, low byte first: words 0x5452, 0x1200
    // and 0x5634 make 0x563412005452, which is 52:54:00:12:34:56. It is put back with the valid
    // bit, so that the card takes frames sent to it.
    if (address == 0) {
        for (int word = 0; word < 3; ++word)
            address |= uint64_t{eeprom_word(word)} << 16 * word;
        registers_.put(STATION_ADDRESS, address | ADDRESS_VALID);
    }
    for (size_t i = 0; i < mac_.size(); ++i)
        mac_[i] = static_cast<uint8_t>(address >> 8 * i);
}

uint16_t E1000::eeprom_word(int index) {
    // Word 2 is asked for with 0x201 where the shift is 8 and with 0x9 where it is 2; the answer
    // comes in the upper half of the same register.
    registers_.put(EEPROM_READ, index << family_.eeprom.index_shift | EEPROM_START);
    allow(PATIENCE_TICKS, [&] { return registers_.get(EEPROM_READ) & family_.eeprom.done; });
    return registers_.get(EEPROM_READ) >> 16;
}

void E1000::start_receiver() {
    point_at(receive_queue_, receiving_);
    if (family_.queues) {
        receive_queue_.put(RING_BUFFER_SIZE, ADVANCED | BUFFER_2K);
        enable(receive_queue_);
    }
    // The card gets slots 0 to 30 of 32, and only after the ring is described and its queue
    // enabled; the receiver itself goes on last.
    receive_queue_.put(RING_TAIL, receiving_.count() - 1);
    registers_.put(RECEIVE_CONTROL, RECEIVE_SETTINGS);
}

void E1000::start_transmitter() {
    point_at(transmit_queue_, sending_);
    if (family_.queues)
        enable(transmit_queue_);
    registers_.put(TRANSMIT_GAP, USUAL_GAP);
    registers_.put(TRANSMIT_CONTROL, TRANSMIT_SETTINGS);
}

void E1000::point_at(const Registers& queue, const DescriptorRing& ring) {
    // All descriptors are fresh before the card learns where they are. Head and tail at 0 give it
    // nothing to work on yet.
    for (int i = 0; i < ring.count(); ++i)
        make_fresh(ring.at(i));
    queue.put(RING_ADDRESS, ring.descriptors().address());
    queue.put(RING_BYTES, ring.descriptors().size());
    queue.put(RING_HEAD, 0);
    queue.put(RING_TAIL, 0);
}

void E1000::enable(const Registers& queue) {
    queue.set(RING_CONTROL, RING_ENABLE);
    allow(PATIENCE_TICKS, [&] { return queue.get(RING_CONTROL) & RING_ENABLE; });
}

bool E1000::receive(FrameTaker& taker) {
    const Slot slot = receiving_.current();
    const Arrival arrival = family_.queues ? read_advanced(slot.descriptor) : read_legacy(slot.descriptor);
    if (!(arrival.status & DONE))
        return false;
    // The last piece of a frame that fills several buffers looks like a frame of its own.
    const bool ends = arrival.status & END_OF_FRAME, whole = ends && !inside_long_frame_;
    // A frame over three buffers sets this at its first piece and clears it at its last, which is
    // itself still refused because whole was worked out before.
    inside_long_frame_ = !ends;
    // Runs on every way out from here, also when the taker throws. The slot is made fresh before
    // the tail moves to it: after slot 0 the tail goes from 31 to 0 and the card gains slot 31.
    const ScopeExit give_back([&] {
        make_fresh(slot);
        receive_queue_.put(RING_TAIL, slot.index);
        receiving_.advance();
    });
    // The length is the card's word, so it is held against the buffer before it cuts a slice.
    if (whole && !arrival.damaged && arrival.length <= slot.buffer.size())
        taker.take(slot.buffer.slice(0, arrival.length).bytes());
    return true;
}

void E1000::send(ByteView frame) {
    // One slot always stays free: with its tail at its head, the card takes the ring for empty.
    if (waits_to_be_sent(sending_.next()))
        return;
    // Free by now: the last send() went ahead only after it had found this slot, then the next
    // one, not waiting.
    const Slot slot = sending_.current();
    make_fresh(slot);
    slot.descriptor.put(FRAME_LENGTH, store_frame(slot.buffer, frame));
    slot.descriptor.put(FRAME_COMMAND, SEND_WHOLE_FRAME);
    sending_.advance();
    // Moving the tail sets the card to work, so length and command must be complete before it.
    transmit_queue_.put(RING_TAIL, sending_.current().index);
    allow(PATIENCE_TICKS, [&] { return !waits_to_be_sent(slot); });
}
