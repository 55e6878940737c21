#pragma once

#include <memory>

#include "lib/net/wire/addresses.h"
#include "lib/platform/dma_buffer.h"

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

    // Never waits. The frame is empty if none has arrived, or if the next one had to be dropped.
    virtual ByteVector receive() { return {}; }
    // How many of the frames that arrive between two polls it keeps, where it loses those beyond them; none where it
    // holds them back until it has room, or takes in nothing.
    virtual std::optional<size_t> frames_kept() const { return std::nullopt; }
    // Waits a moment for the card to send the frame. One that is too long, or finds no free slot, is lost.
    void transmit(ByteView frame);

protected:
    static constexpr size_t CHECKSUM_BYTES = 4;
    static constexpr Ticks RESET_TICKS = 20, PATIENCE_TICKS = 10;

    virtual void send(ByteView) {}

    static ByteVector frame_at(const DmaBuffer& buffer, size_t length);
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
