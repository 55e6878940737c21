#pragma once

#include <memory>

#include "lib/net/wire/addresses.h"
#include "lib/platform/dma_buffer.h"

// Is shown a received frame where the card put it, for as long as the call lasts: whatever it keeps, it copies.
class FrameTaker {
public:
    virtual void take(ByteView frame) = 0;

protected:
    ~FrameTaker() = default;
};

// An Ethernet card, and by itself the lack of one. Cards are polled, with their interrupts masked. Frames come and go
// without their check sequence.
class NetworkCard {
public:
    static constexpr size_t SHORTEST_FRAME = 60, LONGEST_FRAME = 1514;

    // The first card that a driver can bring up, or else an RTL8169 that is not present.
    static std::unique_ptr<NetworkCard> find();

    virtual ~NetworkCard() = default;

    virtual std::string_view name() const { return "none"; }
    virtual bool present() const { return false; }
    const MacAddress& mac() const { return mac_; }

    // Never waits. Shows the taker the next frame that has arrived, in the card's own memory, which goes back to the
    // card once the taker is done with it, however that ends; one that had to be dropped (damaged, or too long) is
    // shown to nobody. False only if none has arrived, so that a stream of dropped frames is no end of what waits
    // behind it. So a frame that nothing wants costs no copy.
    virtual bool receive(FrameTaker&) { return false; }
    // The same, as a copy: empty for none, or one dropped.
    ByteVector receive();
    // How many of the frames that arrive between two polls it keeps, where it loses those beyond them; none where it
    // holds them back until it has room, or takes in nothing.
    virtual std::optional<size_t> frames_kept() const { return std::nullopt; }
    // Waits a moment for the card to send the frame. One that is too long, or finds no free slot, is lost.
    void transmit(ByteView frame);

protected:
    static constexpr size_t CHECKSUM_BYTES = 4;
    static constexpr Ticks RESET_TICKS = 20, PATIENCE_TICKS = 10;

    virtual void send(ByteView) {}

    // Pads it with zeros to the shortest frame and answers the length stored.
    static uint16_t store_frame(const DmaBuffer& buffer, ByteView frame);
    // Gives the card time for a step. A slow card may still work, so the driver goes on either way.
    template <typename Condition>
    static void allow(Ticks timeout, Condition&& done) {
        static_cast<void>(wait_until(timeout, done));
    }
    // For cards that show their address in their first six registers.
    void read_mac(const Registers& registers);

    MacAddress mac_{};
};
