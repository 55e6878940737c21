#pragma once

#include "lib/net/cards/network_card.h"

// The Realtek RTL8139. It receives into one ring of bytes and sends from four buffers in turn.
class Rtl8139 : public NetworkCard {
public:
    // Finds such a card and brings it up.
    static std::unique_ptr<NetworkCard> probe();

    Rtl8139(Registers registers, DmaBuffer ring, DmaBuffer transmit_buffers);

    std::string_view name() const override { return "RTL8139"; }
    bool present() const override { return true; }
    using NetworkCard::receive;
    bool receive(FrameTaker& taker) override;

private:
    void send(ByteView frame) override;
    void start_receiver();
    void restart_receiver();
    void move_to(size_t offset);

    Registers registers_;
    DmaBuffer ring_, transmit_buffers_;
    size_t read_at_ = 0;
    uint64_t frames_sent_ = 0;
};
