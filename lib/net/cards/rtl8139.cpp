#include "lib/net/cards/rtl8139.h"

#include "lib/base/crc32.h"
#include "lib/base/numbers.h"
#include "lib/base/scope_exit.h"
#include "lib/platform/pci.h"

namespace {

constexpr uint16_t VENDOR = 0x10EC, DEVICE = 0x8139;

constexpr Register32 TRANSMIT_STATUS{0x10}, TRANSMIT_ADDRESS{0x20}; // one of each for every buffer
constexpr Register32 RECEIVE_BUFFER{0x30}, RECEIVE_CONFIG{0x44};
constexpr Register16 READ_POINTER{0x38}, INTERRUPT_MASK{0x3C}, INTERRUPT_STATUS{0x3E};
constexpr Register8 COMMAND{0x37}, CONFIG_1{0x52};

constexpr uint8_t RESET = 0x10, RECEIVER_ON = 0x08, TRANSMITTER_ON = 0x04, BUFFER_EMPTY = 0x01, POWER_ON = 0;
constexpr uint32_t ACCEPT_OURS = 0x02, ACCEPT_MULTICAST = 0x04, ACCEPT_BROADCAST = 0x08, WRAP = 0x80;
constexpr uint32_t TRANSMIT_DONE = 0x2000;
constexpr uint16_t EVERY_INTERRUPT = 0xFFFF;

// The header before each frame in the ring. The length counts the check sequence, which follows the frame.
constexpr Register16 FRAME_STATUS{0}, FRAME_LENGTH{2};
constexpr uint16_t RECEIVED_OK = 0x0001;
constexpr size_t HEADER_BYTES = 4, LONGEST_RECEIVED = NetworkCard::LONGEST_FRAME + 4;

// With WRAP, the card writes each frame whole from where it begins, running on past the ring's end, however long the
// frame is: the card takes what its link brings, and QEMU's links bring frames of up to 68 KiB, longer than the 16
// bits of the header's length can tell. Room for all of that behind the ring keeps such a frame off other memory.
constexpr size_t RING_BYTES = 8192, READ_POINTER_LAG = 16, LONGEST_WRITTEN = 68 * 1024 + 2 * HEADER_BYTES;
constexpr size_t RING_ROOM = RING_BYTES + LONGEST_WRITTEN;
constexpr size_t TRANSMIT_BUFFERS = 4, TRANSMIT_BUFFER_BYTES = 1792;

} // namespace

std::unique_ptr<NetworkCard> Rtl8139::probe() {
    const auto device = PCI::find(VENDOR, DEVICE);
    const Address ports = device ? PCI::bar(*device, 0) : 0;
    if (ports == 0 || ports > UINT16_MAX)
        return nullptr;
    const auto ring = DmaBuffer::allocate(RING_ROOM);
    const auto transmit_buffers = DmaBuffer::allocate(TRANSMIT_BUFFERS * TRANSMIT_BUFFER_BYTES);
    if (!ring || !transmit_buffers)
        return nullptr;
    PCI::enable(*device);
    return std::make_unique<Rtl8139>(Registers::ports(ports), *ring, *transmit_buffers);
}

Rtl8139::Rtl8139(Registers registers, DmaBuffer ring, DmaBuffer transmit_buffers)
    : registers_(registers), ring_(ring), transmit_buffers_(transmit_buffers) {
    registers_.put(CONFIG_1, POWER_ON);
    registers_.put(COMMAND, RESET);
    allow(RESET_TICKS, [&] { return !(registers_.get(COMMAND) & RESET); });
    read_mac(registers_);
    registers_.put(INTERRUPT_MASK, 0);
    registers_.put(INTERRUPT_STATUS, EVERY_INTERRUPT);
    start_receiver();
}

// The read pointer is written whatever the card holds: a card that was reset while frames arrived can keep a full
// ring's worth of them back, and takes them in again only once it is told where the driver reads.
void Rtl8139::start_receiver() {
    registers_.put(RECEIVE_BUFFER, ring_.address());
    registers_.put(RECEIVE_CONFIG, ACCEPT_OURS | ACCEPT_MULTICAST | ACCEPT_BROADCAST | WRAP);
    registers_.put(COMMAND, RECEIVER_ON | TRANSMITTER_ON);
    move_to(0);
}

// Switching the receiver off and on makes the card begin again at the start of the ring.
void Rtl8139::restart_receiver() {
    registers_.put(COMMAND, TRANSMITTER_ON);
    start_receiver();
}

void Rtl8139::move_to(size_t offset) {
    read_at_ = offset % RING_BYTES;
    registers_.put(READ_POINTER, static_cast<uint16_t>(read_at_ - READ_POINTER_LAG));
}

bool Rtl8139::receive(FrameTaker& taker) {
    if (registers_.get(COMMAND) & BUFFER_EMPTY)
        return false;
    const DmaBuffer header = ring_.slice(read_at_, HEADER_BYTES);
    const size_t length = header.get(FRAME_LENGTH);
    if (length < CHECKSUM_BYTES) {
        restart_receiver(); // Where the next frame begins can no longer be told.
        return false;
    }
    const ScopeExit give_back([&] { move_to(round_up(read_at_ + HEADER_BYTES + length, sizeof(uint32_t))); });
    // A longer frame is dropped and passed over. Its 16-bit length is the true one modulo 64 KiB, a multiple of the
    // ring's size, so the next header is where the card put it. Such a length can also look like a short frame's:
    // then the four bytes behind it are the frame's own, not the check sequence of those before them.
    if (!(header.get(FRAME_STATUS) & RECEIVED_OK) || length > LONGEST_RECEIVED)
        return true;
    const ByteView received = ring_.slice(read_at_ + HEADER_BYTES, length).bytes();
    const size_t check_at = length - CHECKSUM_BYTES;
    uint32_t sequence = 0; // the lowest byte first
    for (size_t i = 0; i < CHECKSUM_BYTES; ++i)
        sequence |= uint32_t{received[check_at + i]} << 8 * i;
    if (check_at != 0 && Crc32::of(received.first(check_at)) == sequence)
        taker.take(received.first(check_at));
    return true;
}

void Rtl8139::send(ByteView frame) {
    const size_t index = frames_sent_ % TRANSMIT_BUFFERS;
    const Registers slot = registers_.at(index * sizeof(uint32_t));
    const auto done = [&] { return slot.get(TRANSMIT_STATUS) & TRANSMIT_DONE; };
    if (frames_sent_ >= TRANSMIT_BUFFERS && !done())
        return;
    const DmaBuffer buffer = transmit_buffers_.slice(index * TRANSMIT_BUFFER_BYTES, TRANSMIT_BUFFER_BYTES);
    const uint16_t length = store_frame(buffer, frame);
    slot.put(TRANSMIT_ADDRESS, buffer.address());
    slot.put(TRANSMIT_STATUS, length);
    ++frames_sent_;
    allow(PATIENCE_TICKS, done);
}
