#include "lib/net/cards/rtl8169.h"

#include "lib/base/scope_exit.h"
#include "lib/platform/pci.h"

namespace {

using Slot = DescriptorRing::Slot;

constexpr uint16_t VENDOR = 0x10EC, IDS[] = {0x8168, 0x8161, 0x8169};
constexpr size_t REGISTER_BYTES = 256;

constexpr Register64 MULTICAST{0x08}, TRANSMIT_RING{0x20}, RECEIVE_RING{0xE4};
constexpr Register32 TRANSMIT_CONFIG{0x40}, RECEIVE_CONFIG{0x44};
constexpr Register16 INTERRUPT_MASK{0x3C}, INTERRUPT_STATUS{0x3E}, LONGEST_RECEIVED{0xDA};
constexpr Register8 COMMAND{0x37}, TRANSMIT_POLL{0x38}, CONFIG_LOCK{0x50}, LONGEST_SENT{0xEC};

constexpr uint8_t RESET = 0x10, RECEIVER_ON = 0x08, TRANSMITTER_ON = 0x04, NOT_ANSWERING = 0xFF;
constexpr uint8_t SEND_NOW = 0x40, UNLOCK = 0xC0, LOCK = 0x00, ANY_LENGTH = 0x3F;
// The receive threshold, unlimited DMA bursts, and frames for this card, for its groups and for every card.
constexpr uint32_t RECEIVE_SETTINGS = 0x0000C70E;
// The standard gap between frames and unlimited DMA bursts.
constexpr uint32_t TRANSMIT_SETTINGS = 0x03000780;

// A descriptor.
constexpr Register32 FLAGS{0}, OFFLOAD{4};
constexpr Register64 BUFFER_ADDRESS{8};
constexpr uint32_t OWNED_BY_CARD = 1u << 31, END_OF_RING = 1 << 30, FIRST_PART = 1 << 29, LAST_PART = 1 << 28;
constexpr uint32_t WHOLE_FRAME = FIRST_PART | LAST_PART, RECEIVE_ERROR = 1 << 21, LENGTH_MASK = 0x3FFF;

// The flags go last, because the card may take the descriptor the moment it owns it.
void give_to_card(const Slot& slot, uint32_t flags) {
    slot.descriptor.put(OFFLOAD, 0);
    slot.descriptor.put(FLAGS, OWNED_BY_CARD | (slot.last ? END_OF_RING : 0) | flags);
}

bool owned_by_card(const Slot& slot) {
    return slot.descriptor.get(FLAGS) & OWNED_BY_CARD;
}

} // namespace

// The same registers also answer on ports, but the firmware need not give the card any.
std::unique_ptr<NetworkCard> Rtl8169::probe() {
    const auto device = PCI::find_any(VENDOR, IDS, PCI::NETWORK);
    const auto registers = device ? Registers::map(PCI::memory_bar(*device), REGISTER_BYTES) : std::nullopt;
    if (!registers)
        return std::make_unique<Rtl8169>();
    PCI::enable(*device);
    if (registers->get(COMMAND) == NOT_ANSWERING)
        return std::make_unique<Rtl8169>();
    const auto receiving = DescriptorRing::allocate(DescriptorRing::RECEIVE_DESCRIPTORS);
    const auto sending = DescriptorRing::allocate(DescriptorRing::TRANSMIT_DESCRIPTORS);
    if (!receiving || !sending)
        return std::make_unique<Rtl8169>();
    return std::make_unique<Rtl8169>(*registers, *receiving, *sending);
}

Rtl8169::Rtl8169(Registers registers, DescriptorRing receiving, DescriptorRing sending)
    : device_(Device{registers, receiving, sending}) {
    reset();
    read_mac(registers);
    registers.put(CONFIG_LOCK, UNLOCK);
    set_up_rings();
    registers.put(CONFIG_LOCK, LOCK);
    registers.put(COMMAND, RECEIVER_ON | TRANSMITTER_ON);
    registers.put(RECEIVE_CONFIG, RECEIVE_SETTINGS);
    registers.put(TRANSMIT_CONFIG, TRANSMIT_SETTINGS);
    registers.put(MULTICAST, 0);
}

// The firmware may have left the card running, after a network boot.
void Rtl8169::reset() {
    const Registers& registers = device_->registers;
    registers.put(INTERRUPT_MASK, 0);
    registers.put(INTERRUPT_STATUS, 0xFFFF);
    registers.put(COMMAND, RESET);
    allow(RESET_TICKS, [&] { return !(registers.get(COMMAND) & RESET); });
}

void Rtl8169::set_up_rings() {
    auto& [registers, receiving, sending] = *device_;
    for (int i = 0; i < receiving.count(); ++i) {
        const Slot slot = receiving.at(i);
        slot.descriptor.put(BUFFER_ADDRESS, slot.buffer.address());
        give_to_card(slot, DescriptorRing::BUFFER_BYTES);
    }
    for (int i = 0; i < sending.count(); ++i) {
        const Slot slot = sending.at(i);
        slot.descriptor.put(BUFFER_ADDRESS, slot.buffer.address());
        slot.descriptor.put(FLAGS, slot.last ? END_OF_RING : 0);
    }
    registers.put(LONGEST_RECEIVED, DescriptorRing::BUFFER_BYTES);
    registers.put(LONGEST_SENT, ANY_LENGTH);
    point_at(TRANSMIT_RING, sending);
    point_at(RECEIVE_RING, receiving);
}

// Some of these cards take the address when its low half is written, so the high half goes first.
void Rtl8169::point_at(Register64 base, const DescriptorRing& ring) {
    const Address address = ring.descriptors().address();
    device_->registers.put(Register32{base.offset + 4}, address >> 32);
    device_->registers.put(Register32{base.offset}, static_cast<uint32_t>(address));
}

bool Rtl8169::receive(FrameTaker& taker) {
    if (!device_)
        return false;
    DescriptorRing& receiving = device_->receiving;
    const Slot slot = receiving.current();
    if (owned_by_card(slot))
        return false;
    const uint32_t flags = slot.descriptor.get(FLAGS);
    const size_t length = flags & LENGTH_MASK;
    const ScopeExit give_back([&] {
        give_to_card(slot, DescriptorRing::BUFFER_BYTES);
        receiving.advance();
    });
    if ((flags & (WHOLE_FRAME | RECEIVE_ERROR)) == WHOLE_FRAME && length > CHECKSUM_BYTES &&
        length <= LONGEST_FRAME + CHECKSUM_BYTES)
        taker.take(slot.buffer.slice(0, length - CHECKSUM_BYTES).bytes());
    return true;
}

std::optional<size_t> Rtl8169::frames_kept() const {
    return device_ ? std::optional<size_t>(device_->receiving.count()) : std::nullopt;
}

void Rtl8169::send(ByteView frame) {
    if (!device_)
        return;
    DescriptorRing& sending = device_->sending;
    const Slot slot = sending.current();
    if (!owned_by_card(slot)) {
        give_to_card(slot, WHOLE_FRAME | store_frame(slot.buffer, frame));
        sending.advance();
    }
    // Also with the ring full: a card that has stalled looks at it again only when it is told to.
    device_->registers.put(TRANSMIT_POLL, SEND_NOW);
    allow(PATIENCE_TICKS, [&] { return !owned_by_card(slot); });
}
